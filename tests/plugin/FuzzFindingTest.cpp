// Inputs the fuzz targets of the readers found faults with, kept as fixtures: each reads through as
// the fuzz target reads it and gives the answer a sound reader gives.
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
  int32_t frames;       // frames read
  int32_t blocks;       // blocks read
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
      {"wav-adpcm-huge-rate.wav", "an ADPCM rate of 265 MHz sized the codec's buffers by it (2 GB)", Reader::Wav,
       false, 0, 0},
  };
  for (const Finding& f : findings) {
    SCOPED_TRACE(std::string(f.fixture) + ": " + f.fault);
    const std::filesystem::path path = std::filesystem::path(KINELO_FIXTURE_DIR) / "plugin" / "fuzz" / f.fixture;
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto reader = makeReader(f.reader);
    const FuzzSupport::ReadResult result = FuzzSupport::readThrough(*reader, path.wstring());
    EXPECT_EQ(result.opened, f.opens);
    EXPECT_EQ(result.framesRead, f.frames);
    EXPECT_EQ(result.blocksRead, f.blocks);
  }
}

}  // namespace
