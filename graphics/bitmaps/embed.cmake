# cmake -DOUTPUT=<file.cpp> -DINPUT_DIR=<folder> -P embed.cmake
# Writes the table of the folder's pictures (<number>.png): one byte array per file.
file(GLOB inputs ${INPUT_DIR}/*.png)
list(SORT inputs)
set(arrays "")
set(entries "")
foreach(input IN LISTS inputs)
  get_filename_component(number ${input} NAME_WE)
  file(READ ${input} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const uint8_t kImage${number}[] = {${bytes}};\n")
  string(APPEND entries "    {${number}, kImage${number}, sizeof kImage${number}},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Made by graphics/bitmaps/embed.cmake from graphics/bitmaps/*.png.
#include \"graphics/ImageResource.h\"

namespace Media::ImageResource {

namespace {
${arrays}}  // namespace

extern const EmbeddedImage kEmbeddedImages[] = {
${entries}};
extern const size_t kEmbeddedImageCount = sizeof kEmbeddedImages / sizeof kEmbeddedImages[0];

}  // namespace Media::ImageResource
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
