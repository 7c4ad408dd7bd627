# Windows and the desktop: GTK 3 on its X11 backend.
pkg_check_modules(KINELO_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(KINELO_X11 REQUIRED IMPORTED_TARGET x11)
file(GLOB KINELO_PLATFORM_WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(kinelo_platform PRIVATE ${KINELO_PLATFORM_WINDOW_SOURCES})
target_link_libraries(kinelo_platform PRIVATE PkgConfig::KINELO_GTK3 PkgConfig::KINELO_X11)
