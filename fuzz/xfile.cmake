# The X-file reader, compiled into the target so that it is instrumented.
kav_fuzz_target(fuzz_xfile
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_xfile.cpp ${CMAKE_SOURCE_DIR}/src/platform/xfile_reader.cpp
  LIBS kav_math ZLIB::ZLIB)
target_include_directories(fuzz_xfile PRIVATE ${CMAKE_SOURCE_DIR}/src)

# Writes the seeds that stand for faults found in the reader:
#   build-fuzz/fuzz/make_xfile_seeds fuzz/seeds/fuzz_xfile
add_executable(make_xfile_seeds ${CMAKE_CURRENT_SOURCE_DIR}/make_xfile_seeds.cpp)
target_include_directories(make_xfile_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tests/render)
target_link_libraries(make_xfile_seeds PRIVATE ZLIB::ZLIB)
