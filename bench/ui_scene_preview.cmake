kinelo_add_bench(NAME bench_ui_scene_preview SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiScenePreviewBench.cpp LIBS kinelo_ui)
