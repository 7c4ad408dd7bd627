/*
 * Decodes a PNG by handing cairo a read callback that walks the caller's memory, then copies
 * cairo's temporary image into a new bitmap. The caller's pointer is emptied first and filled as
 * the last step, so a failure on the way leaves it empty.
 */
#include "platform/draw/PngImage.h"

#include <cairo.h>

#include <cstring>

namespace Platform::Draw {

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  // A request larger than what is left fails whole: with 10 bytes, position 8 and a request for 4,
  // 2 < 4 gives a read error. The position grows only by lengths that passed this test, so the
  // subtraction cannot wrap.
  if (r->size - r->position < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->position, length);
  r->position += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Status decodePng(const uint8_t* data, size_t size, std::unique_ptr<Bitmap>& bitmap) {
  bitmap.reset();
  if (!data || size == 0) return statusFromCairo(CAIRO_STATUS_READ_ERROR);
  Reader reader{data, size};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readChunk, &reader);
  // cairo reports failure through an error surface, not null, so it must still be asked and
  // destroyed.
  const cairo_status_t status = cairo_surface_status(image);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return statusFromCairo(status);
  }
  cairo_surface_flush(image);
  const int32_t width = cairo_image_surface_get_width(image);
  const int32_t height = cairo_image_surface_get_height(image);
  auto made = std::make_unique<Bitmap>(width, height);
  Status result = made->status();
  // Pictures without alpha come as RGB24, whose unused byte is not 255.
  if (result == kOk && cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24) {
    unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * stride + x * 4 + 3] = 0xFF;
    }
  }
  if (result == kOk) {
    result = made->copyFromMemory({cairo_image_surface_get_data(image), width, height,
                                   cairo_image_surface_get_stride(image)});
  }
  cairo_surface_destroy(image);
  if (result == kOk) bitmap = std::move(made);
  return result;
}

}  // namespace Platform::Draw
