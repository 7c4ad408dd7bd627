kinelo_add_bench(NAME bench_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerBench.cpp LIBS kinelo_effects)
