#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "plugin/AviFileReader.h"
#include "tests/plugin/AviBuilder.h"
#include "tests/plugin/ReaderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using Plugin::InputFile;
using PluginTest::AviLayout;
using TestSupport::RiffBuilder;

class AviReaderTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = TestSupport::makeScratchFolder("avi-reader"); }

  std::shared_ptr<InputFile> open(const std::string& bytes, const char* name = "t.avi") {
    PluginTest::writeFile(folder_ / name, bytes);
    return reader_.open((folder_ / name).wstring(), 0);
  }

  // The frame's first pixel (B, G, R, X) and whether the whole picture holds that one value.
  static uint8_t frameValue(InputFile& file, int32_t n) {
    const auto image = file.readVideo(n);
    EXPECT_EQ(image->format, 88);
    const uint8_t value = image->data()[0];
    for (int32_t y = 0; y < image->height; ++y) {
      for (uint32_t x = 0; x < image->width; ++x) {
        const uint8_t* p = image->data() + y * image->pitch + 4 * x;
        EXPECT_EQ(p[0], value);
        EXPECT_EQ(p[1], value);
        EXPECT_EQ(p[2], value);
        EXPECT_EQ(p[3], 0);
      }
    }
    return value;
  }

  std::filesystem::path folder_;
  Plugin::AviFileReader reader_;
};

TEST_F(AviReaderTest, IndexLayoutsReadTheSameFrames) {
  struct Case {
    const char* name;
    AviLayout::Index index;
  };
  for (const Case& c : {Case{"relative", AviLayout::Index::Relative}, Case{"absolute", AviLayout::Index::Absolute},
                        Case{"movi scan", AviLayout::Index::None}}) {
    SCOPED_TRACE(c.name);
    AviLayout layout;
    layout.index = c.index;
    const auto file = open(PluginTest::makeAvi(layout));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->flags, InputFile::HasVideo);
    EXPECT_EQ(file->frameCount, 3);
    EXPECT_EQ(file->width, PluginTest::kAviWidth);
    EXPECT_EQ(file->height, PluginTest::kAviHeight);
    // Clamped at both ends, in any order.
    for (const auto& [n, value] : std::vector<std::pair<int32_t, uint8_t>>{{2, 3}, {0, 1}, {-5, 1}, {1, 2}, {99, 3}}) {
      EXPECT_EQ(frameValue(*file, n), value) << n;
    }
  }
}

// An uncompressed stream's empty chunk (a dropped frame) shows the nearest earlier picture; a chunk
// shorter than the picture is read as far as it goes and the rest is black.
TEST_F(AviReaderTest, EmptyAndShortChunksOfAnUncompressedStream) {
  AviLayout layout;
  layout.frames = 5;
  layout.frameSizes = {0, PluginTest::kAviFrameBytes, 0, 0, 10};
  const auto file = open(PluginTest::makeAvi(layout));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->frameCount, 5);
  // Frame 0 has nothing before it: black.
  EXPECT_EQ(frameValue(*file, 0), 0);
  for (const int32_t n : {3, 1, 2}) EXPECT_EQ(frameValue(*file, n), 2) << n;
  // Rows are stored bottom first: the 10 bytes fill the bottom row's first pixels (3 and a third).
  const auto image = file->readVideo(4);
  const uint8_t* bottom = image->data() + (PluginTest::kAviHeight - 1) * image->pitch;
  const uint8_t expected[16] = {5, 5, 5, 0, 5, 5, 5, 0, 5, 5, 5, 0, 5, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bottom, expected, sizeof(expected)), 0);
  for (int32_t x = 0; x < 4 * PluginTest::kAviWidth; ++x) EXPECT_EQ(image->data()[x], 0) << x;
}

TEST_F(AviReaderTest, FramesInAListWithoutIdx1AreNotFound) {
  AviLayout layout;
  layout.index = AviLayout::Index::None;
  layout.framesInList = true;
  EXPECT_FALSE(open(PluginTest::makeAvi(layout)));
}

TEST_F(AviReaderTest, HeaderLongerThanTheIndex) {
  AviLayout layout;
  layout.frames = 990;
  layout.headerFrames = 1000;
  TestSupport::LogCapture log;
  const auto file = open(PluginTest::makeAvi(layout));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->frameCount, 990);
  const auto lines = log.texts("INFO", "Plugin::AviFileInput::FileParse::open");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "invalid video frame num info."), lines.end());
  EXPECT_EQ(frameValue(*file, 2000), uint8_t(990));
}

