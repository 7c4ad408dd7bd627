/*
 * Checks the bitmap header and row size computed from a picture's width, height and pixel format.
 */
#include "foundation/Clipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardBitmapTest, HeaderSizesFollowThePixelFormat) {
  const struct {
    int32_t width, height, format;
    uint16_t bits;
    uint32_t row, image;
  } cases[] = {
      {3, 2, 88, 24, 12, 24},  // 9 bytes rounded up to 12
      {3, 2, 87, 32, 12, 24}, {1, 1, 28, 24, 4, 4}, {5, 3, 87, 32, 20, 60}, {4, 1, 0, 24, 12, 12},
  };
  for (const auto& c : cases) {
    const auto h = System::Clipboard::makeBitmapHeader(c.width, c.height, c.format);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biBitCount, c.bits) << c.width << "x" << c.height << " format " << c.format;
    // Rows are padded to a multiple of 4 bytes: one 24-bit pixel takes 3 bytes and gives 4.
    EXPECT_EQ(System::Clipboard::rowSize(h), c.row);
    EXPECT_EQ(h.biSizeImage, c.image);
    // A positive height marks the rows as stored bottom-up.
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biWidth, c.width);
  }
}

}  // namespace
