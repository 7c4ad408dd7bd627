#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FileName.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ImageService.h"
#include "plugin/ImageFileReader.h"
#include "plugin/InputService.h"
#include "tests/plugin/FfmpegSupport.h"
#include "tests/plugin/ReaderTestSupport.h"
#include "tests/support/RiffBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using Plugin::InputFile;
using TestSupport::RiffBuilder;

constexpr uint32_t kWidth = 3;
constexpr uint32_t kHeight = 2;

// The test picture: pixel (x, y) is blue 10x+y+1, green 100+x, red 200+y, alpha 50+x+y (top row first).
uint8_t channel(uint32_t x, uint32_t y, int c) {
  const uint8_t values[4] = {uint8_t(10 * x + y + 1), uint8_t(100 + x), uint8_t(200 + y), uint8_t(50 + x + y)};
  return values[c];
}

std::string pixels(uint32_t bytes, bool topDown, bool rowPadding, uint8_t alpha = 0) {
  std::string out;
  for (uint32_t r = 0; r < kHeight; ++r) {
    const uint32_t y = topDown ? r : kHeight - 1 - r;
    std::string row;
    for (uint32_t x = 0; x < kWidth; ++x) {
      for (uint32_t c = 0; c < bytes; ++c) row.push_back(char(c == 3 && alpha ? alpha - 1 : channel(x, y, c)));
    }
    if (rowPadding) row.resize((row.size() + 3) / 4 * 4, '\0');
    out += row;
  }
  return out;
}

std::string bmp(uint16_t bits, int32_t height, uint32_t compression = 0, const std::string& body = {}) {
  const std::string data = body.empty() ? pixels(bits / 8, height < 0, true) : body;
  return std::string("BM") + RiffBuilder::u32(54 + static_cast<uint32_t>(data.size())) + RiffBuilder::u32(0) +
         RiffBuilder::u32(54) + RiffBuilder::bitmapInfo(kWidth, height, bits, compression) + data;
}

std::string tga(uint8_t depth, bool topLeft, uint8_t type = 2, uint16_t colorMapLength = 0, uint8_t descriptorExtra = 0) {
  std::string header(18, '\0');
  header[0] = 2;  // an image ID of two bytes
  header[1] = colorMapLength ? 1 : 0;
  header[2] = char(type);
  std::memcpy(&header[5], RiffBuilder::u16(colorMapLength).data(), 2);
  header[7] = colorMapLength ? 24 : 0;
  std::memcpy(&header[12], RiffBuilder::u16(kWidth).data(), 2);
  std::memcpy(&header[14], RiffBuilder::u16(kHeight).data(), 2);
  header[16] = char(depth);
  header[17] = char((topLeft ? 0x20 : 0) | descriptorExtra);
  return header + "ID" + std::string(colorMapLength * 3u, '\x7F') + pixels(depth / 8, topLeft, false);
}

class ImageReaderTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = TestSupport::makeScratchFolder("image-reader"); }

  std::shared_ptr<InputFile> open(const std::string& bytes, const char* name) {
    PluginTest::writeFile(folder_ / name, bytes);
    return reader_.open((folder_ / name).wstring(), 0);
  }

  // The image holds the test picture (alpha: expected, or 0 for 24-bit sources).
  static void expectPicture(const Media::ImageBuffer& image, int32_t format, int alpha) {
    ASSERT_EQ(image.format, format);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, static_cast<int32_t>(kHeight));
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        const uint8_t* p = image.data() + y * image.pitch + 4 * x;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], channel(x, y, c)) << x << "," << y << " c" << c;
        EXPECT_EQ(p[3], alpha < 0 ? channel(x, y, 3) : alpha) << x << "," << y;
      }
    }
  }

  std::filesystem::path folder_;
  Plugin::ImageFileReader reader_;
};

TEST_F(ImageReaderTest, BmpAndTgaLayoutsReadUpright) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t format;
    int alpha;  // -1: the picture's own
  };
  const Case cases[] = {
      {"bottom-up24.bmp", bmp(24, kHeight), 88, 0},
      {"top-down24.BMP", bmp(24, -int32_t(kHeight)), 88, 0},
      {"bottom-up32.bmp", bmp(32, kHeight), 87, -1},
      {"top-down32.bmp", bmp(32, -int32_t(kHeight)), 87, -1},
      // 32-bit rows written without alpha: all alpha bytes 0, read opaque.
      {"no-alpha32.bmp", bmp(32, kHeight, 0, pixels(4, false, true, 1)), 87, 255},
      {"bottom-left24.tga", tga(24, false), 88, 0},
      {"top-left24.tga", tga(24, true), 88, 0},
      {"top-left32.tga", tga(32, true), 87, -1},
      {"bottom-left32.tga", tga(32, false), 87, -1},
      {"colour-map.tga", tga(24, false, 2, 5), 88, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = open(c.bytes, c.name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->flags, InputFile::HasVideo);
    EXPECT_EQ(file->frameCount, 1);
    EXPECT_EQ(file->rate, 1u);
    EXPECT_EQ(file->scale, 1u);
    expectPicture(*file->readVideo(7), c.format, c.alpha);
  }
}

