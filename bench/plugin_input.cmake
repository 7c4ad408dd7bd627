kinelo_add_bench(NAME bench_plugin_input SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginInputBench.cpp LIBS kinelo_plugin)
