/*
 * Decodes a PNG held in memory into the caller's rows through libpng. decode works in two stages:
 * readImage reads the header, sets the conversions and obtains the rows, then readRows fills them
 * through a table of row pointers. libpng reports errors by jumping, so each stage sets its own
 * jump target and turns a jump into kBadImage, and decode then frees the libpng structs on either
 * outcome.
 */
#include "platform/image/PngDepth.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace Platform::Image::Png {

namespace {

struct Source {
  const uint8_t* bytes;
  size_t size;
  size_t position;
};

// position never passes size, so the subtraction cannot wrap: with 10 bytes left, a request for 20
// ends in png_error, which does not return.
void readBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->position) png_error(png, "truncated");
  std::memcpy(out, source->bytes + source->position, count);
  source->position += count;
}

void quiet(png_structp, png_const_charp) {}

// Everything between png_create_read_struct and the end of the rows runs here, where libpng may
// jump back on an error: only plain data lives in this frame.
int32_t readImage(png_structp png, png_infop info, Source* source, const Allocate* allocate, Rows* rows,
                  uint32_t* height) {
  if (setjmp(png_jmpbuf(png))) return kBadImage;
  png_set_read_fn(png, source, readBytes);
  png_read_info(png, info);
  png_set_scale_16(png);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, transparency to alpha
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Must precede png_read_update_info, which settles the row layout; png_read_image then runs
  // every pass of an interlaced file.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * 4) return kBadImage;
  if (width > kMaxSide || *height > kMaxSide) return kOutOfMemory;
  *rows = (*allocate)(width, *height);
  if (!rows->data) return kOutOfMemory;
  return 0;
}

int32_t readRows(png_structp png, png_infop info, png_bytep* rowPointers) {
  // The jump target set in readImage ended when that function returned, so this stage needs its
  // own.
  if (setjmp(png_jmpbuf(png))) return kBadImage;
  png_read_image(png, rowPointers);
  // Reads on to the end chunk, so a file cut off after its last row also fails.
  png_read_end(png, info);
  return 0;
}

}  // namespace

bool isSixteenBit(const uint8_t* bytes, size_t size) {
  // Signature (8), IHDR length and type (8), width and height (8), then the bit depth.
  return size > 24 && png_sig_cmp(bytes, 0, 8) == 0 && std::memcmp(bytes + 12, "IHDR", 4) == 0 && bytes[24] == 16;
}

Status decode(const uint8_t* bytes, size_t size, const Allocate& allocate) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet, quiet);
  if (!png) return {kOutOfMemory, Step::Decode};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return {kOutOfMemory, Step::Decode};
  }
  Source source{bytes, size, 0};
  Rows rows;
  uint32_t height = 0;
  int32_t code = readImage(png, info, &source, &allocate, &rows, &height);
  if (code == 0) {
    // Lives here so that no object with a destructor sits in a frame libpng may jump back into.
    std::vector<png_bytep> pointers(height);
    for (uint32_t y = 0; y < height; ++y) pointers[y] = rows.data + y * rows.pitch;
    code = readRows(png, info, pointers.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return {code, code == 0 ? Step::None : Step::Decode};
}

}  // namespace Platform::Image::Png
