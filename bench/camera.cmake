kinelo_add_bench(NAME bench_camera SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraBench.cpp LIBS kinelo_effects)
