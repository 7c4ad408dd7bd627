// Splitting an object, joining it onto the one before it and moving it to a new frame range.
#include <gtest/gtest.h>

#include <limits>

#include "effect/MovementCatalog.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using Edit::LayerObjectManager;
using Edit::Object;
using ProjectTest::asTest;
using Offsets = std::vector<int32_t>;
using Values = std::vector<int32_t>;

constexpr int32_t kLastFrame = std::numeric_limits<int32_t>::max();

class ObjectSplitTest : public ProjectTest::RegistryFixture {
 protected:
  // A "図形" object whose input "X" moves linearly through the stored values (units of 0.1).
  std::shared_ptr<Object> make(int32_t start, int32_t end, Offsets offsets = {}, Values stored = {0, 1000},
                               int32_t layer = 0) {
    auto o = scene.createObject(L"図形", layer, start, end);
    o->setSectionOffsets(offsets);
    x(*o).setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *o);
    x(*o).values = std::move(stored);
    return o;
  }
  static Effect::EffectItemNumber& x(const Object& o) { return asTest(*o.effects[0]).x; }

  Edit::Scene scene{1, 0};
};

TEST_F(ObjectSplitTest, SplitKeepsThePointsOnEachSideAndSamplesTheCut) {
  struct Case {
    int32_t frame;
    int32_t leftEnd;
    Offsets leftPoints;
    Values leftValues;
    Offsets rightPoints;  // offsets from the right half's start
    Values rightValues;
  };
  // 0..99 with points at 30 and 60 holding 30 and 60: X runs 0, 30, 60, 99.
  const Case cases[] = {
      {60, 59, {30}, {0, 300, 590}, {}, {600, 990}},           // the point at 60 is the right half's start
      {61, 60, {30}, {0, 300, 600}, {}, {610, 990}},           // ... or it would lie on the left half's end
      {45, 44, {30}, {0, 300, 440}, {15}, {450, 600, 990}},    // a point on each side
      {99, 98, {30, 60}, {0, 300, 600, 980}, {}, {990, 990}},  // a right half of one frame
      {1, 0, {}, {0, 0}, {29, 59}, {10, 300, 600, 990}},       // a left half of one frame
  };
  for (const Case& c : cases) {
    auto s = make(0, 99, {30, 60}, {0, 300, 600, 990});
    s->name = L"piece";
    s->clipping = true;
    auto left = scene.cloneObject(0, 0, 0);
    auto right = scene.cloneObject(0, 0, 0);
    ASSERT_TRUE(Object::splitAt(*s, c.frame, *left, *right)) << c.frame;
    EXPECT_EQ(left->start, 0) << c.frame;
    EXPECT_EQ(left->end, c.leftEnd) << c.frame;
    EXPECT_EQ(left->sectionOffsets, c.leftPoints) << c.frame;
    EXPECT_EQ(x(*left).values, c.leftValues) << c.frame;
    EXPECT_EQ(right->start, c.frame) << c.frame;
    EXPECT_EQ(right->end, 99) << c.frame;
    EXPECT_EQ(right->sectionOffsets, c.rightPoints) << c.frame;
    EXPECT_EQ(x(*right).values, c.rightValues) << c.frame;
    for (const Object* half : {left.get(), right.get()}) {
      EXPECT_EQ(half->name, L"piece");
      EXPECT_TRUE(half->clipping);
      EXPECT_EQ(half->layer, 0);
      EXPECT_EQ(ProjectTest::chainNames(*half), ProjectTest::chainNames(*s));
      EXPECT_NE(half->effects[0], s->effects[0]);  // a chain of its own
    }
    // The source is untouched.
    EXPECT_EQ(s->sectionOffsets, (Offsets{30, 60}));
    EXPECT_EQ(x(*s).values, (Values{0, 300, 600, 990}));
    scene.clear();
  }
}

TEST_F(ObjectSplitTest, SplitOutsideTheObjectChangesNothing) {
  auto s = make(10, 20);
  for (int32_t frame : {10, 9, 21, std::numeric_limits<int32_t>::min(), kLastFrame}) {
    Object left;
    Object right;
    EXPECT_FALSE(Object::splitAt(*s, frame, left, right)) << frame;
    EXPECT_TRUE(left.effects.empty());
    EXPECT_EQ(left.layer, -1);
    EXPECT_EQ(right.start, 0);
  }
}

TEST_F(ObjectSplitTest, SplitAtTheLargestFrame) {
  auto s = make(kLastFrame - 10, kLastFrame, {5}, {0, 500, 1000});
  Object left;
  Object right;
  ASSERT_TRUE(Object::splitAt(*s, kLastFrame, left, right));
  EXPECT_EQ(left.end, kLastFrame - 1);
  EXPECT_EQ(left.sectionOffsets, (Offsets{5}));
  EXPECT_EQ(right.start, kLastFrame);
  EXPECT_EQ(right.end, kLastFrame);
  EXPECT_TRUE(right.sectionOffsets.empty());
}

