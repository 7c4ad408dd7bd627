// What the scene preview's sound completion hands over: the levels of a still frame, a
// negative-going signal counting as loud as a positive one.
#include <gtest/gtest.h>

#include "graphics/AudioBuffer.h"
#include "ui/preview/ScenePreviewComponent.h"

namespace {

using Component::ScenePreviewComponent;

TEST(ScenePreviewHandOverTest, TheLevelsTakeTheLargestMagnitudeOnBothChannels) {
  struct Case {
    const char* what;
    int32_t channels;
    float left, right;  // every sample of the channel
    float peakLeft, peakRight;
  };
  const Case cases[] = {
      {"all negative", 2, -0.5f, -0.25f, -6.02f, -12.04f},
      {"one channel shows on both", 1, -0.5f, 0, -6.02f, -6.02f},
      {"silence", 2, 0, 0, -60, -60},
  };
  for (const Case& c : cases) {
    ScenePreviewComponent::HandOver handOver;
    Media::AudioBuffer buffer;
    buffer.resize(4, c.channels);
    for (int32_t ch = 0; ch < c.channels; ++ch) {
      for (uint32_t i = 0; i < 4; ++i) buffer.getChannel(ch)[i] = ch == 0 ? c.left : c.right;
    }
    ScenePreviewComponent::onAudioRendered(handOver, 7, buffer);
    const auto& level = handOver.levels.level;
    EXPECT_NEAR(level.channels[0].peak, c.peakLeft, 0.01) << c.what;
    EXPECT_NEAR(level.channels[1].peak, c.peakRight, 0.01) << c.what;
    // A constant signal: its RMS is its magnitude; the held values are the current ones.
    EXPECT_NEAR(level.channels[0].rms, c.peakLeft, 0.01) << c.what;
    EXPECT_EQ(level.channels[1].hold, level.channels[1].peak) << c.what;
    EXPECT_EQ(level.channels[1].reserved, level.channels[1].rms) << c.what;
  }
}

}  // namespace
