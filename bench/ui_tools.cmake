kinelo_add_bench(NAME bench_ui_tools SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiToolsBench.cpp ${CMAKE_CURRENT_LIST_DIR}/UiColorBench.cpp LIBS kinelo_ui)
