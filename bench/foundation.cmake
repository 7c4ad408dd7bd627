kinelo_add_bench(NAME bench_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniFileBench.cpp LIBS kinelo_foundation)
kinelo_add_bench(NAME bench_translate SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslateBench.cpp LIBS kinelo_foundation)
