kinelo_add_bench(NAME bench_script_pixel SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptPixelBench.cpp LIBS kinelo_script kinelo_render)
