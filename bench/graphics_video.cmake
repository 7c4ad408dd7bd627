kinelo_add_bench(NAME bench_graphics_video SOURCES ${CMAKE_CURRENT_LIST_DIR}/VideoDecodeBench.cpp LIBS kinelo_graphics)
if(TARGET PkgConfig::KINELO_MEDIA)
  target_link_libraries(bench_graphics_video PRIVATE PkgConfig::KINELO_MEDIA)
endif()
