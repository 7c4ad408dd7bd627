kinelo_add_bench(NAME bench_text_draw SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextDrawBench.cpp LIBS kinelo_graphics)
