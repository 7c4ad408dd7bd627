/*
 * Tests loading and saving of image files through the image service, using real files in a scratch
 * folder. Input comes from hand-made fixtures or another encoder, and loaded images are compared
 * pixel by pixel as straight RGBA in format 28. Saved files are checked both by loading them again
 * and by reading header bytes directly, since a round trip alone would miss wrong metadata. The
 * failure tests check which call is reported in the exception text and what is left on disk
 * afterwards, and the last test loads bitmaps through a replaceable resource finder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphics/ImageBuffer.h"
#include "graphics/ImageService.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/platform/support/MediaTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using ImageFixtures::Picture;

// googletest builds a new object for each test, so every test has its own service and calls SetUp
// for its folder before it writes. The helpers cover the common round: write a file, load it,
// compare its pixels or its error text.
class ImageServiceTest : public testing::Test {
 protected:
  void SetUp() override { folder = TestSupport::makeScratchFolder("images"); }

  fs::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = folder / name;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // Yields an empty vector when the file cannot be opened, so a missing file shows up as a content
  // mismatch.
  static std::vector<uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The image's pixel (x, y) as R, G, B, A.
  static std::array<uint8_t, 4> pixel(const Media::ImageBuffer& image, uint32_t x, uint32_t y) {
    // Rows are pitch bytes apart, not width * 4: at width 5 the pixels take 20 bytes but the
    // default pitch is 32.
    const uint8_t* p = image.data() + y * image.pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // The size checks come first and return on a mismatch, so the loops never read outside the
  // image. With opaque set, alpha must be 255 whatever the picture says, for formats that store
  // none.
  void expectPicture(const Media::ImageBuffer& image, const Picture& picture, int tolerance, bool opaque) {
    ASSERT_EQ(image.format, 28);
    ASSERT_EQ(image.width, picture.width);
    ASSERT_EQ(image.height, int32_t(picture.height));
    for (uint32_t y = 0; y < picture.height; ++y) {
      for (uint32_t x = 0; x < picture.width; ++x) {
        const std::array<uint8_t, 4> got = pixel(image, x, y);
        for (int c = 0; c < 4; ++c) {
          const int expected = (c == 3 && opaque) ? 255 : picture.rgba[(y * picture.width + x) * 4 + size_t(c)];
          EXPECT_LE(std::abs(got[size_t(c)] - expected), tolerance) << x << "," << y << " channel " << c;
        }
      }
    }
  }
  // The message must begin with callText followed by "() failed" and must name the place; system
  // is an optional piece of the operating system's or service's own error text. Exceptions that
  // are not std::runtime_error pass through and fail the test by themselves.
  static void expectFailure(const std::function<void()>& call, const std::string& callText, const std::string& place,
                            const std::string& system = {}) {
    try {
      call();
      ADD_FAILURE() << "no failure: " << callText;
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind(callText + "() failed", 0), 0u) << text;
      EXPECT_NE(text.find("[Place]\n" + place + "()"), std::string::npos) << text;
      if (!system.empty()) {
        EXPECT_NE(text.find(system), std::string::npos) << text;
      }
    }
  }

  Media::ImageService service;
  fs::path folder;
};

TEST_F(ImageServiceTest, LoadsEveryFixtureFormatAsStraightRgba) {
  const Picture opaque = ImageFixtures::makePicture(5, 3, 255);
  const Picture translucent = ImageFixtures::makePicture(4, 3, 128);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // A reference to one of the two pictures above, which therefore have to outlive the table.
    const Picture& picture;
    int tolerance;
    bool opaque;
  };
  const Case cases[] = {
      {"rgb.png", ImageFixtures::png8(opaque, false), opaque, 0, true},
      {"rgba.png", ImageFixtures::png8(translucent, true), translucent, 0, false},
      {"picture.bmp", ImageFixtures::bmp24(opaque), opaque, 0, true},
      // The TIFF loader premultiplies alpha on the way; undoing it loses at most a step or two.
      {"rgba.tif", ImageFixtures::tiff({translucent}), translucent, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = write(c.name, c.bytes);
    int32_t format = 0, height = 0;
    uint32_t width = 0;
    // canLoadFile must announce the same format and size that loadFromFile then delivers.
    EXPECT_TRUE(service.canLoadFile(path.wstring(), format, width, height));
    EXPECT_EQ(format, 28);
    EXPECT_EQ(width, c.picture.width);
    EXPECT_EQ(height, int32_t(c.picture.height));
    const std::shared_ptr<Media::ImageBuffer> image = service.loadFromFile(path.wstring());
    EXPECT_EQ(image->pitch, Media::ImageBuffer::getDefaultPitchSize(28, c.picture.width));
    expectPicture(*image, c.picture, c.tolerance, c.opaque);
  }
}

TEST_F(ImageServiceTest, SixteenBitPngSamplesAreRoundedToEightBits) {
  // 0x01FF and 0xFE01 are where cutting off the low byte and rounding differ.
  const std::vector<uint16_t> samples = {0x01FF, 0xFE01, 0x1234, 0xFFFF, 0x8080, 0x0000, 0x7FFF, 0x4000};
  const fs::path path = write("deep.png", ImageFixtures::png16(2, 1, samples));
  const std::shared_ptr<Media::ImageBuffer> image = service.loadFromFile(path.wstring());
  ASSERT_EQ(image->width, 2u);
  for (size_t i = 0; i < samples.size(); ++i) {
    // 255 / 65535 is 1 / 257, so 0x01FF = 511 gives 1.99 and rounds to 2, where the high byte
    // alone would be 1. 0xFE01 = 65025 gives 253.01 and rounds to 253, where the high byte would
    // be 254.
    EXPECT_EQ(image->data()[i], std::lround(samples[i] * 255.0 / 65535)) << i;
  }
  int32_t format = 0, height = 0;
  uint32_t width = 0;
  EXPECT_TRUE(service.canLoadFile(path.wstring(), format, width, height));
  EXPECT_EQ(width, 2u);
}

TEST_F(ImageServiceTest, MultiFrameFilesLoadTheirFirstFrame) {
  const std::vector<std::array<uint8_t, 3>> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const std::vector<uint8_t> first = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1};
  // The second frame is plain white, so picking or blending in the wrong frame changes most
  // pixels.
  const std::vector<uint8_t> second(12, 3);
  const fs::path gif = write("moving.gif", ImageFixtures::gif(4, 3, palette, {first, second}));
  const std::shared_ptr<Media::ImageBuffer> frame = service.loadFromFile(gif.wstring());
  ASSERT_EQ(frame->width, 4u);
  ASSERT_EQ(frame->height, 3);
  for (uint32_t i = 0; i < 12; ++i) {
    const std::array<uint8_t, 4> got = pixel(*frame, i % 4, i / 4);
    // The indices run row by row: i = 5 is pixel (1, 1), whose index 2 means blue.
    const std::array<uint8_t, 3>& colour = palette[first[i]];
    EXPECT_EQ((std::array<uint8_t, 4>{colour[0], colour[1], colour[2], 255}), got) << i;
  }

  const Picture page1 = ImageFixtures::makePicture(3, 2, 255);
  // The second page has another size, so loading it by mistake fails at the width check.
  const Picture page2 = ImageFixtures::makePicture(6, 5, 255);
  const fs::path tiff = write("pages.tif", ImageFixtures::tiff({page1, page2}));
  expectPicture(*service.loadFromFile(tiff.wstring()), page1, 0, true);
}

TEST_F(ImageServiceTest, JpegFromAnotherEncoderLoads) {
  const std::vector<uint8_t> jpeg = MediaTest::encodeMjpegFrame(16, 16, 200, 40);
  ASSERT_FALSE(jpeg.empty());
  const fs::path path = write("grey.jpg", jpeg);
  const std::shared_ptr<Media::ImageBuffer> image = service.loadFromFile(path.wstring());
  ASSERT_EQ(image->width, 16u);
  // One row near the top and one near the bottom, away from the brightness edge in the middle,
  // where lossy coding could blur the two levels.
  for (uint32_t y : {1u, 14u}) {
    const std::array<uint8_t, 4> p = pixel(*image, 8, y);
    const int level = y < 8 ? 200 : 40;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[size_t(c)], level, 4) << y;
    EXPECT_EQ(p[3], 255);
  }
}

TEST_F(ImageServiceTest, FilesNoDecoderReadsFailAtTheDecoder) {
  // The name claims a PNG but the content is text, so the extension alone must not get a file past
  // the decoder.
  const fs::path text = write("notes.png", {'h', 'e', 'l', 'l', 'o'});
  const fs::path empty = write("empty.jpg", {});
  const std::wstring missing = (folder / "missing.png").wstring();
  int32_t format = 0, height = 0;
  uint32_t width = 0;
  for (const fs::path& path : {text, empty}) {
    expectFailure([&] { service.canLoadFile(path.wstring(), format, width, height); },
                  "factory->CreateDecoderFromFilename", "Media::ImageService::canLoadFile");
    expectFailure([&] { service.loadFromFile(path.wstring()); }, "factory->CreateDecoderFromFilename",
                  "Media::ImageService::loadFromFile");
  }
  // Only a missing file carries the system's error text; the files above exist and fail on their
  // content.
  expectFailure([&] { service.loadFromFile(missing); }, "factory->CreateDecoderFromFilename",
                "Media::ImageService::loadFromFile", "No such file or directory");
  expectFailure([&] { service.canLoadFile(missing, format, width, height); }, "factory->CreateDecoderFromFilename",
                "Media::ImageService::canLoadFile", "No such file or directory");
  // A PNG cut short fails while its pixels are read.
  std::vector<uint8_t> cut = ImageFixtures::png8(ImageFixtures::makePicture(8, 8, 255), false);
  // The file is 268 bytes long, so 134 remain: the signature and IHDR are whole and the pixel data
  // breaks off. The decoder can therefore be created, and the error comes one step later, at
  // GetFrame.
  cut.resize(cut.size() / 2);
  expectFailure([&] { service.loadFromFile(write("cut.png", cut).wstring()); }, "decoder->GetFrame",
                "Media::ImageService::loadFromFile");
}

// 72 dpi: the PNG's pHYs chunk in pixels per metre, the JPEG's JFIF density in dots per inch.
uint32_t pngPixelsPerMetre(const std::vector<uint8_t>& png) {
  for (size_t i = 8; i + 12 <= png.size();) {
    const uint32_t length = uint32_t(png[i] << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3]);
    if (std::memcmp(&png[i + 4], "pHYs", 4) == 0) {
      return uint32_t(png[i + 8] << 24 | png[i + 9] << 16 | png[i + 10] << 8 | png[i + 11]);
    }
    // Length, type and checksum take 12 bytes besides the data: an IHDR at 8 with length 13 leads
    // to the next chunk at 33.
    i += 12 + length;
  }
  return 0;
}

TEST_F(ImageServiceTest, SavedFilesReadBackAt72Dpi) {
  const Picture picture = ImageFixtures::makePicture(6, 4, 255);
  std::vector<uint8_t> bgrx(picture.rgba.size());
  // Reorders the picture from R, G, B, A to B, G, R plus a filler byte. The filler is neither 0
  // nor 255, so using it as alpha would be noticed.
  for (size_t i = 0; i < bgrx.size(); i += 4) {
    bgrx[i] = picture.rgba[i + 2];
    bgrx[i + 1] = picture.rgba[i + 1];
    bgrx[i + 2] = picture.rgba[i];
    bgrx[i + 3] = 7;  // carries nothing
  }
  const fs::path png = folder / "saved.png";
  service.saveToFile(png.wstring(), bgrx.data(), 6, 4, 24, Media::ImageService::PixelFormat::BGR32,
                     Media::ImageService::ContainerFormat::Png);
  expectPicture(*service.loadFromFile(png.wstring()), picture, 0, true);
  const std::vector<uint8_t> pngBytes = read(png);
  // Byte 25 is the colour type: 8 bytes of signature, 8 of chunk length and type, 4 each for width
  // and height, and 1 for the bit depth come before it.
  EXPECT_EQ(pngBytes[25], 2) << "24-bit RGB";
  // 72 dots per inch are 72 / 0.0254 = 2834.6 pixels per metre, rounded to 2835.
  EXPECT_EQ(pngPixelsPerMetre(pngBytes), 2835u);

  // A single flat grey survives even strong JPEG compression, so one small tolerance serves both
  // qualities.
  Picture flat = {16, 16, {}};
  for (int i = 0; i < 16 * 16; ++i) flat.rgba.insert(flat.rgba.end(), {90, 90, 90, 255});
  auto frame = Media::ImageBuffer::create(88, 16, 16, 0);
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) std::memset(frame->data() + y * frame->pitch + x * 4, 90, 4);
  }
  System::Singleton<Media::ImageService> holder;
  for (int quality : {95, 20}) {
    const fs::path jpeg = folder / ("saved" + std::to_string(quality) + ".jpg");
    frame->saveJpegFile(jpeg.wstring(), quality);
    expectPicture(*service.loadFromFile(jpeg.wstring()), flat, 3, true);
    const std::vector<uint8_t> bytes = read(jpeg);
    ASSERT_GT(bytes.size(), 18u);
    // The two-byte start marker, the segment marker and the segment length come before the name.
    // After the name and a two-byte version follow the unit at 13 and the two big-endian densities
    // at 14 and 16.
    EXPECT_EQ(std::memcmp(&bytes[6], "JFIF", 4), 0);
    EXPECT_EQ(bytes[13], 1) << "dots per inch";
    EXPECT_EQ(bytes[14] << 8 | bytes[15], 72);
    EXPECT_EQ(bytes[16] << 8 | bytes[17], 72);
  }
  // Shows that the quality reaches the encoder: the pixels of both files pass the same check, so
  // only the size tells them apart.
  EXPECT_GT(fs::file_size(folder / "saved95.jpg"), fs::file_size(folder / "saved20.jpg"));
}

TEST_F(ImageServiceTest, PremultipliedPixelsAreStoredStraightWithAlpha) {
  // Premultiplied (B, G, R, A) = (25, 50, 100, 128): straight (199, 100, 50) at alpha 128.
  std::vector<uint8_t> pbgra;
  // Dividing by alpha restores the colour: 100 * 255 / 128 = 199.2 gives 199, 50 gives 99.6 and so
  // 100, and 25 gives 49.8 and so 50.
  for (int i = 0; i < 4; ++i) pbgra.insert(pbgra.end(), {25, 50, 100, 128});
  pbgra.insert(pbgra.end(), {0, 0, 0, 0, 9, 9, 9, 0});  // transparent pixels keep no colour
  const fs::path png = folder / "alpha.png";
  service.saveToFile(png.wstring(), pbgra.data(), 3, 2, 12, Media::ImageService::PixelFormat::PBGRA32,
                     Media::ImageService::ContainerFormat::Png);
  const std::shared_ptr<Media::ImageBuffer> image = service.loadFromFile(png.wstring());
  EXPECT_EQ(pixel(*image, 0, 0), (std::array<uint8_t, 4>{199, 100, 50, 128}));
  // This is the sixth pixel, given as (9, 9, 9, 0): with alpha 0 there is nothing to divide by,
  // and the colour becomes 0.
  EXPECT_EQ(pixel(*image, 2, 1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(read(png)[25], 6) << "RGBA";
}

TEST_F(ImageServiceTest, FailedWritesLeaveExistingFilesAndNoTemporaries) {
  const Picture picture = ImageFixtures::makePicture(4, 4, 255);
  const auto save = [&](const fs::path& path) {
    service.saveToFile(path.wstring(), picture.rgba.data(), 4, 4, 16, Media::ImageService::PixelFormat::RGBA32,
                       Media::ImageService::ContainerFormat::Png);
  };
  expectFailure([&] { save(folder / "no-such-folder" / "a.png"); }, "stream->InitializeFromFilename",
                "Media::ImageService::saveToFile", "No such file or directory");
  // Saving must not create the parent folder on its own.
  EXPECT_FALSE(fs::exists(folder / "no-such-folder"));

  // The target is a folder: the finished file cannot take its place.
  fs::create_directory(folder / "taken.png");
  // Here all the pixels are written without trouble and only the last step fails, so the error is
  // reported from Commit.
  expectFailure([&] { save(folder / "taken.png"); }, "encoder->Commit", "Media::ImageService::saveToFile");
  EXPECT_TRUE(fs::is_directory(folder / "taken.png"));

  // Writing stops half-way (a file size limit): the previous file stays whole.
  const std::vector<uint8_t> previous(1000, 'x');
  // This file already holds 1000 bytes, so the comparison below would show both a truncated and a
  // partly overwritten file.
  const fs::path kept = write("kept.png", previous);
  const Picture large = ImageFixtures::makePicture(256, 256, 255);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered. The hard limit stays as it was, because a process without
  // privileges could not raise it again.
  const rlimit small{512, old.rlim_max};
  // Exceeding the limit raises SIGXFSZ, which by default ends the process. When it is ignored the
  // write fails with "File too large" instead, so this has to come before the limit is set.
  auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  expectFailure(
      [&] {
        service.saveToFile(kept.wstring(), large.rgba.data(), 256, 256, 1024, Media::ImageService::PixelFormat::RGBA32,
                           Media::ImageService::ContainerFormat::Png);
      },
      "frame->WriteSource", "Media::ImageService::saveToFile", "File too large");
  // The limit applies to the whole process, so it is lifted before anything else writes, and the
  // signal handler is put back only after that.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(read(kept), previous);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted first. A temporary file left by any of
  // the three failed saves would appear as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kept.png", "taken.png"}));
}

TEST_F(ImageServiceTest, ResourcesBecomePremultipliedBitmaps) {
  const Picture picture = ImageFixtures::makePicture(3, 2, 128);
  const std::vector<uint8_t> png = ImageFixtures::png8(picture, true);
  // The finder hands out pointers into png and captures it by reference, so it may stay installed
  // only while png is alive. Returning false means the resource does not exist.
  Media::ImageService::setResourceFinder([&](const std::wstring& name, const void*& data, size_t& size) {
    // A numeric id reaches the finder as text, so 140 arrives as "#140".
    if (name != L"#140") return false;
    data = png.data();
    size = png.size();
    return true;
  });
  const std::shared_ptr<Platform::Draw::Bitmap> bitmap = service.loadFromResource(140);
  ASSERT_EQ(bitmap->width(), 3);
  ASSERT_EQ(bitmap->height(), 2);
  const uint8_t* p = bitmap->surface().data();
  const uint8_t* straight = picture.rgba.data();
  // The first pixel is (10, 20, 30) at alpha 128: blue gives (30 * 128 + 127) / 255 = 15 and red
  // gives (10 * 128 + 127) / 255 = 5.
  EXPECT_EQ(p[0], (straight[2] * 128 + 127) / 255);  // blue first, premultiplied
  EXPECT_EQ(p[2], (straight[0] * 128 + 127) / 255);
  EXPECT_EQ(p[3], 128);
  expectFailure([&] { service.loadFromResource(141); }, "FindResource", "Media::ImageService::loadFromResource",
                "The specified resource name cannot be found in the image file.");
  // Takes the finder out before png goes out of scope. Without one, even id 140 fails in the same
  // way as an unknown id.
  Media::ImageService::setResourceFinder(nullptr);
  expectFailure([&] { service.loadFromResource(140); }, "FindResource", "Media::ImageService::loadFromResource");
}

}  // namespace
