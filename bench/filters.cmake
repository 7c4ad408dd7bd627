kinelo_add_bench(NAME bench_filters SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterBench.cpp LIBS kinelo_effects)
