kinelo_add_bench(NAME bench_audio_filter SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioFilterBench.cpp LIBS kinelo_effects)
