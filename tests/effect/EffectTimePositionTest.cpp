/*
 * Checks how a moment on a timeline object is split into a section, an offset within it and a
 * fraction of the whole object. Moments outside the object stay in the nearest section without
 * being clamped, and lengths never fall below one frame.
 */
#include "effect/EffectTimePosition.h"

#include <gtest/gtest.h>

#include "tests/effect/EffectTestSupport.h"

namespace {

TEST(EffectTimePositionTest, SectionOfAFrame) {
  // Two cuts make three sections: 100 to 120, 120 to 160 and 160 to 200. A cut frame belongs to
  // the section it opens, so 120 is section 1 at offset 0. At time 110.5 the offset is 10.5 and
  // the position 10.5 / 100 = 0.105.
  const auto object = EffectTest::makeObject(100, 200, {20, 60});
  struct Case {
    int32_t frame;
    double time;
    int32_t section;
    double offset;
    int32_t length;
    double objectPosition;
  };
  const Case cases[] = {
      {100, 100, 0, 0, 20, 0},     {110, 110.5, 0, 10.5, 20, 0.105}, {120, 120, 1, 0, 40, 0.2},
      {159, 159, 1, 39, 40, 0.59}, {160, 160, 2, 0, 40, 0.6},        {200, 200, 2, 40, 40, 1},
      {90, 90, 0, -10, 20, -0.1},  {250, 250, 2, 90, 40, 1.5},
  };
  for (const Case& k : cases) {
    const Effect::EffectTimePosition p = Effect::EffectTimePosition::atTime(*object, k.frame, k.time);
    EXPECT_EQ(p.section, k.section) << k.time;
    EXPECT_EQ(p.sectionCount, 3) << k.time;
    EXPECT_DOUBLE_EQ(p.offset, k.offset) << k.time;
    EXPECT_EQ(p.sectionLength, k.length) << k.time;
    EXPECT_DOUBLE_EQ(p.objectPosition, k.objectPosition) << k.time;
  }
}

TEST(EffectTimePositionTest, LengthsAreAtLeastOneFrame) {
  // Start and end coincide, so the plain difference would be 0; a length of 1 keeps divisions by
  // it defined.
  const auto single = EffectTest::makeObject(50, 50);
  const Effect::EffectTimePosition p = Effect::EffectTimePosition::atTime(*single, 50, 50);
  EXPECT_EQ(p.sectionLength, 1);
  EXPECT_EQ(p.sectionCount, 1);
  const auto tight = EffectTest::makeObject(0, 10, {9});
  EXPECT_EQ(Effect::EffectTimePosition::atTime(*tight, 10, 10).sectionLength, 1);
  // wholeObject ignores the cut at 9: one section of length 10, with frame 5 at 5 / 10 = 0.5.
  const Effect::EffectTimePosition w = Effect::EffectTimePosition::wholeObject(*tight, 5);
  EXPECT_EQ(w.section, 0);
  EXPECT_EQ(w.sectionCount, 1);
  EXPECT_EQ(w.sectionLength, 10);
  EXPECT_DOUBLE_EQ(w.objectPosition, 0.5);
}

}  // namespace
