# The media layer: codecs through libavcodec/libavformat (with libswscale and libswresample for the
# output formats) and the audio output through SDL2. The imported target is global so that tests can
# make their own fixtures with the same libraries.
pkg_check_modules(KINELO_MEDIA REQUIRED IMPORTED_TARGET GLOBAL
  libavcodec libavformat libavutil libswscale libswresample sdl2)
file(GLOB KINELO_PLATFORM_MEDIA_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(kinelo_platform PRIVATE ${KINELO_PLATFORM_MEDIA_SOURCES})
target_link_libraries(kinelo_platform PRIVATE PkgConfig::KINELO_MEDIA)
target_link_libraries(kinelo_platform_internal INTERFACE PkgConfig::KINELO_MEDIA)
