/*
 * Checks how a video decompressor opens from a source header and a handler code, and what the
 * frames it decodes look like. A test fills sourceFormat first; open then sets outputFormat and,
 * for a compressed source, starts the codec, after which decode leaves the picture in frame.
 * beginDecompress can change the output format while the codec stays open. The MJPEG tests share
 * one small picture, light above and dark below, so that the order of the rows can be read from
 * the grey values.
 */
#include "graphics/VideoDecompressor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/platform/support/MediaTestSupport.h"

namespace {

using Platform::Media::makeFourcc;

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// The header as raw bytes, the form in which MediaTest::fill is given it for sourceFormat. Fields
// not set here keep the defaults of the struct.
std::vector<uint8_t> bitmapHeader(uint32_t compression, uint16_t bits, int32_t width = kWidth,
                                  int32_t height = kHeight) {
  Platform::Media::BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = bits;
  h.biCompression = compression;
  std::vector<uint8_t> bytes(sizeof(h));
  std::memcpy(bytes.data(), &h, sizeof(h));
  return bytes;
}

TEST(VideoDecompressorTest, UncompressedHandlersOpenNoCodec) {
  // The compression is the one expected in outputFormat: 0 for the DIB spellings, and the code in
  // capitals for the others, so 'yuy2' comes out as 'YUY2'.
  struct Case {
    uint32_t handler;
    uint32_t compression;
  } const cases[] = {
      {0, 0},
      {makeFourcc('D', 'I', 'B', ' '), 0},
      {makeFourcc('d', 'i', 'b', ' '), 0},
      {makeFourcc('\0', 'D', 'I', 'B'), 0},
      {makeFourcc('Y', 'U', 'Y', '2'), makeFourcc('Y', 'U', 'Y', '2')},
      {makeFourcc('y', 'u', 'y', '2'), makeFourcc('Y', 'U', 'Y', '2')},
      {makeFourcc('P', 'A', '6', '4'), makeFourcc('P', 'A', '6', '4')},
      {makeFourcc('h', 'f', '6', '4'), makeFourcc('H', 'F', '6', '4')},
  };
  for (const Case& c : cases) {
    Media::VideoDecompressor v;
    // The width is odd so that rows need padding, and the height is negative. The sign must
    // survive in biHeight but not enter the size, which counts 7 rows.
    MediaTest::fill(v.sourceFormat, bitmapHeader(c.handler, 24, 33, -7));
    ASSERT_TRUE(v.open(c.handler)) << std::hex << c.handler;
    EXPECT_FALSE(v.codec.isOpen());
    EXPECT_FALSE(v.begun);
    EXPECT_EQ(v.outputFormat.biSize, 40u);
    EXPECT_EQ(v.outputFormat.biWidth, 33);
    EXPECT_EQ(v.outputFormat.biHeight, -7);
    EXPECT_EQ(v.outputFormat.biPlanes, 1);
    EXPECT_EQ(v.outputFormat.biBitCount, 24);
    EXPECT_EQ(v.outputFormat.biCompression, c.compression);
    EXPECT_EQ(v.outputFormat.biSizeImage, 7u * 100u);  // rows of 99 bytes padded to 100
    // With no codec open there is nothing to decode with, so decode answers false.
    EXPECT_FALSE(v.decode(nullptr, 0, false));
  }
}

TEST(VideoDecompressorTest, UnknownCodecsAndMissingHeadersDoNotOpen) {
  Media::VideoDecompressor unknown;
  MediaTest::fill(unknown.sourceFormat, bitmapHeader(makeFourcc('Q', 'Q', 'Q', 'Q'), 24));
  EXPECT_FALSE(unknown.open(makeFourcc('Q', 'Q', 'Q', 'Q')));
  EXPECT_FALSE(unknown.codec.isOpen());
  Media::VideoDecompressor headerless;
  // sourceFormat was not filled here. That is enough to refuse even handler 0, which needs no
  // codec.
  EXPECT_FALSE(headerless.open(makeFourcc('M', 'J', 'P', 'G')));
  EXPECT_FALSE(headerless.open(0));
}

class MjpegTest : public testing::Test {
 protected:
  void SetUp() override {
    jpeg = MediaTest::encodeMjpegFrame(kWidth, kHeight, 200, 50);
    // A failed ASSERT in SetUp keeps the test body from running, so no test decodes an empty
    // frame.
    ASSERT_FALSE(jpeg.empty());
    MediaTest::fill(v.sourceFormat, bitmapHeader(makeFourcc('M', 'J', 'P', 'G'), 24));
  }
  std::vector<uint8_t> jpeg;
  Media::VideoDecompressor v;
};

TEST_F(MjpegTest, DecodesToYuy2First) {
  // The handler is matched without regard to letter case.
  ASSERT_TRUE(v.open(makeFourcc('m', 'j', 'p', 'g')));
  EXPECT_TRUE(v.begun);
  EXPECT_EQ(v.outputFormat.biCompression, makeFourcc('Y', 'U', 'Y', '2'));
  EXPECT_EQ(v.outputFormat.biBitCount, 16);
  EXPECT_EQ(v.outputFormat.biSizeImage, static_cast<uint32_t>(kWidth * 2 * kHeight));
  ASSERT_TRUE(v.decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), false));
  // The loops below index the frame by its expected layout of 64 * 2 * 32 = 4096 bytes, so the
  // size is settled first.
  ASSERT_EQ(v.frame.size(), v.outputFormat.biSizeImage);
  // Full-range grey 200 and 50 in video range: 16 + Y × 219 / 255. Rows run top-down.
  const uint8_t* frame = v.frame.data();
  const int stride = kWidth * 2;
  // Rows 15 and 16 lie on either side of the change from light to dark, so a picture shifted by a
  // row would show.
  for (int y : {0, 5, 15, 16, 20, 31}) {
    // 200 gives 16 + 171.8, about 188, and 50 gives 16 + 42.9, about 59. JPEG loses some
    // precision, hence the tolerance of 3.
    const int expectY = y < kHeight / 2 ? 188 : 59;
    for (int x : {0, 10, 63}) {
      EXPECT_NEAR(frame[y * stride + x * 2], expectY, 3) << x << "," << y;
      // Each pixel has its luma in the even byte and a chroma byte after it, which is 128 for
      // grey.
      EXPECT_NEAR(frame[y * stride + x * 2 + 1], 128, 3) << x << "," << y;
    }
  }
}

