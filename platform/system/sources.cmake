file(GLOB KINELO_PLATFORM_SYSTEM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(kinelo_platform PRIVATE ${KINELO_PLATFORM_SYSTEM_SOURCES})
pkg_check_modules(KINELO_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(kinelo_platform PRIVATE PkgConfig::KINELO_LIBZIP)
# GLib's checksums (SHA-256 of trusted plug-ins and scripts).
pkg_check_modules(KINELO_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
target_link_libraries(kinelo_platform PRIVATE PkgConfig::KINELO_GLIB)
target_link_libraries(kinelo_platform_internal INTERFACE PkgConfig::KINELO_GLIB)
