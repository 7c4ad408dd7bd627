#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/AudioBuffer.h"

namespace {

// Blocks of 0xAA, as the cache allocates them before filling.
std::unique_ptr<Media::WaveformBuffer> makeWaveform(int blocks) {
  auto w = std::make_unique<Media::WaveformBuffer>();
  w->data.allocMemory(static_cast<uint32_t>(blocks) * 256);
  w->pairCount = blocks * 128;
  std::memset(w->data.data(), 0xAA, w->data.size());
  return w;
}

std::vector<uint8_t> block(const Media::WaveformBuffer& w, int index) {
  const auto* p = static_cast<const uint8_t*>(w.data.data()) + index * 256;
  return std::vector<uint8_t>(p, p + 256);
}

TEST(WaveformBufferTest, SegmentsGiveTheirMinimumAndMaximumAroundTheCentre) {
  // 1280 samples: ten per pair.
  Media::AudioBuffer sound;
  sound.resize(1280, 2);
  sound.clear();
  struct Segment {
    float left, right;
    uint8_t low, high;
  } const segments[] = {
      {0.5f, 0.25f, 128, 192},   // all positive: the minimum stays at the centre line
      {-0.75f, -0.5f, 32, 128},  // all negative: the maximum stays at the centre line
      {1.0f, -1.0f, 0, 255},     // +1.0 clamps to 255
      {2.0f, -3.0f, 0, 255},     // beyond the range
      {0.0f, 0.1f, 128, 140},    // the right channel counts too
  };
  for (int s = 0; s < 5; ++s) {
    for (int i = 0; i < 10; ++i) {
      sound.getChannel(0)[s * 10 + i] = segments[s].left;
      sound.getChannel(1)[s * 10 + i] = segments[s].right;
    }
  }
  auto holder = makeWaveform(2);
  auto& w = *holder;
  w.setBlock(&sound, 1);
  const auto pairs = block(w, 1);
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(pairs[s * 2], segments[s].low) << s;
    EXPECT_EQ(pairs[s * 2 + 1], segments[s].high) << s;
  }
  for (int j = 5; j < 128; ++j) {
    EXPECT_EQ(pairs[j * 2], 128) << j;
    EXPECT_EQ(pairs[j * 2 + 1], 128) << j;
  }
  EXPECT_EQ(block(w, 0), std::vector<uint8_t>(256, 0xAA));  // the other block is untouched
}

TEST(WaveformBufferTest, ShortSoundsLeaveEmptySegmentsAtTheCentre) {
  // 100 samples over 128 pairs: segment j covers [(100 (j-1)) >> 7, (100 j) >> 7).
  Media::AudioBuffer sound;
  sound.resize(100, 1);
  for (int i = 0; i < 100; ++i) sound.getChannel(0)[i] = -1.0f;
  auto holder = makeWaveform(1);
  auto& w = *holder;
  w.setBlock(&sound, 0);
  const auto pairs = block(w, 0);
  for (uint32_t j = 1; j <= 128; ++j) {
    const bool empty = ((100 * j) >> 7) == ((100 * (j - 1)) >> 7);
    EXPECT_EQ(pairs[(j - 1) * 2], empty ? 128 : 0) << j;
    EXPECT_EQ(pairs[(j - 1) * 2 + 1], 128) << j;
  }
}

TEST(WaveformBufferTest, NullSoundZeroesAndOutOfRangeBlocksChangeNothing) {
  auto holder = makeWaveform(2);
  auto& w = *holder;
  w.setBlock(nullptr, 0);
  EXPECT_EQ(block(w, 0), std::vector<uint8_t>(256, 0));
  EXPECT_EQ(block(w, 1), std::vector<uint8_t>(256, 0xAA));
  Media::AudioBuffer sound;
  sound.resize(10, 2);
  sound.clear();
  w.setBlock(&sound, 2);
  w.setBlock(&sound, -1);
  w.setBlock(nullptr, 5);
  EXPECT_EQ(block(w, 1), std::vector<uint8_t>(256, 0xAA));
  // A pair count that claims more than the data holds is not believed.
  w.pairCount = 512;
  w.setBlock(nullptr, 3);
  EXPECT_EQ(block(w, 1), std::vector<uint8_t>(256, 0xAA));
}

}  // namespace
