/*
 * Puts Media::ResourceBuffer through clears, uploads, region copies, crops and refused sizes, and
 * judges each by the texture bytes or floats read back through GpuFixture. Expected pixels are
 * built on the CPU, mostly by formula from the pixel's coordinates, so a shifted row or swapped
 * axis shows up as a wrong value. A buffer built as 0 x 0 holds no texture; the upload tests start
 * from that state because the upload itself creates the texture. Refusals arrive as
 * std::runtime_error, and where the text matters its parts are compared too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/ImageBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::GpuFixture;
namespace Gpu = Platform::Gpu;

using ResourceBufferTest = GpuFixture;

// Copies the values in the machine's own byte order, the order in which a texture stores them. On
// a little-endian machine the half float 0x3800 becomes the bytes 00 38.
template <typename T>
std::vector<uint8_t> bytesOf(std::initializer_list<T> values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

// Builds the whole expected texture from one pixel. The result has no row padding, so it equals a
// read-back only if that is tightly packed too.
std::vector<uint8_t> repeat(const std::vector<uint8_t>& pixel, size_t count) {
  std::vector<uint8_t> all;
  for (size_t i = 0; i < count; ++i) all.insert(all.end(), pixel.begin(), pixel.end());
  return all;
}

// A clear of each renderable format, copied into a second buffer and read back, gives the exact
// stored value of the colour.
struct ClearCase {
  const char* name;
  Gpu::Format format;
  // Channels that the format does not store are filled with 9 in the depth and shadow cases; they
  // must leave no trace in the pixel bytes.
  float color[4];
  std::vector<uint8_t> pixel;
};

class ClearFormatTest : public GpuFixture, public testing::WithParamInterface<ClearCase> {};

TEST_P(ClearFormatTest, ClearCopyAndReadBackAreExact) {
  const ClearCase& c = GetParam();
  Media::ResourceBuffer buffer(5, 3, c.format);
  buffer.clear(c.color);
  Media::ResourceBuffer copy(5, 3, c.format);
  copy.copyRegionFrom(buffer, 0, 0, 5, 3);
  // 15 is 5 x 3 pixels. Comparing whole vectors checks the size as well: the frame case must give
  // exactly 15 * 8 = 120 bytes.
  EXPECT_EQ(readTexture(copy.texture.get()), repeat(c.pixel, 15));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ClearFormatTest,
    testing::Values(ClearCase{"frame",
                              Gpu::Format::R16G16B16A16_FLOAT,
                              {0.5f, 0.25f, 1.0f, -1.0f},
                              bytesOf<uint16_t>({0x3800, 0x3400, 0x3C00, 0xBC00})},
                    ClearCase{"depth", Gpu::Format::R32_FLOAT, {0.75f, 9, 9, 9}, bytesOf<float>({0.75f})},
                    ClearCase{"shadow", Gpu::Format::R32G32_FLOAT, {1.5f, -2.0f, 9, 9}, bytesOf<float>({1.5f, -2.0f})},
                    // A mask keeps its alpha only.
                    ClearCase{"mask", Gpu::Format::A8_UNORM, {1, 1, 1, 0.2f}, {51}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceBufferTest, UploadedImagesReadBackUnchanged) {
  struct Case {
    Gpu::Format format;
    uint32_t bytes;
  };
  for (const Case& c : {Case{Gpu::Format::R8G8B8A8_UNORM, 4}, Case{Gpu::Format::B8G8R8A8_UNORM, 4},
                        Case{Gpu::Format::R16G16B16A16_UNORM, 8}, Case{Gpu::Format::R16G16B16A16_SNORM, 8},
                        Case{Gpu::Format::R16G16B16A16_FLOAT, 8}}) {
    SCOPED_TRACE(static_cast<int>(c.format));
    // ImageBuffer takes the format as a plain integer, so the enumerator is passed by its number.
    auto image = Media::ImageBuffer::create(static_cast<int32_t>(c.format), 7, 3, 0);
    for (int32_t y = 0; y < image->height; ++y) {
      // Neighbouring bytes differ by 7 and neighbouring rows by 1, so a shift in either direction
      // changes the data. The value wraps at 256: with 8-byte pixels the last byte of row 2 is 55
      // * 7 + 2 = 387, stored as 131.
      for (uint32_t x = 0; x < 7 * c.bytes; ++x) image->data()[y * image->pitch + x] = static_cast<uint8_t>(x * 7 + y);
    }
    Media::ResourceBuffer buffer(0, 0);
    buffer.uploadImage(*image);
    EXPECT_EQ(buffer.width, 7u);
    EXPECT_EQ(buffer.height, 3u);
    const std::vector<uint8_t> pixels = readTexture(buffer.texture.get());
    // Must stop the test on a mismatch, since the memcmp below would otherwise read past the end
    // of the vector.
    ASSERT_EQ(pixels.size(), 7u * 3 * c.bytes);
    for (uint32_t y = 0; y < 3; ++y) {
      // Rows are compared one by one because the image steps by its pitch, which may be wider than
      // a row, while the read-back steps by exactly 7 pixels.
      EXPECT_EQ(0, std::memcmp(pixels.data() + y * 7 * c.bytes, image->data() + y * image->pitch, 7 * c.bytes));
    }
  }
}

TEST_F(ResourceBufferTest, ImagesWhoseRowsDoNotFitAreRefused) {
  // A row of 8 four-byte pixels needs 32 bytes. Pitch 16 is below that; pitch 64 would put the end
  // of the fourth row at 3 * 64 + 32 = 224 bytes.
  auto image = Media::ImageBuffer::create(28, 8, 4, 0);
  image->pitch = 16;  // shorter than a row of 8 pixels
  Media::ResourceBuffer buffer(0, 0);
  EXPECT_THROW(buffer.uploadImage(*image), std::runtime_error);
  EXPECT_EQ(buffer.texture, nullptr);
  image->pitch = 64;  // rows that reach past the storage
  EXPECT_THROW(buffer.uploadImage(*image), std::runtime_error);
  image->pitch = 32;
  // The same buffer is used after two refusals: a failed upload must leave it without a texture
  // and still able to take a valid image.
  buffer.uploadImage(*image);
  EXPECT_EQ(buffer.texture->desc().width, 8u);
}

TEST_F(ResourceBufferTest, SizesAreClampedAndZeroMakesAnEmptyBuffer) {
  // 16384 is the largest side Direct3D 11 allows for a 2D texture. The width is cut to it without
  // an error and the height of 100 is kept.
  Media::ResourceBuffer wide(20000, 100);
  EXPECT_EQ(wide.width, 16384u);
  EXPECT_EQ(wide.texture->desc().width, 16384u);
  EXPECT_EQ(wide.texture->desc().height, 100u);
  // Both sides zero is a valid request that creates no texture. One zero side is an error, as the
  // next test shows.
  Media::ResourceBuffer empty(0, 0);
  EXPECT_EQ(empty.texture, nullptr);
  EXPECT_EQ(empty.width, 0u);
}

TEST_F(ResourceBufferTest, AZeroSideIsRefusedWithTheFailedCallError) {
  for (auto [w, h] : {std::pair{0u, 100u}, std::pair{100u, 0u}}) {
    try {
      Media::ResourceBuffer buffer(w, h);
      // FAIL() returns from the test instead of throwing, so the handler below does not swallow it
      // and the second pair is then not tried.
      FAIL() << "a " << w << " x " << h << " texture was made";
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("Direct3D.device->CreateTexture2D() failed."), std::string::npos) << text;
      EXPECT_NE(text.find("HRESULT: 0x80070016"), std::string::npos) << text;
      EXPECT_NE(text.find("Media::ResourceBuffer::createTexture2D()"), std::string::npos) << text;
    }
  }
}

TEST_F(ResourceBufferTest, BuffersOfOtherFormatsAreReadOnly) {
  // The words read as alpha, blue, green, red from the high byte down: on a little-endian machine
  // 0xFF0000FF is stored as FF 00 00 FF, which is opaque red in R8G8B8A8.
  const uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u};
  Media::ResourceBuffer buffer(0, 0);
  buffer.copyFromRGBA(Gpu::Format::R8G8B8A8_UNORM, pixels, 2, 2);
  EXPECT_NE(buffer.getShaderResourceView(), nullptr);
  EXPECT_EQ(readTexture(buffer.texture.get()), bytesOf<uint32_t>({pixels[0], pixels[1], pixels[2], pixels[3]}));
  try {
    // The upload and the shader view both succeed; the refusal comes when the render target view
    // is asked for.
    buffer.getRenderTargetView();
    FAIL() << "an uploaded picture became a render target";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Direct3D.device->CreateRenderTargetView() failed."), std::string::npos);
  }
}

TEST_F(ResourceBufferTest, CopyFromRGBAChecksItsBuffer) {
  const uint32_t pixel = 0xFFFFFFFFu;
  struct Case {
    bool allocated;
    Gpu::Format format;
    const char* message;
  };
  // The third case breaks both rules at once and expects the allocation message, which fixes the
  // order of the checks: allocation first, then format.
  for (const Case& c : {Case{true, Gpu::Format::B8G8R8A8_UNORM, "already allocated resource buffer."},
                        Case{false, Gpu::Format::R16G16B16A16_FLOAT, "invalid pixel format."},
                        Case{true, Gpu::Format::R16G16B16A16_FLOAT, "already allocated resource buffer."}}) {
    // A 1 x 1 buffer already owns a texture, a 0 x 0 one does not.
    Media::ResourceBuffer buffer(c.allocated ? 1 : 0, c.allocated ? 1 : 0);
    try {
      buffer.copyFromRGBA(c.format, &pixel, 1, 1);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), std::string(c.message) + "\n\n[Place]\nMedia::ResourceBuffer::copyFromRGBA()");
    }
  }
}

// A 50 x 50 frame-format image whose pixel (x, y) holds (x, y, 1, 1).
class CropTest : public GpuFixture {
 protected:
  void SetUp() override {
    GpuFixture::SetUp();
    // Format 10 is the DXGI number of R16G16B16A16_FLOAT, four half floats or 8 bytes per pixel.
    auto image = Media::ImageBuffer::create(10, 50, 50, 0);
    for (int y = 0; y < 50; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(image->data() + y * image->pitch);
      for (int x = 0; x < 50; ++x) {
        // Whole numbers up to 49 are exact in a half float, which is why the tests can compare
        // coordinates with == and need no tolerance.
        row[x * 4] = GpuTest::floatToHalf(static_cast<float>(x));
        row[x * 4 + 1] = GpuTest::floatToHalf(static_cast<float>(y));
        row[x * 4 + 2] = row[x * 4 + 3] = GpuTest::floatToHalf(1.0f);
      }
    }
    source = std::make_unique<Media::ResourceBuffer>(*image, Media::YUVParameters{});
  }
  void TearDown() override {
    // Releases the texture before the base fixture is torn down, the reverse of the order in
    // SetUp.
    source.reset();
    GpuFixture::TearDown();
  }
  std::unique_ptr<Media::ResourceBuffer> source;
};

TEST_F(CropTest, CropsAndPadsByOffset) {
  struct Case {
    uint32_t w, h;
    int32_t x, y;
  };
  // The offset says where the source's corner lands in the result. At -10,-20 result pixel (0, 0)
  // shows source pixel (10, 20); at -45,-45 a 5 x 5 corner remains. The cases at 60,0 and -60,5
  // miss the source altogether and must give pure padding.
  for (const Case& c : {Case{100, 100, -10, -20}, Case{100, 100, 10, 20}, Case{20, 20, 60, 0}, Case{30, 10, -45, -45},
                        Case{30, 30, -60, 5}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y);
    auto cropped = source->createCropped(c.w, c.h, c.x, c.y);
    ASSERT_EQ(cropped->width, c.w);
    const std::vector<float> pixels = readFloats(cropped->texture.get());
    for (uint32_t v = 0; v < c.h; ++v) {
      for (uint32_t u = 0; u < c.w; ++u) {
        const int sx = static_cast<int>(u) - c.x;
        const int sy = static_cast<int>(v) - c.y;
        // Outside the 50 x 50 source all four channels must be 0, alpha included, so the padding
        // is transparent rather than black.
        const bool inside = sx >= 0 && sy >= 0 && sx < 50 && sy < 50;
        const float* p = &pixels[(v * c.w + u) * 4];
        const float expected[4] = {inside ? float(sx) : 0, inside ? float(sy) : 0, inside ? 1.0f : 0,
                                   inside ? 1.0f : 0};
        ASSERT_TRUE(p[0] == expected[0] && p[1] == expected[1] && p[2] == expected[2] && p[3] == expected[3])
            << "at " << u << "," << v << ": " << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
      }
    }
  }
}

TEST_F(CropTest, CloneAndRegionCopy) {
  auto clone = source->clone();
  EXPECT_EQ(clone->width, 50u);
  EXPECT_EQ(readTexture(clone->texture.get()), readTexture(source->texture.get()));
  Media::ResourceBuffer region(10, 4);
  // The arguments are the source's left and top, then width and height; the region lands at (0, 0)
  // of the target. Its first pixel must therefore read (5, 6).
  region.copyRegionFrom(*source, 5, 6, 10, 4);
  const std::vector<float> pixels = readFloats(region.texture.get());
  for (uint32_t v = 0; v < 4; ++v) {
    for (uint32_t u = 0; u < 10; ++u) {
      EXPECT_EQ(pixels[(v * 10 + u) * 4], float(u + 5));
      EXPECT_EQ(pixels[(v * 10 + u) * 4 + 1], float(v + 6));
    }
  }
}

TEST_F(ResourceBufferTest, ClearRectClearsOnlyItsRectangle) {
  Media::ResourceBuffer buffer(6, 4, Gpu::Format::R32_FLOAT);
  const float zero[4] = {0, 0, 0, 0};
  const float one[4] = {1, 0, 0, 0};
  buffer.clear(zero);
  // The numbers are left, top, right and bottom, with right and bottom excluded: this fills x 1 to
  // 3 of row 2, three pixels. Read as a width and height they would fill more.
  buffer.clearRect(one, 1, 2, 4, 3);
  buffer.clearRect(one, 5, 0, 5, 4);  // empty: nothing
  buffer.clearRect(one, 3, 3, 1, 4);  // inverted: nothing
  const std::vector<float> values = readFloats(buffer.texture.get());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // R32_FLOAT gives one float per pixel, so the index has no factor of 4.
      EXPECT_EQ(values[y * 6 + x], (x >= 1 && x < 4 && y == 2) ? 1.0f : 0.0f) << x << "," << y;
    }
  }
}

TEST_F(ResourceBufferTest, FreshBuffersReadZero) {
  Media::ResourceBuffer buffer(3, 3);
  // The default format takes 8 bytes per pixel, 72 bytes here. Nothing clears the buffer first, so
  // the zeros have to come from its creation.
  EXPECT_EQ(readTexture(buffer.texture.get()), std::vector<uint8_t>(3 * 3 * 8, 0));
}

}  // namespace
