# The whole export of the demo to H.264 against real time (EGL, no display).
if(TARGET kav_video)
  add_executable(bench_video ${CMAKE_CURRENT_LIST_DIR}/bench_video.cpp)
  target_compile_definitions(bench_video PRIVATE KAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(bench_video PRIVATE kav_video kav_bench_main)
endif()
