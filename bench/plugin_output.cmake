kinelo_add_bench(NAME bench_plugin_output SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginOutputBench.cpp LIBS kinelo_plugin kinelo_render)
