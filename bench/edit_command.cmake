kinelo_add_bench(NAME bench_edit_command SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditCommandBench.cpp LIBS kinelo_project)
