kinelo_add_bench(NAME bench_graphics_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/GraphicsImageBench.cpp LIBS kinelo_graphics)
