// The DIB side of Media::ImageBuffer: headers, and rows in and out.
#include <cstdlib>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "graphics/ImageBuffer.h"

namespace Media {

namespace {

using Platform::Media::BitmapInfoHeader;
using Platform::Media::makeFourcc;

constexpr const char* kConvertPlace = "Media::ImageBuffer::convertFrom";

// One supported pairing of a DIB layout and an image format.
struct Layout {
  uint16_t bitCount;
  uint32_t dibBytes;    // bytes of one pixel in the DIB
  uint32_t imageBytes;  // bytes of one pixel in the image
  bool bottomUp;        // rows stored last row first unless the height is negative
};

bool layoutFor(uint16_t bitCount, int32_t format, Layout& out) {
  switch (bitCount) {
    case 16: out = {16, 2, 2, false}; return format == 107;
    case 24: out = {24, 3, 4, true}; return format == 88;
    case 32: out = {32, 4, 4, true}; return format == 87;
    case 48: out = {48, 6, 8, false}; return format == 13;
    case 64: out = {64, 8, 8, false}; return format == 10 || format == 11;
    default: return false;
  }
}

size_t dibStride(uint32_t width, uint16_t bitCount) { return (size_t{width} * bitCount + 31) / 32 * 4; }

// The bytes the rows need: every row but the last padded, the last one only as long as its pixels.
size_t dibSize(uint32_t width, uint32_t rows, const Layout& layout) {
  return rows == 0 ? 0 : dibStride(width, layout.bitCount) * (rows - 1) + size_t{width} * layout.dibBytes;
}

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// 24-bit pixels to 32-bit ones with a zero fourth byte, four pixels (three words) per step.
void expand24(uint8_t* dst, const uint8_t* src, uint32_t width) {
  uint32_t x = 0;
  for (; x + 4 <= width; x += 4, src += 12, dst += 16) {
    const uint32_t w0 = load32(src), w1 = load32(src + 4), w2 = load32(src + 8);
    store32(dst, w0 & 0xFFFFFFu);
    store32(dst + 4, (w0 >> 24) | ((w1 & 0xFFFFu) << 8));
    store32(dst + 8, (w1 >> 16) | ((w2 & 0xFFu) << 16));
    store32(dst + 12, w2 >> 8);
  }
  for (; x < width; ++x, src += 3, dst += 4) store32(dst, uint32_t{src[0]} | src[1] << 8 | src[2] << 16);
}

// The reverse: the fourth byte of each pixel dropped.
void pack24(uint8_t* dst, const uint8_t* src, uint32_t width) {
  uint32_t x = 0;
  for (; x + 4 <= width; x += 4, src += 16, dst += 12) {
    const uint32_t p0 = load32(src) & 0xFFFFFFu, p1 = load32(src + 4) & 0xFFFFFFu;
    const uint32_t p2 = load32(src + 8) & 0xFFFFFFu, p3 = load32(src + 12) & 0xFFFFFFu;
    store32(dst, p0 | p1 << 24);
    store32(dst + 4, p1 >> 8 | p2 << 16);
    store32(dst + 8, p2 >> 16 | p3 << 8);
  }
  for (; x < width; ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
}

// One row of pixels between the two layouts; a DIB pixel narrower than the image's gets zeros after it.
void rowIn(uint8_t* dst, const uint8_t* src, uint32_t width, const Layout& layout) {
  if (layout.dibBytes == layout.imageBytes) {
    std::memcpy(dst, src, size_t{width} * layout.dibBytes);
  } else if (layout.dibBytes == 3) {
    expand24(dst, src, width);
  } else {
    for (uint32_t x = 0; x < width; ++x, dst += 8, src += 6) {
      std::memcpy(dst, src, 6);
      std::memset(dst + 6, 0, 2);
    }
  }
}

void rowOut(uint8_t* dst, const uint8_t* src, uint32_t width, const Layout& layout) {
  if (layout.dibBytes == layout.imageBytes) {
    std::memcpy(dst, src, size_t{width} * layout.dibBytes);
  } else if (layout.dibBytes == 3) {
    pack24(dst, src, width);
  } else {
    for (uint32_t x = 0; x < width; ++x, dst += 6, src += 8) std::memcpy(dst, src, 6);
  }
}

}  // namespace

void ImageBuffer::getBitmapInfoHeader(BitmapInfoHeader& header, int32_t format, uint32_t width, int32_t height) {
  struct Description {
    int32_t format;
    uint16_t bitCount;
    uint32_t compression;
  };
  static constexpr Description kDescriptions[] = {
      {10, 64, makeFourcc('H', 'F', '6', '4')},
      {11, 64, makeFourcc('P', 'A', '6', '4')},
      {13, 48, makeFourcc('Y', 'C', '4', '8')},
      {87, 32, 0},
      {88, 24, 0},
      {107, 16, makeFourcc('Y', 'U', 'Y', '2')},
  };
  const Description* found = nullptr;
  for (const Description& d : kDescriptions) {
    if (d.format == format) found = &d;
  }
  if (!found) {
    throw System::makeFormatException("Media::ImageBuffer::getBitmapInfoHeader", "image format not supported.",
                                      L"dxgi format = %d", format);
  }
  const uint16_t bitCount = found->bitCount;
  const uint32_t compression = found->compression;
  header.biSize = sizeof(BitmapInfoHeader);
  header.biWidth = static_cast<int32_t>(width);
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = compression;
  const uint32_t bytes = bitCount / 8u;
  header.biSizeImage = static_cast<uint32_t>((width * bytes + 3) / 4 * 4 * static_cast<uint32_t>(height));
}

void ImageBuffer::convertFrom(const BitmapInfoHeader& header, const void* bits, size_t size) {
  const size_t imageBytes = static_cast<size_t>(height) * static_cast<size_t>(pitch);
  Layout layout;
  if (!layoutFor(header.biBitCount, format, layout)) {
    System::Log::warn(kConvertPlace, "can not convert DIB image data. bit=%d fcc=%04x", header.biBitCount,
                      header.biCompression);
    std::memset(data(), 0, imageBytes);
    return;
  }
  // The rows are written into this image as it is: a header of another size, or fewer bytes than
  // its rows take, would be read or written past an end.
  const uint32_t rows = static_cast<uint32_t>(std::abs(static_cast<int64_t>(header.biHeight)));
  const size_t needed = dibSize(width, rows, layout);
  if (header.biWidth != static_cast<int32_t>(width) || rows != static_cast<uint32_t>(height) || !bits ||
      size < needed || static_cast<size_t>(pitch) < size_t{width} * layout.imageBytes) {
    System::Log::warn(kConvertPlace, "DIB image data does not fit the image. width=%d height=%d size=%zu needed=%zu",
                      header.biWidth, header.biHeight, size, needed);
    std::memset(data(), 0, imageBytes);
    return;
  }
  const auto* src = static_cast<const uint8_t*>(bits);
  const size_t stride = dibStride(width, layout.bitCount);
  if (layout.dibBytes == layout.imageBytes && !layout.bottomUp && stride == static_cast<size_t>(pitch)) {
    std::memcpy(data(), src, needed);
    return;
  }
  const bool flip = layout.bottomUp && header.biHeight > 0;
  for (uint32_t y = 0; y < rows; ++y) {
    const uint32_t dibRow = flip ? rows - 1 - y : y;
    rowIn(data() + size_t{y} * pitch, src + dibRow * stride, width, layout);
  }
}

bool ImageBuffer::copyToDIB(const BitmapInfoHeader& header, void* bits, size_t size) const {
  Layout layout;
  if (!layoutFor(header.biBitCount, format, layout)) return false;
  const uint32_t rows = static_cast<uint32_t>(std::abs(static_cast<int64_t>(header.biHeight)));
  const size_t needed = dibSize(width, rows, layout);
  if (header.biWidth != static_cast<int32_t>(width) || rows != static_cast<uint32_t>(height) || !bits ||
      size < needed) {
    return false;
  }
  auto* dst = static_cast<uint8_t*>(bits);
  const size_t stride = dibStride(width, layout.bitCount);
  if (layout.dibBytes == layout.imageBytes && !layout.bottomUp && stride == static_cast<size_t>(pitch)) {
    std::memcpy(dst, data(), needed);
    return true;
  }
  const bool flip = layout.bottomUp && header.biHeight > 0;
  for (uint32_t y = 0; y < rows; ++y) {
    const uint32_t dibRow = flip ? rows - 1 - y : y;
    rowOut(dst + dibRow * stride, data() + size_t{y} * pitch, width, layout);
  }
  return true;
}

}  // namespace Media
