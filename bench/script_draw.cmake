kinelo_add_bench(NAME bench_script_draw SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptDrawBench.cpp LIBS kinelo_script kinelo_effects kinelo_render)