TEST_F(ImageReaderTest, FilesOutsideTheUncompressedFormsAreDeclined) {
  std::string shortBmp = bmp(24, kHeight);
  shortBmp.resize(shortBmp.size() - 4);
  std::string wideBmp = bmp(24, kHeight);
  wideBmp.replace(18, 4, RiffBuilder::u32(16385));
  std::string v5Bmp = bmp(24, kHeight);
  v5Bmp.replace(14, 4, RiffBuilder::u32(124));
  const std::pair<const char*, std::string> cases[] = {
      {"rle.bmp", bmp(24, kHeight, 1)},
      {"8bit.bmp", bmp(8, kHeight, 0, std::string(16, '\0'))},
      {"v5.bmp", v5Bmp},
      {"short.bmp", shortBmp},
      {"wide.bmp", wideBmp},
      {"rle.tga", tga(24, false, 10)},
      {"right-to-left.tga", tga(24, false, 2, 0, 0x10)},
      {"16bit.tga", tga(16, false)},
      {"picture.png", bmp(24, kHeight)},
  };
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(open(bytes, name)) << name;
}

TEST_F(ImageReaderTest, PathVariablesAreExpanded) {
  System::FileName::initializeVariableList();
  const std::wstring data = System::FileName::getVariable(L"%AppData%");
  ASSERT_FALSE(data.empty());
  std::filesystem::create_directories(std::filesystem::path(data));
  PluginTest::writeFile(std::filesystem::path(data) / "var.bmp", bmp(24, kHeight));
  const auto file = reader_.open(L"%AppData%/var.bmp", 0);
  ASSERT_TRUE(file);
  expectPicture(*file->readVideo(0), 88, 0);
}

// A bitmap the uncompressed reader declines goes to the image service's reader.
TEST_F(ImageReaderTest, DeclinedBitmapFallsBackToTheImageService) {
  System::Singleton<Plugin::InputService> service;
  service->updateExtTypeList();
  // An 8-bit palettised picture: palette entry i is grey 60i.
  std::string palette;
  for (int i = 0; i < 4; ++i) palette += std::string(3, char(60 * i)) + '\0';
  std::string rows = std::string{0, 1, 2, 0} + std::string{3, 2, 1, 0};
  std::string info = RiffBuilder::bitmapInfo(kWidth, kHeight, 8, 0);
  info.replace(32, 4, RiffBuilder::u32(4));
  const std::string file = std::string("BM") + RiffBuilder::u32(54 + 16 + 8) + RiffBuilder::u32(0) +
                           RiffBuilder::u32(54 + 16) + info + palette + rows;
  PluginTest::writeFile(folder_ / "palette.bmp", file);
  const auto opened = service->openFile((folder_ / "palette.bmp").wstring(), Plugin::MediaKind::Video);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->reader->name, L"WIC image file reader");
  EXPECT_EQ(opened->format, 28);
  const auto image = opened->readVideo(0);
  ASSERT_EQ(image->format, 28);
  // Bottom row first in the file: the top row is palette 3, 2, 1.
  EXPECT_EQ(image->data()[0], 180);
  EXPECT_EQ(image->data()[4], 120);
  EXPECT_EQ(image->data()[image->pitch], 0);
}

