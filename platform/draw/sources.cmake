# The 2D drawing layer: cairo for drawing, pango for text layouts, FreeType for faces and glyph
# outlines, fontconfig for font collections, librsvg and libxml2 for SVG documents.
pkg_check_modules(KINELO_DRAW REQUIRED IMPORTED_TARGET
  cairo pangocairo pangoft2 harfbuzz freetype2 fontconfig librsvg-2.0 libxml-2.0)
file(GLOB KINELO_PLATFORM_DRAW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(kinelo_platform PRIVATE ${KINELO_PLATFORM_DRAW_SOURCES})
target_link_libraries(kinelo_platform PRIVATE PkgConfig::KINELO_DRAW)
