kinelo_add_bench(NAME bench_scene_change SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneChangeBench.cpp LIBS kinelo_effects)
