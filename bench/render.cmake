kinelo_add_bench(NAME bench_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp LIBS kinelo_render kinelo_effects kinelo_plugin)
