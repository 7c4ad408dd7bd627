// Inputs the fuzz targets of the readers found faults with, kept as fixtures: each reads through as
// the fuzz target reads it and gives the answer a sound reader gives. scripts/fuzz replays them too,
// under the address and undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "plugin/AviFileReader.h"
#include "plugin/ImageFileReader.h"
#include "plugin/WaveFileReader.h"
#include "tests/fuzz/ReaderExercise.h"

namespace {

enum class Reader { Avi, Wav, Image };

struct Finding {
  const char* fixture;
  const char* fault;
  Reader reader;
  bool opens;
  uint32_t flags;  // of the opened file
  int32_t frames;  // frames read
  int32_t blocks;  // blocks read
};

std::unique_ptr<Plugin::InputPlugin> makeReader(Reader reader) {
  switch (reader) {
    case Reader::Avi: return std::make_unique<Plugin::AviFileReader>();
    case Reader::Wav: return std::make_unique<Plugin::WaveFileReader>();
    case Reader::Image: return std::make_unique<Plugin::ImageFileReader>();
  }
  return nullptr;
}

TEST(FuzzFindingTest, CrashInputsReadSoundly) {
  const Finding findings[] = {
      {"wav-adpcm-huge-rate.wav", "an ADPCM rate of 265 MHz sized the codec's buffers by it (2 GB)", Reader::Wav, false,
       0, 0, 0},
      // Neither stream is usable: no block holds 47361 channels, and the uncompressed pictures would be
      // larger than the file.
      {"avi-audio-frame-bytes-overflow.avi", "65535 bits × 47361 channels overflowed an int", Reader::Avi, false, 0, 0,
       0},
      // The video's super index points past the end of the file: only the sound is left.
      {"avi-audio-length-beyond-int64.avi", "a scale of 4.2e9 claimed 1.1e19 samples, past int64", Reader::Avi, true,
       Plugin::InputFile::HasAudio, 0, 3},
  };
  for (const Finding& f : findings) {
    SCOPED_TRACE(std::string(f.fixture) + ": " + f.fault);
    const std::filesystem::path path = std::filesystem::path(KINELO_FIXTURE_DIR) / "plugin" / "fuzz" / f.fixture;
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto reader = makeReader(f.reader);
    const FuzzSupport::ReadResult result = FuzzSupport::readThrough(*reader, path.wstring());
    EXPECT_EQ(result.opened, f.opens);
    EXPECT_EQ(result.flags, f.flags);
    EXPECT_EQ(result.framesRead, f.frames);
    EXPECT_EQ(result.blocksRead, f.blocks);
    EXPECT_GE(result.sampleCount, 0);
  }
}

}  // namespace
