kinelo_add_bench(NAME bench_graphics_audio SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioBufferBench.cpp LIBS kinelo_graphics)
