kinelo_add_bench(NAME bench_plugin_filter SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginFilterBench.cpp LIBS kinelo_plugin)
