kinelo_add_bench(NAME bench_ui_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiSettingsBench.cpp LIBS kinelo_ui)
