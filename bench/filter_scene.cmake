kinelo_add_bench(NAME bench_filter_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterSceneBench.cpp LIBS kinelo_effects kinelo_plugin)
