kinelo_add_bench(NAME bench_ui_preview SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiPreviewBench.cpp LIBS kinelo_ui)
