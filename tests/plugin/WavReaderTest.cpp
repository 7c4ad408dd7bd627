/*
 * Builds small WAV files in memory, writes them to a scratch folder and reads them back through
 * Plugin::WaveFileReader. Sample values follow from their position, so a block read from the wrong
 * offset shows up as a wrong number. Audio is read in blocks of one second: readAudio(b) starts at
 * sample b x rate and is filled with zeros past the end of the data. The other tests vary header
 * fields to find which formats open, how contradictory fields are handled and what happens when
 * sizes are wrong.
 */
#include <gtest/gtest.h>

#include "graphics/AudioBuffer.h"
#include "plugin/WaveFileReader.h"
#include "tests/plugin/ReaderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RiffBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using Plugin::InputFile;
using TestSupport::RiffBuilder;

// KSDATAFORMAT_SUBTYPE_PCM / _IEEE_FLOAT after the 22 extension bytes' first six.
std::string extensible(uint16_t channels, uint32_t rate, uint16_t bits, uint8_t subFormat) {
  // Bytes per frame: 2 channels of 24 bits give 6. The 22 extension bytes are 2 for the valid
  // bits, 4 for the channel mask and 16 for the sub-format, whose first byte is the parameter.
  const uint32_t align = channels * bits / 8u;
  return RiffBuilder::u16(0xFFFE) + RiffBuilder::u16(channels) + RiffBuilder::u32(rate) +
         RiffBuilder::u32(align * rate) + RiffBuilder::u16(align) + RiffBuilder::u16(bits) + RiffBuilder::u16(22) +
         RiffBuilder::u16(bits) + RiffBuilder::u32(3) + std::string(1, char(subFormat)) +
         std::string("\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 15);
}

// Sample i of every channel is the 16-bit value i (wrapping).
std::string countingSamples(uint32_t samples, uint16_t channels) {
  std::string data;
  data.reserve(size_t{samples} * channels * 2);
  for (uint32_t i = 0; i < samples; ++i) {
    // The mask keeps values within 0 to 32767, so sample 32768 is 0 again and none reads as
    // negative.
    for (uint16_t c = 0; c < channels; ++c) data += RiffBuilder::u16(i & 0x7FFF);
  }
  return data;
}

std::string wav(const std::string& fmt, const std::string& data, uint32_t declaredData = 0) {
  RiffBuilder riff;
  riff.begin("RIFF", "WAVE");
  riff.chunk("fmt ", fmt);
  const size_t at = riff.chunk("data", data);
  // A chunk's size field is the four bytes before its content, so this overwrites the size just
  // written and leaves the data alone. 0 keeps the true size.
  if (declaredData) riff.patch32(at - 4, declaredData);
  riff.end();
  return riff.bytes();
}

class WavReaderTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = TestSupport::makeScratchFolder("wav-reader"); }

  std::shared_ptr<InputFile> open(const std::string& bytes) {
    // Every call overwrites the same t.wav, so finish reading one file before opening the next.
    PluginTest::writeFile(folder_ / "t.wav", bytes);
    return reader_.open((folder_ / "t.wav").wstring(), 0);
  }

  std::filesystem::path folder_;
  Plugin::WaveFileReader reader_;
};

TEST_F(WavReaderTest, TenAndAHalfSecondsOfStereo) {
  const auto file = open(wav(RiffBuilder::waveFormat(1, 2, 44100, 16), countingSamples(463050, 2)));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->sampleCount, 463050);
  // 463050 samples are 10.5 x 44100, so block 10 begins at sample 441000 and holds 22050 real
  // ones. Index 22049 is the last of them, with value 463049 & 0x7FFF = 4297, and index 22050 is
  // the first zero.
  const auto block10 = file->readAudio(10);
  ASSERT_EQ(block10->samples, 44100u);
  const float scale = 1.0f / 32768.0f;
  EXPECT_FLOAT_EQ(block10->getChannel(1)[0], float(441000 & 0x7FFF) * scale);
  EXPECT_FLOAT_EQ(block10->getChannel(0)[22049], float((441000 + 22049) & 0x7FFF) * scale);
  EXPECT_FLOAT_EQ(block10->getChannel(0)[22050], 0.0f);
  // A block wholly past the end still comes back full-length and silent, not null.
  const auto block11 = file->readAudio(11);
  for (uint32_t i = 0; i < block11->samples; i += 997) EXPECT_FLOAT_EQ(block11->getChannel(0)[i], 0.0f);
}

