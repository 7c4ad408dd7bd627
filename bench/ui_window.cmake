kinelo_add_bench(NAME bench_ui_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiWindowBench.cpp LIBS kinelo_ui)
