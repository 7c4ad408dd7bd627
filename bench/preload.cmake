kinelo_add_bench(NAME bench_preload SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreLoadBench.cpp LIBS kinelo_plugin kinelo_render)
