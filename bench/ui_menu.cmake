kinelo_add_bench(NAME bench_ui_menu SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiMenuBench.cpp LIBS kinelo_ui)
