kinelo_add_bench(NAME bench_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptBench.cpp LIBS kinelo_script kinelo_render)
