/*
 * Checks the pixel buffer that holds images in memory: how it derives row pitch and storage size,
 * how it describes itself in a bitmap header, and how it converts to and from DIB data and into a
 * drawable bitmap. The conversion tests build DIB bytes with makeDib and headerOf, fill the image
 * with a marker byte, convert, and compare byte by byte, so memory that was never written is
 * noticed. Failures come in two kinds: unsupported formats and oversized storage throw
 * std::runtime_error, while DIB data that does not fit logs a warning, zeroes the image and makes
 * copyToDIB return false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "graphics/ImageBuffer.h"
#include "tests/support/LogCapture.h"

namespace {

using Header = Platform::Media::BitmapInfoHeader;
using Platform::Media::makeFourcc;

// The place name convertFrom logs under. The tests pick its warnings out of the captured log by
// this text, so it must follow the method's name.
constexpr const char* kConvertPlace = "Media::ImageBuffer::convertFrom";

TEST(ImageBufferTest, DefaultPitchesAreWholeMultiplesOf32Bytes) {
  struct Case {
    int32_t format;
    uint32_t width;
    int32_t pitch;
  };
  // The pitch is the row's bytes rounded up to 32: format 87 at width 1921 needs 1921 * 4 = 7684
  // bytes, which becomes 241 * 32 = 7712. A row that already fills a multiple, such as 8 * 4 = 32
  // for format 28, gains nothing, and width 0 gives pitch 0 and empty storage.
  for (const Case& c : {Case{87, 1921, 7712}, Case{107, 1921, 3872}, Case{10, 3, 32}, Case{13, 4, 32}, Case{28, 8, 32},
                        Case{88, 9, 64}, Case{11, 0, 0}}) {
    EXPECT_EQ(Media::ImageBuffer::getDefaultPitchSize(c.format, c.width), c.pitch) << c.format << " " << c.width;
    auto image = Media::ImageBuffer::create(c.format, c.width, 3, 0);
    EXPECT_EQ(image->pitch, c.pitch);
    EXPECT_EQ(image->pixels.size(), uint32_t(3 * c.pitch));
    // With the start aligned and the pitch a multiple of 32, each row starts on a 32-byte
    // boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image->data()) % 32, 0u);
  }
  try {
    Media::ImageBuffer::getDefaultPitchSize(65, 4);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("image format not supported."), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("dxgi format = 65"), std::string::npos);
  }
}

TEST(ImageBufferTest, ResizingSmallerKeepsTheStorage) {
  auto image = Media::ImageBuffer::create(87, 64, 64, 0);
  void* storage = image->data();
  // Pitch 0 asks for the default, here 16 * 4 = 64. The 8 rows then need 512 bytes, well inside
  // the 256 * 64 = 16384 allocated above.
  image->resize(16, 8, 0);
  EXPECT_EQ(image->data(), storage);
  EXPECT_EQ(image->pitch, 64);
  EXPECT_EQ(image->pixels.size(), 8u * 64u);
  image->resize(16, 8, 100);  // a pitch given by the caller is kept
  // 100 is not a multiple of 32, so the rounding applies to the default pitch alone.
  EXPECT_EQ(image->pitch, 100);
}

// Sizes read from file headers can be anything: one whose storage would not fit in 32 bits is the
// allocation failure, never a wrapped-around small block.
TEST(ImageBufferTest, SizesPastTheStorageLimitFailAsTooLarge) {
  struct Case {
    int32_t format;
    uint32_t width;
    int32_t height;
  };
  // In 32-bit arithmetic 0x40000000 * 4 and 0x80000000 * 8 both wrap to 0, and 160000 * 40000 =
  // 6.4 billion wraps to a plausible smaller size. The height of -1 must end in the same failure.
  for (const Case& c :
       {Case{28, 40000, 40000}, Case{28, 0x40000000u, 1}, Case{10, 0x80000000u, 1}, Case{107, 1920, -1}}) {
    try {
      Media::ImageBuffer::create(c.format, c.width, c.height, 0);
      ADD_FAILURE() << c.width << " x " << c.height;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("System::AlignedBuffer::allocMemory"), std::string::npos) << e.what();
    }
  }
}

TEST(ImageBufferTest, BitmapInfoHeadersDescribeEachFormat) {
  struct Case {
    int32_t format;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t row;  // bytes of one padded row for width 3
  };
  // Rows are padded to 4 bytes, not to the image's 32: three 48-bit pixels take 18 bytes and
  // become 20, three 24-bit pixels take 9 and become 12. The bit count is that of the DIB pixel,
  // so format 88 reports 24 although its image pixels take 4 bytes.
  for (const Case& c :
       {Case{10, 64, makeFourcc('H', 'F', '6', '4'), 24}, Case{11, 64, makeFourcc('P', 'A', '6', '4'), 24},
        Case{13, 48, makeFourcc('Y', 'C', '4', '8'), 20}, Case{87, 32, 0, 12}, Case{88, 24, 0, 12},
        Case{107, 16, makeFourcc('Y', 'U', 'Y', '2'), 8}}) {
    Header header{};
    header.biXPelsPerMeter = 7;  // left as it is
    Media::ImageBuffer::getBitmapInfoHeader(header, c.format, 3, 5);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 5);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, c.bitCount) << c.format;
    EXPECT_EQ(header.biCompression, c.compression) << c.format;
    EXPECT_EQ(header.biSizeImage, c.row * 5) << c.format;
    EXPECT_EQ(header.biXPelsPerMeter, 7);
  }
  Header header{};
  try {
    // Format 28 can be created as an image but has no bitmap header description, so asking for one
    // throws.
    Media::ImageBuffer::getBitmapInfoHeader(header, 28, 3, 5);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("image format not supported."), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Media::ImageBuffer::getBitmapInfoHeader"), std::string::npos);
  }
}

// A DIB of width x |height| whose byte k of each row is row * 16 + k (rows in storage order).
std::vector<uint8_t> makeDib(const Header& header) {
  // The DIB row size: bits rounded up to whole 32-bit words. Width 3 at 24 bits gives (72 + 31) /
  // 32 * 4 = 12 bytes, three of them padding.
  const size_t stride = (size_t(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  const size_t rows = size_t(std::abs(header.biHeight));
  std::vector<uint8_t> bits(stride * rows);
  for (size_t r = 0; r < rows; ++r) {
    // At the same offset neighbouring rows differ by 16, so a row taken from the wrong place shows
    // up. The padding gets the pattern too.
    for (size_t k = 0; k < stride; ++k) bits[r * stride + k] = uint8_t(r * 16 + k);
  }
  return bits;
}

// The compression stays 0, so the tests using this header as it is select a layout by bit count
// alone.
Header headerOf(int32_t width, int32_t height, uint16_t bitCount) {
  Header header{};
  header.biWidth = width;
  header.biHeight = height;
  header.biBitCount = bitCount;
  return header;
}

// Each layout into its image format: the image's row y, pixel x comes from the DIB row the layout
// stores it in, with the DIB pixel's bytes first and zeros after them.
TEST(ImageBufferTest, DibRowsConvertRightWayUp) {
  struct Case {
    uint16_t bitCount;
    int32_t format;
    int32_t height;     // negative: top-down
    bool lastRowFirst;  // the image's top row is the DIB's last
    uint32_t dibBytes, imageBytes;
  };
  // The sign of the height matters for 24 and 32 bits: positive means the last row is stored
  // first. The 16, 48 and 64 bit layouts are stored top row first even with a positive height.
  const Case cases[] = {{24, 88, 3, true, 3, 4},   {24, 88, -3, false, 3, 4}, {32, 87, 3, true, 4, 4},
                        {32, 87, -3, false, 4, 4}, {16, 107, 3, false, 2, 2}, {48, 13, 3, false, 6, 8},
                        {64, 10, 3, false, 8, 8},  {64, 11, 3, false, 8, 8}};
  for (const Case& c : cases) {
    for (uint32_t width : {3u, 8u, 4u}) {  // 64-bit rows of width 4 are copied whole
      SCOPED_TRACE("bit " + std::to_string(c.bitCount) + " height " + std::to_string(c.height) + " width " +
                   std::to_string(width));
      const Header header = headerOf(int32_t(width), c.height, c.bitCount);
      const std::vector<uint8_t> bits = makeDib(header);
      const int32_t pitch = c.format == 10 && width == 4 ? 32 : 0;
      auto image = Media::ImageBuffer::create(c.format, width, 3, pitch);
      // The marker tells bytes that convertFrom set to zero from bytes it never wrote, such as the
      // fourth byte of a pixel widened from 24 bits.
      std::memset(image->data(), 0xEE, image->pixels.size());
      image->convertFrom(header, bits.data(), bits.size());
      const size_t stride = (width * c.bitCount + 31) / 32 * 4;
      for (uint32_t y = 0; y < 3; ++y) {
        const size_t dibRow = c.lastRowFirst ? 2 - y : y;
        for (uint32_t x = 0; x < width; ++x) {
          const uint8_t* pixel = image->data() + y * image->pitch + x * c.imageBytes;
          for (uint32_t b = 0; b < c.imageBytes; ++b) {
            // For a 24-bit DIB, pixel 1 takes bytes 3 to 5 of its row, and byte 3 of the image
            // pixel must be 0.
            const uint8_t expected = b < c.dibBytes ? bits[dibRow * stride + x * c.dibBytes + b] : 0;
            ASSERT_EQ(pixel[b], expected) << "pixel " << x << "," << y << " byte " << b;
          }
        }
      }
      // And back: the DIB comes out as it went in (padding aside).
      std::vector<uint8_t> out(bits.size(), 0);
      ASSERT_TRUE(image->copyToDIB(header, out.data(), out.size()));
      for (size_t r = 0; r < 3; ++r) {
        // Only the pixel bytes are compared: the source padding carries the pattern, while the
        // output buffer began as zeros.
        EXPECT_EQ(std::memcmp(out.data() + r * stride, bits.data() + r * stride, width * c.dibBytes), 0) << "row " << r;
      }
    }
  }
}

TEST(ImageBufferTest, ShortOrMismatchedDibDataLeavesTheImageZeroed) {
  struct Case {
    const char* what;
    Header header;
    size_t size;  // bytes given
    int32_t format;
  };
  // Four 32-bit pixels in three rows need exactly 48 bytes, so the first case, with 47, sits just
  // under the limit. The two oversized cases bring all the data their headers call for and fail on
  // dimensions alone.
  const Header fit = headerOf(4, -3, 32);
  const Case cases[] = {
      {"one byte short", fit, 4 * 4 * 3 - 1, 87},
      {"no data", fit, 0, 87},
      {"taller than the image", headerOf(4, 5, 32), 4 * 4 * 5, 87},
      {"wider than the image", headerOf(6, 3, 32), 6 * 4 * 3, 87},
  };
  for (const Case& c : cases) {
    TestSupport::LogCapture log;
    auto image = Media::ImageBuffer::create(c.format, 4, 3, 0);
    std::memset(image->data(), 0xEE, image->pixels.size());
    std::vector<uint8_t> bits(std::max<size_t>(c.size, 1), 0x55);
    image->convertFrom(c.header, c.size ? bits.data() : nullptr, c.size);
    // The whole storage is checked, row padding included, so neither the marker nor a partly
    // converted row may remain.
    for (uint32_t i = 0; i < image->pixels.size(); ++i) ASSERT_EQ(image->data()[i], 0) << c.what;
    // One warning per call, however many rows are affected; the capture is made anew for each
    // case.
    EXPECT_EQ(log.texts("WARN", kConvertPlace).size(), 1u) << c.what;
    std::vector<uint8_t> out(c.size, 0);
    EXPECT_FALSE(image->copyToDIB(c.header, out.data(), out.size())) << c.what;
  }
  // The last row needs no padding.
  const Header header = headerOf(3, 2, 24);
  auto image = Media::ImageBuffer::create(88, 3, 2, 0);
  // Two rows at a stride of 12 would take 24 bytes, but 12 + 9 = 21 are enough. The height is
  // positive, so the image's first row comes from the DIB's last one, which is the shortened row.
  std::vector<uint8_t> bits(12 + 9, 7);
  image->convertFrom(header, bits.data(), bits.size());
  EXPECT_EQ(image->data()[0], 7);
}

TEST(ImageBufferTest, UnsupportedDibCombinationsWarnAndZero) {
  TestSupport::LogCapture log;
  auto image = Media::ImageBuffer::create(87, 4, 2, 0);
  std::memset(image->data(), 0xEE, image->pixels.size());
  // The dimensions and the data size fit; only the pairing of 24 bits with format 87 is at fault.
  const Header header = headerOf(4, 2, 24);
  const std::vector<uint8_t> bits = makeDib(header);
  image->convertFrom(header, bits.data(), bits.size());
  for (uint32_t i = 0; i < image->pixels.size(); ++i) ASSERT_EQ(image->data()[i], 0);
  EXPECT_EQ(log.texts("WARN", kConvertPlace),
            std::vector<std::string>{"can not convert DIB image data. bit=24 fcc=0000"});

  Header yuy2 = headerOf(4, 2, 16);
  yuy2.biCompression = makeFourcc('Y', 'U', 'Y', '2');
  auto rgb = Media::ImageBuffer::create(88, 4, 2, 0);
  rgb->convertFrom(yuy2, bits.data(), bits.size());
  // The code is printed as a hexadecimal number whose lowest byte is the first letter: 'Y' is 59,
  // 'U' is 55 and '2' is 32, giving 32595559.
  EXPECT_EQ(log.texts("WARN", kConvertPlace).back(), "can not convert DIB image data. bit=16 fcc=32595559");
  std::vector<uint8_t> out(64, 0xAB);
  EXPECT_FALSE(rgb->copyToDIB(yuy2, out.data(), out.size()));
  // A refused copy leaves the caller's buffer as it was.
  EXPECT_EQ(out[0], 0xAB);
}

TEST(ImageBufferTest, RenderTargetBitmapsArePremultipliedBgra) {
  auto image = Media::ImageBuffer::create(28, 2, 1, 0);
  const uint8_t rgba[8] = {200, 100, 50, 128, 10, 20, 30, 0};
  std::memcpy(image->data(), rgba, 8);
  struct Case {
    Media::ImageBuffer::AlphaMode mode;
    uint8_t first[4], second[4];  // B, G, R, A
  };
  using Mode = Media::ImageBuffer::AlphaMode;
  // Straight pixels are multiplied by alpha and rounded: 200 * 128 / 255 = 100.4 becomes 100, and
  // alpha 0 clears the colour. Premultiplied pixels only have red and blue swapped, and Ignore
  // also sets alpha to 255.
  for (const Case& c : {Case{Mode::Straight, {25, 50, 100, 128}, {0, 0, 0, 0}},
                        Case{Mode::Premultiplied, {50, 100, 200, 128}, {30, 20, 10, 0}},
                        Case{Mode::Ignore, {50, 100, 200, 255}, {30, 20, 10, 255}}}) {
    auto bitmap = image->createRenderTargetBitmap(c.mode);
    ASSERT_NE(bitmap.get(), nullptr);
    const uint8_t* pixels = bitmap.get()->surface().data();
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), std::vector<uint8_t>(c.first, c.first + 4));
    EXPECT_EQ(std::vector<uint8_t>(pixels + 4, pixels + 8), std::vector<uint8_t>(c.second, c.second + 4));
  }
  // Format 87 is refused with an exception, not with a null bitmap.
  auto other = Media::ImageBuffer::create(87, 2, 1, 0);
  EXPECT_THROW(other->createRenderTargetBitmap(Mode::Straight), std::runtime_error);
}

}  // namespace
