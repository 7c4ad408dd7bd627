# Still images: decoding through GdkPixbuf's loaders, JPEG and PNG encoding through its savers, and
# libpng for 16-bit PNG files (GdkPixbuf cuts them to 8 bits by dropping the low byte).
pkg_check_modules(KINELO_IMAGE REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0 libpng)
file(GLOB KINELO_PLATFORM_IMAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(kinelo_platform PRIVATE ${KINELO_PLATFORM_IMAGE_SOURCES})
target_link_libraries(kinelo_platform PRIVATE PkgConfig::KINELO_IMAGE)
