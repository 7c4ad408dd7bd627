kinelo_add_bench(NAME bench_project SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProjectBench.cpp LIBS kinelo_project)
