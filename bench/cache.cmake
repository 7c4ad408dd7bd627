kinelo_add_bench(NAME bench_cache SOURCES ${CMAKE_CURRENT_LIST_DIR}/CacheBench.cpp LIBS kinelo_render)
