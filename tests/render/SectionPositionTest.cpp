/*
 * Checks two calculations on the frames of an object: which section a time falls in, and which
 * audio samples belong to a frame. The first is compared with a table of positions. The second
 * walks through consecutive frames and requires their sample ranges to join without a gap or an
 * overlap, even where a frame is not a whole number of samples.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

namespace {

struct PositionCase {
  const char* what;
  int32_t start, end;
  // Counted from the object's start: with a start of 10, the offsets 10 and 20 put section points
  // on frames 20 and 30.
  std::vector<int32_t> offsets;
  int32_t frame;
  double time;
  int32_t index, count;
  double offset;
  int32_t length;
  // Progress runs over the whole object, not the section: at time 20 in an object from 10 to 40 it
  // is 10 / 30 with or without section points.
  double progress;
};

TEST(SectionPositionTest, FindsTheSectionOfATime) {
  const PositionCase cases[] = {
      {"no section points", 10, 40, {}, 20, 20, 0, 1, 10, 30, 10.0 / 30},
      {"a frame on a section point starts the next section", 10, 40, {10, 20}, 20, 20, 1, 3, 0, 10, 10.0 / 30},
      {"the first section", 10, 40, {10, 20}, 12, 12.5, 0, 3, 2.5, 10, 2.5 / 30},
      {"the last section runs to the end", 10, 40, {10, 20}, 40, 40, 2, 3, 10, 10, 1},
      {"a one-frame object divides by 1", 5, 5, {}, 5, 5, 0, 1, 0, 1, 0},
  };
  for (const PositionCase& c : cases) {
    Edit::Object object(nullptr);
    object.start = c.start;
    object.end = c.end;
    object.sectionOffsets = c.offsets;
    Render::SectionPosition p;
    const int32_t length = Render::updateSectionPosition(p, object, c.frame, c.time);
    EXPECT_EQ(p.section, c.index) << c.what;
    EXPECT_EQ(p.sectionCount, c.count) << c.what;
    EXPECT_DOUBLE_EQ(p.offset, c.offset) << c.what;
    EXPECT_EQ(p.sectionLength, c.length) << c.what;
    EXPECT_EQ(length, c.length) << c.what;
    EXPECT_DOUBLE_EQ(p.objectPosition, c.progress) << c.what;
  }
}

// At 30000/1001 fps and 48000 Hz a frame lasts 1601.6 samples, so whole counts have to vary from
// frame to frame. Over 30000 frames, which last 1001 s, they must still add up to 48048000;
// rounding each frame by itself would drift away from that.
TEST(SectionPositionTest, SampleRangesOfConsecutiveFramesAddUpExactly) {
  struct RateCase {
    int32_t rate, scale, audioRate;
    int32_t frames;
    int64_t total;  // samples of those frames
  };
  const RateCase cases[] = {{30000, 1001, 48000, 30000, 48048000},
                            {30000, 1001, 44100, 30000, 44144100},
                            {30, 1, 44100, 90, 132300},
                            {24, 1, 48000, 7, 14000}};
  for (const RateCase& c : cases) {
    Edit::Scene scene(0, 0);
    scene.videoRate = c.rate;
    scene.videoScale = c.scale;
    scene.audioRate = c.audioRate;
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = 100;
    object->end = c.frames + 100;
    Render::RenderObject context;
    context.scene = &scene;
    context.setCurrentObject(object);
    int64_t sum = 0;
    int64_t next = 0;
    for (int32_t f = 0; f < c.frames; ++f) {
      const Render::AudioSampleRange r = context.getAudioSampleRange(f);
      // Each range must start where the last one ended, and the first at sample 0. The assertion
      // ends the test at the first gap, which would otherwise fail again on later frames.
      ASSERT_EQ(r.absoluteFirst, next) << c.rate << "/" << c.scale << " frame " << f;
      ASSERT_EQ(r.rate, c.audioRate);
      const double exact = static_cast<double>(c.audioRate) * c.scale / c.rate;
      ASSERT_LE(std::abs(r.count - exact), 1.0);
      next = r.absoluteFirst + r.count;
      sum += r.count;
    }
    EXPECT_EQ(sum, c.total) << c.rate << "/" << c.scale << " at " << c.audioRate;
    // The object starts at frame 100, so its relative samples count from there, while
    // absoluteFirst counts from frame 0 of the scene.
    const Render::AudioSampleRange atStart = context.getAudioSampleRange(100);
    EXPECT_EQ(atStart.relativeFirst, 0);
  }
}

}  // namespace
