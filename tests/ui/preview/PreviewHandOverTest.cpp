// What the edit preview's render completions compute: the levels of a frame's sound and the XY grid
// as anchors.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/AudioBuffer.h"
#include "project/Scene.h"
#include "ui/preview/PreviewEditComponent.h"

namespace {

using Component::PreviewEditComponent;

TEST(PreviewHandOverTest, LevelsTakeTheLargestMagnitudeAndSilenceReadsMinusSixty) {
  struct Case {
    std::vector<float> samples;
    float peak, rms;
  };
  const std::vector<Case> cases = {
      {{0.5f, -0.9f}, -0.92f, -2.76f},
      {{-0.5f, -0.5f, -0.5f, -0.5f}, -6.02f, -6.02f},  // a negative-going signal reads as loud
      {{0, 0, 0}, -60, -60},
      {{}, -60, -60},
  };
  for (const Case& c : cases) {
    float peak = 0, rms = 0;
    PreviewEditComponent::measureChannel(c.samples.data(), static_cast<uint32_t>(c.samples.size()), peak, rms);
    EXPECT_NEAR(peak, c.peak, 0.005) << c.samples.size();
    EXPECT_NEAR(rms, c.rms, 0.005) << c.samples.size();
  }

  // One channel shows on both; current and held values are equal.
  PreviewEditComponent::HandOver handOver;
  Media::AudioBuffer mono;
  mono.resize(2, 1);
  mono.getChannel(0)[0] = 0.5f;
  mono.getChannel(0)[1] = -0.9f;
  PreviewEditComponent::onAudioRendered(handOver, 3, mono);
  for (const auto& channel : handOver.levels.level.channels) {
    EXPECT_NEAR(channel.peak, -0.92f, 0.005);
    EXPECT_NEAR(channel.rms, -2.76f, 0.005);
    EXPECT_EQ(channel.hold, channel.peak);
    EXPECT_EQ(channel.reserved, channel.rms);
  }
}

TEST(PreviewHandOverTest, TheGridBecomesLineAnchorsThatAreAlsoSnapPoints) {
  Edit::Scene scene(0, 0);
  const auto count = [&scene](int32_t spacingX, int32_t spacingY, std::vector<int32_t> xs, std::vector<int32_t> ys) {
    scene.gridWidth = spacingX;
    scene.gridHeight = spacingY;
    scene.gridX = std::move(xs);
    scene.gridY = std::move(ys);
    Anchor::AnchorList list;
    PreviewEditComponent::addGridAnchors(scene, 1920, 1080, list);
    return list.items.size();
  };
  EXPECT_EQ(count(100, 100, {}, {}), 19u + 11u);
  EXPECT_EQ(count(7, 7, {}, {}), 0u);
  EXPECT_EQ(count(8, 1000, {}, {}), 241u + 1u);
  // Beyond the frame no line; -1 lies one pixel inside the right edge.
  EXPECT_EQ(count(7, 7, {-1, 1921, -1921, 0}, {1081}), 2u);

  Anchor::AnchorList list;
  scene.gridWidth = 7;
  scene.gridHeight = 7;
  scene.gridX = {-1};
  scene.gridY = {270};
  PreviewEditComponent::addGridAnchors(scene, 1920, 1080, list);
  ASSERT_EQ(list.items.size(), 2u);
  const Anchor::AnchorItem& vertical = list.items[0];
  EXPECT_EQ(vertical.kind, 13);
  EXPECT_EQ(vertical.flags, 0x4000000u);
  EXPECT_NEAR(vertical.points[0].x, 1 - 1.0f / 960, 1e-6);
  EXPECT_EQ(vertical.points[0].y, -1);
  EXPECT_EQ(vertical.points[1].y, 1);
  ASSERT_EQ(vertical.snapPoints.size(), 2u);
  // 270 pixels from the top: half way up the upper half.
  EXPECT_NEAR(list.items[1].points[0].y, 0.5f, 1e-6);
  EXPECT_EQ(list.items[1].points[0].x, -1);
}

}  // namespace
