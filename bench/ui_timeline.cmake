kinelo_add_bench(NAME bench_ui_timeline SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiTimelineBench.cpp LIBS kinelo_ui)
