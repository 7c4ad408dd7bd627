# The program's pictures (<resource number>.png, drawn by scripts/draw-style-bitmaps), embedded in
# kinelo_graphics as a table that Media::ImageResource reads by number.
file(GLOB KINELO_BITMAP_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.png)
list(SORT KINELO_BITMAP_FILES)
set(KINELO_BITMAP_SOURCE ${CMAKE_BINARY_DIR}/generated/graphics/EmbeddedImages.cpp)
add_custom_command(
  OUTPUT ${KINELO_BITMAP_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${KINELO_BITMAP_SOURCE} -DINPUT_DIR=${CMAKE_CURRENT_LIST_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  DEPENDS ${KINELO_BITMAP_FILES} ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  COMMENT "Embedding the program's pictures")
target_sources(kinelo_graphics PRIVATE ${KINELO_BITMAP_SOURCE})