// Blocks start a second's worth of bytes apart. Where nBlockAlign or nAvgBytesPerSec disagree with
// the channels and bits, the samples are read as the frames those describe, with a WARN line.
TEST_F(WavReaderTest, BlocksArePlacedBySecondsOfFramesWhateverTheAlignmentFieldsSay) {
  struct Case {
    uint16_t blockAlign;
    uint32_t avgBytesPerSec;
    bool warned;
  };
  for (const Case c :
       {Case{4, 32000, false}, Case{0, 0, false}, Case{1, 32000, true}, Case{4, 1000, true}, Case{1, 8000, true}}) {
    std::string fmt = RiffBuilder::waveFormat(1, 2, 8000, 16);
    // In the fmt data the byte rate is at offset 8, after the tag, channels and rate, and the
    // block alignment is at offset 12.
    fmt.replace(8, 4, RiffBuilder::u32(c.avgBytesPerSec));
    fmt.replace(12, 2, RiffBuilder::u16(c.blockAlign));
    TestSupport::LogCapture log;
    const auto file = open(wav(fmt, countingSamples(20000, 2)));
    ASSERT_TRUE(file) << c.blockAlign << " " << c.avgBytesPerSec;
    EXPECT_EQ(file->sampleCount, 20000) << c.blockAlign << " " << c.avgBytesPerSec;
    const float scale = 1.0f / 32768.0f;
    for (int32_t b : {0, 1, 2}) {
      const auto block = file->readAudio(b);
      ASSERT_EQ(block->samples, 8000u);
      // 20000 samples leave 4000 for block 2, so 3999 is the last index with real data in all
      // three blocks.
      for (uint32_t i : {0u, 1u, 3999u}) {
        EXPECT_FLOAT_EQ(block->getChannel(0)[i], float((b * 8000 + i) & 0x7FFF) * scale)
            << c.blockAlign << " " << c.avgBytesPerSec << " block " << b << " sample " << i;
        EXPECT_FLOAT_EQ(block->getChannel(1)[i], float((b * 8000 + i) & 0x7FFF) * scale);
      }
    }
    EXPECT_EQ(log.texts("WARN", "Plugin::WaveFileReader::WavFileInput::FileParse::open").size(), c.warned ? 1u : 0u)
        << c.blockAlign << " " << c.avgBytesPerSec;
  }
}

