/*
 * Checks the conversion of pictures into half-float frames and back against the same arithmetic
 * done on the CPU. Building a ResourceBuffer from an ImageBuffer and YUVParameters decodes the
 * picture; RenderBuffer::readImage encodes a frame again. Decoding takes its table and range from
 * the parameters, encoding takes them from the OutputYUV settings of d3d(), so a round trip has to
 * set both to the same entry. Unsupported format pairs must raise an error that names both
 * formats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceConvert.h"
#include "graphics/YUVformat.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::GpuFixture;
using GpuTest::Pixel;
namespace Gpu = Platform::Gpu;

// The installed "system.conf" carries the YUV tables; the tests use whatever entries it has.
class ResourceConvertTest : public GpuFixture {
 protected:
  // A frame holding the buffer's pixels.
  std::unique_ptr<Media::RenderBuffer> frameOf(Media::ResourceBuffer& buffer) {
    // readImage is called on a RenderBuffer, so the decoded pixels are moved into one.
    // copyResource copies whole textures, hence the frame is first created at the buffer's size.
    auto frame = std::make_unique<Media::RenderBuffer>();
    frame->createTexture2D(buffer.width, buffer.height);
    context().copyResource(frame->texture.get(), buffer.texture.get());
    return frame;
  }

  // The matrix of a settings line as the tables hold it: the YC48 block divided back.
  static void decodingMatrix(const Media::YUVformat::Entry& entry, double m[3][3]) {
    for (int r = 0; r < 3; ++r) {
      // Undoes the scaling of a signed 16-bit texture, where a code n reads as n / 32767, against
      // YC48, where 4096 is full luma. A stored coefficient of 32767 / 4096, about 8, comes back
      // as 1.
      for (int c = 0; c < 3; ++c) m[r][c] = entry.yc48.transform[r][c] * 4096.0 / 32767;
    }
  }
};

// A YUY2 picture decoded against the table's own matrix, for both ranges.
TEST_F(ResourceConvertTest, Yuy2DecodesThroughTheChosenTable) {
  const Media::YUVformat::Table& table = Media::YUVformat::yuvToRgb();
  // With an empty table the loops below would run zero times and the test would pass without
  // checking anything.
  ASSERT_FALSE(table.entries.empty());
  // Each group of four bytes is Y0, Cb, Y1, Cr and describes two neighbouring pixels that share
  // their chroma.
  const uint8_t pairs[3][4] = {{16, 128, 235, 128}, {81, 90, 145, 240}, {120, 60, 200, 170}};
  // Format 107 is DXGI YUY2, two bytes per pixel: a row of 6 pixels holds the three groups.
  auto image = Media::ImageBuffer::create(107, 6, 2, 0);
  for (int y = 0; y < 2; ++y) {
    for (int k = 0; k < 3; ++k) std::memcpy(image->data() + y * image->pitch + k * 4, pairs[k], 4);
  }
  for (size_t index = 0; index < table.entries.size(); ++index) {
    for (int32_t range : {0, 1}) {
      SCOPED_TRACE("entry " + std::to_string(index) + " range " + std::to_string(range));
      // The table number in the parameters counts from 1, so entry 0 is asked for as 1. Range 0 is
      // limited and 1 is full.
      Media::ResourceBuffer buffer(*image, Media::YUVParameters{int32_t(index) + 1, range});
      ASSERT_EQ(buffer.width, 6u);
      ASSERT_EQ(buffer.format, Gpu::Format::R16G16B16A16_FLOAT);
      double m[3][3];
      decodingMatrix(table.entries[index], m);
      const std::vector<Pixel> out = readPixels(buffer.texture.get());
      for (int x = 0; x < 6; ++x) {
        const uint8_t* pair = pairs[x / 2];
        // An even pixel takes its luma from byte 0 and an odd one from byte 2. Both use the chroma
        // bytes as they are, so the decoder must not blend chroma with the next pair.
        const double luma = pair[(x & 1) ? 2 : 0] / 255.0, cb = pair[1] / 255.0 - 128.0 / 255,
                     cr = pair[3] / 255.0 - 128.0 / 255;
        // Limited range stretches luma codes 16 to 235 over 0 to 1: 235 gives (235 - 16) / 219 =
        // 1, while in full range it stays 235 / 255, about 0.92. Chroma is stretched by 255 / 224
        // instead.
        const double y = range == 0 ? (luma - 16.0 / 255) * 255 / 219 : luma;
        const double scale = range == 0 ? 255.0 / 224 : 1;
        for (int c = 0; c < 3; ++c) {
          const double expected = m[c][0] * y + (m[c][1] * cb + m[c][2] * cr) * scale;
          EXPECT_NEAR(out[size_t(x)][c], expected, 1.0 / 256) << "pixel " << x << " channel " << c;
        }
        EXPECT_EQ(out[size_t(x)][3], 1.0f);
      }
    }
  }
}

// Codes through a frame and back: each code within one step, for every table and both ranges. The
// codes come from colours well inside the RGB cube (out-of-range colours are clipped on the way out).
TEST_F(ResourceConvertTest, Yuy2RoundTripsWithinOneCodeForEveryTable) {
  const Media::YUVformat::Table& decoding = Media::YUVformat::yuvToRgb();
  const Media::YUVformat::Table& encoding = Media::YUVformat::rgbToYuv();
  const double colours[][3] = {{0.1, 0.2, 0.3}, {0.9, 0.5, 0.1}, {0.5, 0.5, 0.5}, {0.2, 0.8, 0.6}, {0.75, 0.25, 0.9}};
  constexpr uint32_t kWidth = 10;
  // Entry i of one table is taken as the inverse of entry i of the other, so the loop stops at the
  // shorter table.
  for (size_t index = 0; index < std::min(decoding.entries.size(), encoding.entries.size()); ++index) {
    const Media::YUVformat::Entry& out = encoding.entries[index];
    // Has to be set before readImage, which encodes with the space and range held here.
    d3d().OutputYUVColorSpace = out.name;
    for (int32_t range : {0, 1}) {
      SCOPED_TRACE(std::string(out.name.begin(), out.name.end()) + " range " + std::to_string(range));
      d3d().OutputYUVColorRange = range;
      // The table's own encoding block, worked out on the CPU, gives the starting codes.
      const Media::YUVformat::Block& block = range == 0 ? out.limited : out.full;
      auto image = Media::ImageBuffer::create(107, kWidth, 1, 0);
      // Both pixels of a pair get the same colour, so sharing chroma between them loses nothing
      // and the error left is rounding.
      for (uint32_t k = 0; k < kWidth / 2; ++k) {
        double v[3];
        for (int r = 0; r < 3; ++r) {
          v[r] = block.offset[r];
          for (int c = 0; c < 3; ++c) v[r] += block.transform[r][c] * colours[k][c];
        }
        // Rounds to the nearest code without clamping; a value outside 0 to 1 would wrap in the
        // byte, so the colours above must encode inside that range.
        const auto code = [](double x) { return uint8_t(std::lround(x * 255)); };
        const uint8_t packed[4] = {code(v[0]), code(v[1]), code(v[0]), code(v[2])};
        std::memcpy(image->data() + k * 4, packed, 4);
      }
      Media::ResourceBuffer decoded(*image, Media::YUVParameters{int32_t(index) + 1, range});
      auto frame = frameOf(decoded);
      const std::shared_ptr<Media::ImageBuffer> back = frame->readImage(Gpu::Format(107), false);
      ASSERT_EQ(back->format, 107);
      ASSERT_EQ(back->width, kWidth);
      // Two bytes per pixel make 20 bytes, so luma and chroma codes are held to the same limit of
      // one step.
      for (uint32_t i = 0; i < kWidth * 2; ++i) {
        EXPECT_LE(std::abs(int(back->data()[i]) - int(image->data()[i])), 1) << "byte " << i;
      }
    }
  }
}

// YC48 through a frame and back. Half floats keep 11 bits: near white one step of the frame is two
// YC48 codes, so codes come back within 2.
TEST_F(ResourceConvertTest, Yc48RoundTripsWithinTheFramePrecision) {
  const Media::YUVformat::Table& encoding = Media::YUVformat::rgbToYuv();
  // Samples are luma, Cb and Cr, with 4096 as white and chroma centred on 0, so negative values
  // have to survive the trip.
  const int16_t samples[][3] = {{0, 0, 0}, {4096, 0, 0}, {2048, -512, 700}, {1000, 300, -200}, {3500, -100, 50}};
  for (size_t index = 0; index < encoding.entries.size(); ++index) {
    d3d().OutputYUVColorSpace = encoding.entries[index].name;
    // Format 13 is DXGI R16G16B16A16_SNORM, 8 bytes per pixel. The fourth word is written as 0 and
    // not compared afterwards.
    auto image = Media::ImageBuffer::create(13, 5, 1, 0);
    for (int i = 0; i < 5; ++i) {
      const int16_t pixel[4] = {samples[i][0], samples[i][1], samples[i][2], 0};
      std::memcpy(image->data() + i * 8, pixel, 8);
    }
    Media::ResourceBuffer decoded(*image, Media::YUVParameters{int32_t(index) + 1, 0});
    auto frame = frameOf(decoded);
    const std::shared_ptr<Media::ImageBuffer> back = frame->readImage(Gpu::Format(13), false);
    ASSERT_EQ(back->format, 13);
    for (int i = 0; i < 5; ++i) {
      const auto* pixel = reinterpret_cast<const int16_t*>(back->data() + i * 8);
      for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(pixel[c] - samples[i][c]), 2) << "entry " << index << " " << i << "," << c;
    }
  }
}

// The odd last pixel of a row pairs with itself.
TEST_F(ResourceConvertTest, OddWidthsPackTheLastPixelWithItself) {
  auto frame = std::make_unique<Media::RenderBuffer>();
  frame->createTexture2D(3, 2);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  context().clearRenderTargetView(frame->createRenderTargetView(), grey);
  // Full range puts 0.5 at 127.5, within one of 128. Limited range would put it near 125.5 and
  // fail the luma check.
  d3d().OutputYUVColorRange = 1;
  const std::shared_ptr<Media::ImageBuffer> image = frame->readImage(Gpu::Format(107), false);
  ASSERT_EQ(image->width, 3u);
  for (int y = 0; y < 2; ++y) {
    const uint8_t* row = image->data() + y * image->pitch;
    // Three pixels take two groups, 8 bytes: pixels 0 and 1, then pixel 2 twice. Byte 6 is the
    // luma of that repeated pixel.
    for (int i : {0, 2, 4, 6}) EXPECT_NEAR(row[i], 128, 1) << i;  // luma of grey, full range
    for (int i : {1, 3, 5, 7}) EXPECT_NEAR(row[i], 128, 1) << i;  // no chroma
  }
}

TEST_F(ResourceConvertTest, ByteImagesBecomePremultipliedOrOpaqueFrames) {
  struct Case {
    int32_t format;
    uint8_t bytes[4];
    Pixel expected;
  };
  // 28 is RGBA, 87 is BGRA and 88 is BGRX in DXGI numbers. With alpha 128 / 255 = 0.502, green
  // becomes 0.502 * 0.502 = 0.252. For 88 the last byte, here 7, is ignored: alpha is 1 and the
  // colours keep their full value.
  for (const Case& c :
       {Case{28, {255, 128, 0, 128}, {0.502f, 0.2520f, 0, 0.502f}},
        Case{87, {255, 128, 0, 128}, {0, 0.2520f, 0.502f, 0.502f}}, Case{88, {255, 128, 0, 7}, {0, 0.502f, 1, 1}}}) {
    auto image = Media::ImageBuffer::create(c.format, 2, 2, 0);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) std::memcpy(image->data() + y * image->pitch + x * 4, c.bytes, 4);
    }
    Media::ResourceBuffer buffer(*image, Media::YUVParameters{});
    for (const Pixel& p : readPixels(buffer.texture.get())) {
      for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(p[ch], c.expected[ch], 1.0 / 256) << c.format << " " << ch;
    }
  }
  // Format 11 is DXGI R16G16B16A16_UNORM. Alpha is full here, so premultiplying leaves green at
  // 32768 / 65535, about 0.5.
  auto words = Media::ImageBuffer::create(11, 1, 1, 0);
  const uint16_t rgba[4] = {65535, 32768, 0, 65535};
  std::memcpy(words->data(), rgba, 8);
  Media::ResourceBuffer buffer(*words, Media::YUVParameters{});
  const Pixel p = readPixels(buffer.texture.get())[0];
  EXPECT_NEAR(p[0], 1, 1.0 / 512);
  EXPECT_NEAR(p[1], 0.5, 1.0 / 512);
}

TEST_F(ResourceConvertTest, UnsupportedFormatsAreRefused) {
  auto image = Media::ImageBuffer::create(28, 2, 2, 0);
  // The format is changed after the image is created, so size and pitch still fit together and the
  // format alone is the reason for the refusal.
  image->format = 65;
  try {
    Media::ResourceBuffer buffer(*image, Media::YUVParameters{});
    // ADD_FAILURE lets the test go on to the second conversion, where FAIL would leave it here.
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("unsupported convert format."), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("DXGI format 65 -> 10"), std::string::npos) << e.what();
  }
  Media::RenderBuffer frame;
  frame.createTexture2D(2, 2);
  try {
    // Images of format 28 are accepted as input, as the test above shows, but turning a frame into
    // 28 through convert is refused: support depends on the direction.
    Media::ResourceConvert().convert(frame, Gpu::Format::R8G8B8A8_UNORM);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("DXGI format 10 -> 28"), std::string::npos) << e.what();
  }
}

}  // namespace
