kinelo_add_bench(NAME bench_event SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventBench.cpp LIBS kinelo_foundation)