TEST_F(WavReaderTest, FormatsThatOpenAndThatDoNot) {
  std::string noAverage = RiffBuilder::waveFormat(1, 1, 8000, 16);
  noAverage.replace(8, 4, RiffBuilder::u32(0));
  struct Case {
    const char* name;
    std::string fmt;
    bool opens;
    uint32_t tag;
    uint32_t bits;
  };
  const Case cases[] = {
      {"16-bit", RiffBuilder::waveFormat(1, 1, 8000, 16), true, 1, 16},
      {"extensible PCM", extensible(2, 8000, 24, 1), true, 1, 24},
      {"extensible float", extensible(1, 8000, 32, 3), true, 3, 32},
      {"extensible other", extensible(1, 8000, 16, 9), false, 0, 0},
      {"no byte rate", noAverage, true, 1, 16},
      {"8-bit", RiffBuilder::waveFormat(1, 1, 8000, 8), false, 0, 0},
      {"6 channels", RiffBuilder::waveFormat(1, 6, 8000, 16), false, 0, 0},
      {"zero rate", RiffBuilder::waveFormat(1, 1, 0, 16), false, 0, 0},
      {"huge rate", RiffBuilder::waveFormat(1, 1, 3072001, 16), false, 0, 0},
      {"zero channels", RiffBuilder::waveFormat(1, 0, 8000, 16), false, 0, 0},
      {"short fmt", RiffBuilder::waveFormat(1, 1, 8000, 16).substr(0, 12), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 48000 bytes make at least one full second in each format that opens: 8000 frames at 6 bytes,
    // 12000 at 4 bytes and 24000 at 2 bytes.
    const auto file = open(wav(c.fmt, std::string(48000, '\x05')));
    ASSERT_EQ(static_cast<bool>(file), c.opens);
    if (!file) continue;
    EXPECT_EQ(file->formatTag, c.tag);
    EXPECT_EQ(file->bitsPerSample, c.bits);
    EXPECT_EQ(file->sampleRate, 8000u);
    EXPECT_GT(file->readAudio(0)->samples, 0u);
  }
}

// The products of a header's fields are taken whole. nBlockAlign x rate past 32 bits never matches
// the byte rate it would wrap onto (the samples are counted from the byte rate, as for any other
// compressed file), and a byte rate of channels x bits x rate past 32 bits is not read.
TEST_F(WavReaderTest, ProductsOfHeaderFieldsPast32BitsAreNotWrapped) {
  // Mu-law (tag 7) mono at 1 MHz: 4295 x 1000000 is 2^32 + 32704.
  constexpr uint32_t kRate = 1000000;
  // 64 bits because the expected count below multiplies first: 65408 x 1000000 does not fit in 32.
  constexpr int64_t kDataBytes = 65408;
  struct Case {
    const char* name;
    uint16_t blockAlign;
    uint32_t avgBytesPerSec;
    uint16_t bits;
    int64_t samples;  // 0: not opened
  };
  const Case cases[] = {
      {"consistent", 1, kRate, 8, kDataBytes},
      {"alignment x rate wraps onto the byte rate", 4295, 32704, 8, kDataBytes * kRate / 32704},
      {"byte rate from the bits", 1, 0, 8, kDataBytes},
      {"byte rate from the bits past 32 bits", 1, 0, 65535, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fmt = RiffBuilder::u16(7) + RiffBuilder::u16(1) + RiffBuilder::u32(kRate) +
                            RiffBuilder::u32(c.avgBytesPerSec) + RiffBuilder::u16(c.blockAlign) +
                            RiffBuilder::u16(c.bits) + RiffBuilder::u16(0);
    const auto file = open(wav(fmt, std::string(kDataBytes, '\xFF')));
    EXPECT_EQ(file ? file->sampleCount : 0, c.samples);
  }
}

TEST_F(WavReaderTest, MissingChunksAndOversizedFormat) {
  RiffBuilder noData;
  noData.begin("RIFF", "WAVE");
  noData.chunk("fmt ", RiffBuilder::waveFormat(1, 1, 8000, 16));
  noData.end();
  RiffBuilder bigFmt;
  bigFmt.begin("RIFF", "WAVE");
  bigFmt.chunk("fmt ", std::string(65536, '\1'));
  // The data chunk is present here, so the 65536-byte fmt chunk is what makes this file fail.
  bigFmt.chunk("data", std::string(100, '\0'));
  bigFmt.end();
  TestSupport::LogCapture log;
  EXPECT_FALSE(open(noData.bytes()));
  EXPECT_FALSE(open(bigFmt.bytes()));
  EXPECT_FALSE(open("RIFX____WAVE"));
  const auto infos = log.texts("INFO", "Plugin::WaveFileReader::WavFileInput::FileParse::open");
  // Searched for among the INFO lines, since the other two refusals may log there as well.
  EXPECT_NE(std::find(infos.begin(), infos.end(), "invalid wav fmt size."), infos.end());
}

// A "data" size beyond the file is cut to the bytes present: the last block reads them and zeros.
TEST_F(WavReaderTest, DataSizeBeyondTheFile) {
  // The header claims 0x7FFFFFF0 bytes where 24000 exist. The count must come from the bytes
  // present: 12000 samples, so block 1 has 4000 real ones, the last at index 3999.
  const auto file = open(wav(RiffBuilder::waveFormat(1, 1, 8000, 16), countingSamples(12000, 1), 0x7FFFFFF0));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->sampleCount, 12000);
  const auto block = file->readAudio(1);
  EXPECT_FLOAT_EQ(block->getChannel(0)[3999], float(11999) / 32768.0f);
  EXPECT_FLOAT_EQ(block->getChannel(0)[4000], 0.0f);
  // Even a block far beyond the end must return zeros.
  EXPECT_FLOAT_EQ(file->readAudio(1000)->getChannel(0)[0], 0.0f);
}

}  // namespace
