kinelo_add_bench(NAME bench_graphics_gpu SOURCES ${CMAKE_CURRENT_LIST_DIR}/GraphicsGpuBench.cpp LIBS kinelo_graphics)
