kinelo_add_bench(NAME bench_effect_registry SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectRegistryBench.cpp LIBS kinelo_effect)
