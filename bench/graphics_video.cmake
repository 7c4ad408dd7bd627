kinelo_add_bench(NAME bench_graphics_video SOURCES ${CMAKE_CURRENT_LIST_DIR}/VideoDecodeBench.cpp LIBS kinelo_graphics)
# The compressed frame comes from the media tests' encoder.
if(TARGET kinelo_media_test_support)
  target_link_libraries(bench_graphics_video PRIVATE kinelo_media_test_support)
endif()
