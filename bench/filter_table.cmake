kinelo_add_bench(NAME bench_filter_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterTableBench.cpp
                 LIBS kinelo_effects kinelo_plugin kinelo_script)
