kinelo_add_bench(NAME bench_movie_object SOURCES ${CMAKE_CURRENT_LIST_DIR}/MovieObjectBench.cpp LIBS kinelo_effects)