TEST_F(AviReaderTest, TheLastOfTwoAudioStreamsIsHeard) {
  AviLayout layout;
  layout.audioStreams = {'\x11', '\x22'};
  const auto file = open(PluginTest::makeAvi(layout));
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->flags & InputFile::HasAudio);
  EXPECT_EQ(file->sampleRate, 8000u);
  EXPECT_EQ(file->sampleCount, 8000);
  const auto block = file->readAudio(0);
  ASSERT_EQ(block->samples, 8000u);
  const float expected = static_cast<float>(int16_t(0x2222)) / 32768.0f;
  EXPECT_FLOAT_EQ(block->getChannel(0)[0], expected);
  EXPECT_FLOAT_EQ(block->getChannel(0)[7999], expected);
  // Past the end: silence.
  EXPECT_FLOAT_EQ(file->readAudio(1)->getChannel(0)[0], 0.0f);
}

// The sound's length counts in units of scale / rate seconds; only a rate of exactly scale x the
// sample rate counts samples. That product is taken whole: one past 32 bits never matches a rate
// it would wrap onto.
TEST_F(AviReaderTest, TheSoundsLengthFollowsItsHeadersUnitsWhereScaleTimesRatePasses32Bits) {
  struct Case {
    const char* name;
    uint32_t scale;
    uint32_t rate;
    int64_t samples;
  };
  // 1073741 x 8000 is 8589928000, 2^32 + 4294960704: the header's 8000 units last 2.0000015 s.
  for (const Case& c : {Case{"samples", 2, 16000, 8000}, Case{"past 32 bits", 1073741, 4294960704u, 16000}}) {
    SCOPED_TRACE(c.name);
    AviLayout layout;
    layout.audioStreams = {'\x11'};
    std::string avi = PluginTest::makeAvi(layout);
    const std::string header = RiffBuilder::streamHeader("auds", 0, c.scale, c.rate, 8000, 2);
    avi.replace(avi.find("auds"), header.size(), header);
    const auto file = open(avi);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->flags & InputFile::HasAudio);
    EXPECT_EQ(file->sampleCount, c.samples);
  }
}

TEST_F(AviReaderTest, StreamsTenAndUpHaveTwoDigitCodes) {
  AviLayout layout;
  layout.leadingStreams = 11;
  layout.audioStreams = {'\x33'};
  const auto file = open(PluginTest::makeAvi(layout));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->flags, InputFile::HasVideo | InputFile::HasAudio);
  EXPECT_EQ(frameValue(*file, 1), 2);
  EXPECT_FLOAT_EQ(file->readAudio(0)->getChannel(0)[100], static_cast<float>(int16_t(0x3333)) / 32768.0f);
}

TEST_F(AviReaderTest, OpenDmlPartsThroughStandardIndexes) {
  const PluginTest::OpenDmlFile dml = PluginTest::makeOpenDml(0);
  const auto file = open(dml.head + dml.avix);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->frameCount, 4);
  for (int32_t n : {3, 0, 2, 1}) EXPECT_EQ(frameValue(*file, n), n + 1);
}

TEST_F(AviReaderTest, AvixPartBeyondFourGigabytes) {
  const uint64_t at = (uint64_t{9} << 29);  // 4.5 GiB
  const PluginTest::OpenDmlFile dml = PluginTest::makeOpenDml(at);
  const auto path = folder_ / "sparse.avi";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(dml.head.data(), static_cast<std::streamsize>(dml.head.size()));
    out.seekp(static_cast<std::streamoff>(at));
    out.write(dml.avix.data(), static_cast<std::streamsize>(dml.avix.size()));
  }
  const auto file = reader_.open(path.wstring(), 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->frameCount, 4);
  EXPECT_EQ(frameValue(*file, 3), 4);
  EXPECT_EQ(frameValue(*file, 2), 3);
  std::filesystem::remove(path);
}

