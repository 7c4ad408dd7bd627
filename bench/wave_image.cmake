kinelo_add_bench(NAME bench_wave_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveImageBench.cpp LIBS kinelo_effects)
