kinelo_add_bench(NAME bench_graphics_draw SOURCES ${CMAKE_CURRENT_LIST_DIR}/GraphicsDrawBench.cpp LIBS kinelo_graphics)
