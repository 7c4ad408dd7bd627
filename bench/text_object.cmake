kinelo_add_bench(NAME bench_text_object SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextObjectBench.cpp LIBS kinelo_script kinelo_effects)
