kinelo_add_bench(NAME bench_project_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProjectFileBench.cpp LIBS kinelo_project)
