kinelo_add_bench(NAME bench_object_draw SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectDrawBench.cpp LIBS kinelo_effects)
