kinelo_add_bench(NAME bench_edit SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditServiceBench.cpp LIBS kinelo_project)