// A super index naming one standard index a thousand times gets no more entries than the file could
// hold, instead of ten million.
TEST_F(AviReaderTest, RepeatedStandardIndexIsNotMultiplied) {
  constexpr uint32_t kRepeats = 1000;
  constexpr uint32_t kEntries = 10000;
  RiffBuilder riff;
  riff.begin("RIFF", "AVI ");
  riff.begin("LIST", "hdrl");
  riff.chunk("avih", std::string(56, '\0'));
  riff.begin("LIST", "strl");
  riff.chunk("strh", RiffBuilder::streamHeader("vids", 0, 1, 30, kEntries, 0));
  riff.chunk("strf", RiffBuilder::bitmapInfo(PluginTest::kAviWidth, PluginTest::kAviHeight, 24, 0));
  const size_t indx = riff.chunk("indx", RiffBuilder::u16(4) + std::string(2, '\0') + RiffBuilder::u32(kRepeats) +
                                             "00db" + std::string(12, '\0') + std::string(16 * kRepeats, '\0'));
  riff.end();
  riff.begin("LIST", "odml");
  riff.chunk("dmlh", RiffBuilder::u32(kEntries));
  riff.end();
  riff.end();
  riff.begin("LIST", "movi");
  const auto frame = static_cast<uint32_t>(riff.chunk("00db", std::string(PluginTest::kAviFrameBytes, '\5')));
  const size_t ix = riff.size();
  riff.chunk("ix00", PluginTest::standardIndex(
                         0, std::vector<std::pair<uint32_t, uint32_t>>(kEntries, {frame, PluginTest::kAviFrameBytes})));
  riff.end();
  riff.end();
  const std::string entry = RiffBuilder::u64(ix) + RiffBuilder::u32(8 + 24 + 8 * kEntries) + RiffBuilder::u32(kEntries);
  for (uint32_t i = 0; i < kRepeats; ++i) riff.bytes().replace(indx + 24 + 16 * i, 16, entry);

  const auto file = open(riff.bytes());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->frameCount, int32_t{kEntries});
  const auto& index = dynamic_cast<Plugin::AviFileInput&>(*file).videoIndex;
  EXPECT_GE(index.size(), kEntries);
  EXPECT_LE(index.size(), riff.size() / 8);
  EXPECT_EQ(frameValue(*file, kEntries - 1), 5);
}

// Headers made to mislead: each is declined or read within what the file holds.
TEST_F(AviReaderTest, CraftedHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t frames;  // 0: not opened
  };
  std::vector<Case> cases;
  auto withVideoHeader = [](const std::string& strh, const std::string& strf) {
    std::string avi = PluginTest::makeAvi({});
    const size_t at = avi.find("vids");
    avi.replace(at, strh.size(), strh);
    avi.replace(avi.find("strf") + 8, strf.size(), strf);
    return avi;
  };
  cases.push_back({"zero rate", withVideoHeader(RiffBuilder::streamHeader("vids", 0, 1, 0, 3, 0), ""), 0});
  cases.push_back({"zero scale", withVideoHeader(RiffBuilder::streamHeader("vids", 0, 0, 30, 3, 0), ""), 0});
  cases.push_back({"huge width", withVideoHeader("vids", RiffBuilder::bitmapInfo(16385, 2, 24, 0)), 0});
  cases.push_back({"zero height", withVideoHeader("vids", RiffBuilder::bitmapInfo(4, 0, 24, 0)), 0});
  // A picture larger than the file itself cannot be an uncompressed stream of it.
  cases.push_back({"large picture", withVideoHeader("vids", RiffBuilder::bitmapInfo(16384, 16384, 24, 0)), 0});
  cases.push_back({"8-bit video", withVideoHeader("vids", RiffBuilder::bitmapInfo(4, 2, 8, 0)), 0});
  {
    std::string avi = PluginTest::makeAvi({});
    // Index entries pointing past the end of the file are dropped: one frame is left.
    const size_t idx1 = avi.find("idx1") + 8;
    avi.replace(idx1 + 8, 4, RiffBuilder::u32(0x7FFFFFF0));
    avi.replace(idx1 + 16 + 12, 4, RiffBuilder::u32(0x7FFFFFF0));
    cases.push_back({"entries past the end", avi, 1});
  }
  {
    PluginTest::OpenDmlFile dml = PluginTest::makeOpenDml(0);
    // A super index claiming more entries than its chunk holds is ignored: the frames of the first
    // part are found by scanning its "movi" list.
    dml.head.replace(dml.head.find("indx") + 12, 4, RiffBuilder::u32(1000000));
    cases.push_back({"super index too long", dml.head + dml.avix, 2});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = open(c.bytes);
    EXPECT_EQ(file ? file->frameCount : 0, c.frames);
    if (file) {
      for (int32_t n : {0, 1, 2, 3}) EXPECT_TRUE(file->readVideo(n));
    }
  }
}

}  // namespace
