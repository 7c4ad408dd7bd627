/*
 * Runs the fade, mono and volume filters directly, without a worker, on blocks of constant
 * samples, so that a sample of the result shows the gain applied to it. The tests share one
 * context: at() places the object and the frame in it, a filter's items are then set, and
 * filterAudio gets the context together with a fresh block. Expected gains come from tables worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/filters/AudioFilters.h"
#include "graphics/AudioBuffer.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"

namespace {

// An audio context at a time of an object on a 30 fps scene.
class AudioFiltersTest : public testing::Test {
 protected:
  AudioFiltersTest() : scene(project.findOrCreateScene(0)), object(std::make_shared<Edit::Object>(nullptr)) {
    context.scene = scene.get();
    context.object = object;
  }
  // The position is computed from the object, so start and end have to be stored before atTime is
  // called. With at(10, 29, 15) the frame lies 5 frames into the object.
  void at(int32_t start, int32_t end, int32_t frame) {
    object->start = start;
    object->end = end;
    context.frame = frame;
    context.time = frame;
    context.position = Effect::EffectTimePosition::atTime(*object, frame, frame);
  }
  // With one channel `right` is ignored, since there is no second channel to write to.
  static std::shared_ptr<Media::AudioBuffer> block(uint32_t samples, int32_t channels, float left, float right) {
    auto sound = std::make_shared<Media::AudioBuffer>();
    sound->resize(samples, channels);
    for (uint32_t i = 0; i < samples; ++i) {
      sound->getChannel(0)[i] = left;
      if (channels == 2) sound->getChannel(1)[i] = right;
    }
    return sound;
  }

  Edit::Project project;
  std::shared_ptr<Edit::Scene> scene;
  std::shared_ptr<Edit::Object> object;
  Render::RenderObjectAudio context;
};

// Each fade gives a ramp and the lower one counts. For the object 10 to 29 at frame 15, the
// fade-in has reached 5/30 and the fade-out still allows 14/30, so the gain starts at 5/30; at
// frame 25 the fade-out's 4/30 is below the fade-in's 15/30.
TEST_F(AudioFiltersTest, FadeRampsAcrossTheBlockAndTheSmallerFadeWins) {
  struct Case {
    const char* what;
    double in, out;
    int32_t start, end, frame;
    float first, last;  // gains at sample 0 and at the block's end (sample n, one past the last)
  };
  constexpr float f = 1.0f / 30;
  const Case cases[] = {
      {"no fades", 0, 0, 0, 99, 0, 1, 1},
      {"first frame, in 1 s", 1.0, 0, 0, 99, 0, 0, f},
      {"frame 15, in 1 s", 1.0, 0, 0, 99, 15, 0.5f, 16 * f},
      {"past the fade-in", 1.0, 0, 0, 99, 40, 1, 1},
      {"last frame, out 1 s", 0, 1.0, 0, 99, 99, 0, 0},
      {"one frame before the last, out 1 s", 0, 1.0, 0, 99, 98, f, 0},
      {"object shorter than both fades", 1.0, 1.0, 10, 29, 15, 5 * f, 6 * f},
      {"near the end of a short object", 1.0, 1.0, 10, 29, 25, 4 * f, 3 * f},
  };
  Effect::AudioFadeFilter fade;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fade.fadeIn.setValue(c.in, 0);
    fade.fadeOut.setValue(c.out, 0);
    at(c.start, c.end, c.frame);
    constexpr uint32_t n = 1600;
    auto sound = block(n, 2, 1.0f, -0.5f);
    // Kept because the block is moved into the filter; the same pointer must come back, so the
    // fade works in place.
    const Media::AudioBuffer* same = sound.get();
    auto result = fade.filterAudio(context, std::move(sound));
    ASSERT_EQ(result.get(), same);
    // Divides by n, not n - 1: the last sample stops one step short of c.last, the gain the next
    // block starts with.
    const float step = (c.last - c.first) / n;
    for (uint32_t i : {0u, 1u, 800u, n - 1}) {
      EXPECT_NEAR(result->getChannel(0)[i], c.first + i * step, 1e-6f) << "sample " << i;
      EXPECT_NEAR(result->getChannel(1)[i], -0.5f * (c.first + i * step), 1e-6f) << "sample " << i;
    }
  }
}

TEST_F(AudioFiltersTest, MonoWeightsTheChannels) {
  struct Case {
    double ratio;
    int32_t channels;
    float expected;
  };
  // A positive ratio lowers the left weight, a negative one the right: 50 gives 0.5 * 0.5 + 1 *
  // 0.25 = 0.5, and -50 gives 0.5 + 0.125 = 0.625.
  const Case cases[] = {
      {0, 2, 0.75f},  // full-weight sum, not the mean
      {50, 2, 0.5f * 0.5f + 0.25f},
      {-50, 2, 0.5f + 0.5f * 0.25f},
      {-100, 2, 0.5f},  // left only
      {100, 2, 0.25f},  // right only
      {0, 1, 1.0f},     // one channel read as both sides: x (wL + wR)
      {50, 1, 0.75f},
  };
  Effect::AudioMonoFilter mono;
  at(0, 99, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << ", " << c.channels << " channel(s)");
    mono.ratio.setValue(c.ratio, 0);
    auto sound = mono.filterAudio(context, block(37, c.channels, 0.5f, 0.25f));
    for (uint32_t i : {0u, 36u}) {
      EXPECT_FLOAT_EQ(sound->getChannel(0)[i], c.expected);
      // Read for one-channel input too, so the filter must hand back two channels.
      EXPECT_FLOAT_EQ(sound->getChannel(1)[i], c.expected);
    }
  }
}

TEST_F(AudioFiltersTest, VolumeScalesTheMixGainsAndLeavesTheSamples) {
  struct Case {
    double volume, balance;
    float left, right;
  };
  // Balance lowers one side only: volume 200 with balance 50 gives left 2 * 0.5 = 1 and right 2 *
  // 1 = 2.
  const Case cases[] = {{200, 50, 1.0f, 2.0f}, {100, -100, 1.0f, 0.0f}, {50, 0, 0.5f, 0.5f}, {0, 0, 0, 0}};
  Effect::AudioVolume volume;
  at(0, 99, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " balance " << c.balance);
    volume.volume.setValue(c.volume, 0);
    volume.balance.setValue(c.balance, 0);
    // The filter scales the gains it finds, so they go back to 1 before each case; otherwise the
    // first case's 1 and 2 would carry into the second.
    context.volumeLeft = 1;
    context.volumeRight = 1;
    auto sound = volume.filterAudio(context, block(16, 2, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(context.volumeLeft, c.left);
    EXPECT_FLOAT_EQ(context.volumeRight, c.right);
    EXPECT_FLOAT_EQ(sound->getChannel(0)[3], 0.5f);
    EXPECT_FLOAT_EQ(sound->getChannel(1)[3], 0.25f);
  }
}

}  // namespace