TEST_F(MjpegTest, RgbOutputRunsBottomUp) {
  ASSERT_TRUE(v.open(makeFourcc('M', 'J', 'P', 'G')));
  struct Case {
    uint16_t bits;
  } const cases[] = {{32}, {24}};
  for (const Case& c : cases) {
    ASSERT_TRUE(v.beginDecompress(0, c.bits));
    const int bytes = c.bits / 8;
    // Rows are rounded up to a multiple of 4 bytes. At a width of 64 both depths fit already: 256
    // bytes for 32 bits and 192 for 24.
    const int stride = (kWidth * bytes + 3) / 4 * 4;
    EXPECT_EQ(v.outputFormat.biSizeImage, static_cast<uint32_t>(stride * kHeight));
    ASSERT_TRUE(v.decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), true));
    // The pointer is taken anew after each decode, since the size of the frame changes with the
    // depth.
    const uint8_t* frame = v.frame.data();
    // The first row in memory is the bottom of the picture (grey 50).
    for (int row : {0, 10, 20, 31}) {
      const int expect = row < kHeight / 2 ? 50 : 200;
      for (int channel = 0; channel < 3; ++channel) {
        // Grey has the same value in each colour channel, so the check does not depend on their
        // order. The fourth byte of a 32-bit pixel is not looked at.
        EXPECT_NEAR(frame[row * stride + 7 * bytes + channel], expect, 4) << c.bits << " row " << row;
      }
    }
  }
}

TEST_F(MjpegTest, RejectedFramesAndOutputFormatsAnswerFalse) {
  ASSERT_TRUE(v.open(makeFourcc('M', 'J', 'P', 'G')));
  std::vector<uint8_t> garbage(200, 0x11);
  EXPECT_FALSE(v.decode(garbage.data(), static_cast<uint32_t>(garbage.size()), false));
  // Output formats other than YUY2, 32-bit and 24-bit are not offered.
  EXPECT_FALSE(v.beginDecompress(0, 16));
  EXPECT_FALSE(v.beginDecompress(makeFourcc('U', 'Y', 'V', 'Y'), 16));
  // open had already begun decompressing. A refused format does not bring back the earlier one, so
  // the valid picture on the next line is refused as well.
  EXPECT_FALSE(v.begun);
  EXPECT_FALSE(v.decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), false));
  v.close();
  EXPECT_FALSE(v.codec.isOpen());
}

}  // namespace
