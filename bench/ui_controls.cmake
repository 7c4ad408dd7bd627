kinelo_add_bench(NAME bench_ui_controls SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiControlsBench.cpp LIBS kinelo_ui)
