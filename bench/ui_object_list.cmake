kinelo_add_bench(NAME bench_ui_object_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiObjectListBench.cpp LIBS kinelo_ui)
