# platform/window: GTK 3 on the X11 backend. Every source of the folder joins kinelo_platform.
file(GLOB KINELO_PLATFORM_WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(kinelo_platform PRIVATE ${KINELO_PLATFORM_WINDOW_SOURCES})
if(NOT TARGET PkgConfig::GTK3)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
endif()
target_link_libraries(kinelo_platform PRIVATE PkgConfig::GTK3)