// The still-image formats the README names open with the default extension lists, in the files
// another program writes: JPEG under ".jpeg", TIFF under ".tif" and ".tiff", run-length TGA.
TEST_F(ImageReaderTest, JpegTiffAndRunLengthTgaFilesOpenUnderTheirUsualExtensions) {
  if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  System::Singleton<Plugin::InputService> service;
  service->updateExtTypeList();
  struct Case {
    const char* name;
    const char* options;
    int tolerance;
  };
  for (const Case c : {Case{"picture.jpeg", "-q:v 2", 8}, Case{"picture.tif", "", 0}, Case{"picture.tiff", "", 0},
                       Case{"picture.tga", "-pix_fmt bgr24 -rle 1", 0}}) {
    const std::filesystem::path path = folder_ / c.name;
    ASSERT_TRUE(PluginTest::run("ffmpeg -v error -y -f lavfi -i color=c=0x204080:s=16x8,format=rgb24 -frames:v 1 " +
                                std::string(c.options) + " '" + path.string() + "'"))
        << c.name;
    const auto opened = service->openFile(path.wstring(), Plugin::MediaKind::Video);
    ASSERT_TRUE(opened) << c.name;
    EXPECT_EQ(opened->width, 16) << c.name;
    EXPECT_EQ(opened->height, 8) << c.name;
    const auto image = opened->readVideo(0);
    ASSERT_TRUE(image) << c.name;
    // Format 28 is R, G, B, A; format 88 (the uncompressed reader's) B, G, R and a spare byte.
    const uint8_t* p = image->data() + 3 * image->pitch + 4 * 5;
    const int rgb[3] = {0x20, 0x40, 0x80};
    for (int k = 0; k < 3; ++k) {
      const int got = image->format == 28 ? p[k] : p[2 - k];
      EXPECT_NEAR(got, rgb[k], c.tolerance) << c.name << " channel " << k;
    }
  }
}

// Whatever reader a file reaches, a picture with a side past the device's texture limit, or whose
// header declares more than the file holds, is refused when it is opened and when it is decoded.
TEST_F(ImageReaderTest, PicturesPastTheSideLimitOrDeclaringMoreThanTheFileAreRefusedBeforeDecoding) {
  System::Singleton<Plugin::InputService> service;
  service->updateExtTypeList();
  Media::ImageService images;
  const auto bitmap = [](int32_t width, int32_t height, uint16_t bits, uint32_t colours, const std::string& tail) {
    std::string info = RiffBuilder::bitmapInfo(width, height, bits, 0);
    info.replace(32, 4, RiffBuilder::u32(colours));
    const auto offset = static_cast<uint32_t>(54 + (bits <= 8 ? 4u << bits : 0u));
    const std::string start = "BM" + RiffBuilder::u32(0) + RiffBuilder::u32(0) + RiffBuilder::u32(offset) + info;
    std::string file = start + tail;
    file.replace(2, 4, RiffBuilder::u32(static_cast<uint32_t>(file.size())));
    return file;
  };
  // 96 bytes: a 1-bit picture 3 x 67,125,344 with its two colours.
  const std::string tall = bitmap(3, 67125344, 1, 0, std::string(8 + 34, '\0'));
  ASSERT_EQ(tall.size(), 96u);
  // 105 bytes: an 8-bit 1 x 1 picture declaring 0xFFFFFFFF colours.
  std::string colours = bitmap(1, 1, 8, 0xFFFFFFFFu, std::string(51, '\0'));
  colours.replace(10, 4, RiffBuilder::u32(101));
  ASSERT_EQ(colours.size(), 105u);
  // 24-bit rows of 1000 x 1000 pixels, ten bytes of them in the file.
  const std::string rows = bitmap(1000, 1000, 24, 0, std::string(10, '\0'));
  for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"tall.bmp", tall},
                                    {"colours.bmp", colours}, {"rows.bmp", rows}}) {
    PluginTest::writeFile(folder_ / name, bytes);
  }
  // PNG files of the program's own writer, one pixel taller than wide, at the limit and past it.
  for (const uint32_t width : {16384u, 16385u}) {
    const std::vector<uint8_t> pixels(size_t{width} * 4, 0x80);
    images.saveToFile((folder_ / ("wide" + std::to_string(width) + ".png")).wstring(), pixels.data(), width, 1,
                      width * 4, Media::ImageService::PixelFormat::BGRA32, Media::ImageService::ContainerFormat::Png);
  }
  struct Case {
    const char* name;
    bool opens;
  };
  for (const Case c : {Case{"tall.bmp", false}, Case{"colours.bmp", false}, Case{"rows.bmp", false},
                       Case{"wide16385.png", false}, Case{"wide16384.png", true}}) {
    const std::wstring path = (folder_ / c.name).wstring();
    // The reader's refusal is its error, raised when the file is opened.
    std::shared_ptr<InputFile> opened;
    try {
      opened = service->openFile(path, Plugin::MediaKind::Video);
    } catch (const System::Error& e) {
      EXPECT_FALSE(c.opens) << c.name << ": " << e.what();
    }
    EXPECT_EQ(opened != nullptr, c.opens) << c.name;
    if (c.opens) {
      ASSERT_TRUE(opened);
      EXPECT_EQ(opened->width, 16384) << c.name;
      const auto image = images.loadFromFile(path);
      ASSERT_TRUE(image) << c.name;
      EXPECT_EQ(image->width, 16384u) << c.name;
    } else {
      EXPECT_THROW(images.loadFromFile(path), System::Error) << c.name;
    }
  }
}

}  // namespace
