/*
 * Sends text and pictures through System::Clipboard and reads them back, pictures through the
 * platform layer, which returns RGBA with the top row first. The toolkit must be initialized
 * before the clipboard is used, which the fixture does for each test. The tests also check that
 * these operations stay quiet, with no message box or log line where none is due.
 */
#include "foundation/Clipboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/Clipboard.h"
#include "platform/window/MainLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

class ClipboardTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr)); }
  TestSupport::MessageBoxRecorder boxes;
};

TEST_F(ClipboardTest, TextGoesThereAndBack) {
  for (const std::wstring& text : {std::wstring(L"コピー\nline 2"), std::wstring(L"")}) {
    ASSERT_TRUE(System::Clipboard::setText(text));
    // The starting value differs from both texts, so the empty case passes only if getText really
    // overwrites it.
    std::wstring back = L"unchanged";
    ASSERT_TRUE(System::Clipboard::getText(back));
    EXPECT_EQ(back, text);
  }
  EXPECT_TRUE(boxes.requests.empty());
}

// A 2x2 picture whose rows the writer puts bottom row first.
System::Clipboard::Image testImage(int32_t format) {
  // The format is captured by value because the writer runs after this function has returned.
  return {2, 2, format, [format](uint8_t* rows, uint32_t rowSize) {
            const int bpp = format == 87 ? 4 : 3;
            // Bottom row: blue, white. Top row: red, green (BGR order in the bitmap).
            const uint8_t bottom[2][4] = {{255, 0, 0, 128}, {255, 255, 255, 255}};
            const uint8_t top[2][4] = {{0, 0, 255, 255}, {0, 255, 0, 64}};
            for (int x = 0; x < 2; ++x) {
              for (int c = 0; c < bpp; ++c) {
                rows[x * bpp + c] = bottom[x][c];
                // The second row starts at rowSize, not at 2 * bpp: with 3 bytes per pixel a row
                // has 6 bytes of colour, and the caller may pad it to a longer one.
                rows[rowSize + x * bpp + c] = top[x][c];
              }
            }
          }};
}

TEST_F(ClipboardTest, PicturesKeepTheirColoursAndAlphaAt32Bits) {
  const struct {
    int32_t format;
    uint8_t alphaBlue, alphaGreen;
  } cases[] = {{87, 128, 64}, {88, 255, 255}};
  // Format 87 writes four bytes per pixel, so alpha 128 and 64 must come back; 88 writes three,
  // and the missing alpha must read as 255. Rows and colour order are both reversed between the
  // writer and the expected bytes.
  for (const auto& c : cases) {
    ASSERT_TRUE(System::Clipboard::setImage(testImage(c.format)));
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(Platform::Clipboard::readImage(w, h, rgba));
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    const std::vector<uint8_t> expected = {255, 0, 0,   255,         0,   255, 0,   c.alphaGreen,  // top: red, green
                                           0,   0, 255, c.alphaBlue, 255, 255, 255, 255};  // bottom: blue, white
    EXPECT_EQ(rgba, expected) << "format " << c.format;
  }
}

TEST_F(ClipboardTest, PastingWhileOnlyAPictureIsThereReturnsFalseQuietly) {
  ASSERT_TRUE(System::Clipboard::setImage(testImage(87)));
  // Created after setImage, so only what getText logs is captured.
  TestSupport::LogCapture log;
  std::wstring text = L"kept";
  EXPECT_FALSE(System::Clipboard::getText(text));
  EXPECT_EQ(text, L"kept");
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
