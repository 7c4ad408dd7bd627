kinelo_add_bench(NAME bench_effect SOURCES ${CMAKE_CURRENT_LIST_DIR}/NumberEvaluationBench.cpp LIBS kinelo_effect)
