kinelo_add_bench(NAME bench_plugin SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginBench.cpp LIBS kinelo_plugin)
