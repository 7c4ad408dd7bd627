kinelo_add_bench(NAME bench_graphics_3d SOURCES ${CMAKE_CURRENT_LIST_DIR}/Graphics3DBench.cpp LIBS kinelo_graphics)