TEST_F(ObjectSplitTest, JoinMakesTheSeamAPoint) {
  auto earlier = make(0, 29, {}, {0, 100});
  auto later = make(30, 59, {}, {200, 700});
  ASSERT_TRUE(Object::joinToPrevious(*later, *earlier));
  EXPECT_EQ(earlier->start, 0);
  EXPECT_EQ(earlier->end, 59);
  EXPECT_EQ(earlier->sectionOffsets, (Offsets{30}));
  // The seam keeps the earlier end value; the new end takes the later end value.
  EXPECT_EQ(x(*earlier).values, (Values{0, 100, 700}));
  // The later object is the caller's to remove.
  EXPECT_EQ(later->start, 30);
  EXPECT_EQ(x(*later).values, (Values{200, 700}));
}

TEST_F(ObjectSplitTest, JoinRefusesAGapAnOverlapAndAnotherLayer) {
  struct Case {
    int32_t start, end, layer;
  };
  const Case cases[] = {{31, 59, 0}, {29, 59, 0}, {30, 59, 1}};
  for (const Case& c : cases) {
    auto earlier = make(0, 29, {10}, {0, 500, 1000});
    auto later = make(c.start, c.end, {}, {0, 1000}, c.layer);
    EXPECT_FALSE(Object::joinToPrevious(*later, *earlier)) << c.start << " layer " << c.layer;
    EXPECT_EQ(earlier->end, 29);
    EXPECT_EQ(earlier->sectionOffsets, (Offsets{10}));
    EXPECT_EQ(x(*earlier).values, (Values{0, 500, 1000}));
    scene.clear();
  }
  // The frame after the largest one does not exist.
  auto last = make(0, kLastFrame);
  auto other = make(std::numeric_limits<int32_t>::min(), 0, {}, {0, 1000}, 2);
  other->layer = 0;
  EXPECT_FALSE(Object::joinToPrevious(*other, *last));
}

TEST_F(ObjectSplitTest, RescaleMovesThePointsWithTheLength) {
  struct Case {
    int32_t start, end;
    Offsets points;
  };
  const Case cases[] = {
      {0, 199, {50, 100, 150}},
      {100, 199, {25, 50, 75}},  // the same length: only moves
      {0, 4, {1, 2, 3}},         // three points in five frames
      {0, 49, {12, 24, 37}},
      {kLastFrame - 99, kLastFrame, {25, 50, 75}},
      {0, kLastFrame, {542293824, 1084587648, 1626881536}},
  };
  for (const Case& c : cases) {
    auto o = make(0, 99, {25, 50, 75}, {0, 1, 2, 3, 4});
    LayerObjectManager::updateObjectFrameSection(scene, *o, c.start, c.end);
    EXPECT_EQ(o->start, c.start);
    EXPECT_EQ(o->end, c.end);
    EXPECT_EQ(o->sectionOffsets, c.points) << c.start << ".." << c.end;
    EXPECT_EQ(x(*o).values.size(), 5u);
    EXPECT_TRUE(scene.layers[0]->orderDirty);
    scene.clear();
  }
}

TEST_F(ObjectSplitTest, FailedRescaleLeavesTheObjectAsItWas) {
  struct Case {
    int32_t start, end;
  };
  // Three points need five frames; an end before the start is no range at all.
  const Case cases[] = {{0, 3}, {10, 10}, {50, 40}, {kLastFrame, std::numeric_limits<int32_t>::min()}};
  for (const Case& c : cases) {
    auto o = make(0, 99, {25, 50, 75});
    scene.relayoutObjects();
    EXPECT_NE(ProjectTest::errorOf([&] {
                LayerObjectManager::updateObjectFrameSection(scene, *o, c.start, c.end);
              }).find("invalid object range"),
              std::string::npos)
        << c.start << ".." << c.end;
    EXPECT_EQ(o->start, 0);
    EXPECT_EQ(o->end, 99);
    EXPECT_EQ(o->sectionOffsets, (Offsets{25, 50, 75}));
    EXPECT_FALSE(scene.layers[0]->orderDirty);
    scene.clear();
  }
}

TEST_F(ObjectSplitTest, RescaleWithoutPointsOnlySetsTheRange) {
  auto o = make(0, 99);
  LayerObjectManager::updateObjectFrameSection(scene, *o, 5, 5);
  EXPECT_EQ(o->start, 5);
  EXPECT_EQ(o->end, 5);
  EXPECT_NE(ProjectTest::errorOf([&] {
              LayerObjectManager::updateObjectFrameSection(scene, *o, 5, 4);
            }).find("invalid object range"),
            std::string::npos);
  EXPECT_EQ(o->end, 5);
}

}  // namespace
