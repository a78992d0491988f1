#kav_platform_egl : a device target on EGL without any display(Mesa's
#surfaceless platform), for rendering on machines with no X server.
find_package(OpenGL REQUIRED COMPONENTS EGL)
    add_library(kav_platform_egl STATIC ${CMAKE_CURRENT_LIST_DIR} / egl_target.cpp)
        target_include_directories(kav_platform_egl PUBLIC ${CMAKE_SOURCE_DIR} / src)
            target_link_libraries(kav_platform_egl PUBLIC kav_platform_device OpenGL::EGL)
