// Section points, the values sampled for them, and the length changes of objects and sections.
#include <gtest/gtest.h>

#include <limits>

#include "effect/MovementCatalog.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using Edit::Object;
using ProjectTest::asTest;
using ProjectTest::relaidOut;
using Frames = std::vector<std::pair<int32_t, int32_t>>;

const Effect::MovementBase& movement(const wchar_t* name) {
  return Effect::MovementCatalog::current().findMovement(name);
}

class SectionPointTest : public ProjectTest::RegistryFixture {
 protected:
  // A "図形" object (input and output, each with a number item "X") from 0 to 100.
  std::shared_ptr<Object> make(int32_t start = 0, int32_t end = 100, int32_t layer = 0) {
    return scene.createObject(L"図形", layer, start, end);
  }
  static Effect::EffectItemNumber& x(const Object& o, size_t effect) { return asTest(*o.effects[effect]).x; }
  // Gives the input's "X" a linear movement with the values (in units of 0.1: stored as v * 10).
  static void setLinear(Object& o, std::vector<int32_t> stored, const wchar_t* name = L"直線移動") {
    Effect::EffectItemNumber& item = x(o, 0);
    item.setMovement(movement(name), o);
    item.values = std::move(stored);
  }

  Edit::Scene scene{1, 0};
};

TEST_F(SectionPointTest, NOffsetsGiveNPlusOneSectionsAndNPlusTwoValues) {
  auto o = make();
  setLinear(*o, {0, 1000});
  EXPECT_EQ(o->sectionCount(), 1);
  o->insertSectionPoint(40, nullptr);
  o->insertSectionPoint(70, nullptr);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{40, 70}));
  EXPECT_EQ(o->sectionCount(), 3);
  EXPECT_EQ(x(*o, 0).values.size(), 4u);
  // The output's item follows the points too (it was fitted to the object's sections).
  EXPECT_EQ(x(*o, 1).values.size(), 1u);  // "移動無し" keeps one value
  struct Case {
    int32_t frame, section;
    int64_t start, length;
  };
  const Case cases[] = {{-5, 0, 0, 40},  {0, 0, 0, 40},   {39, 0, 0, 40},   {40, 1, 40, 30},
                        {69, 1, 40, 30}, {70, 2, 70, 30}, {100, 2, 70, 30}, {150, 2, 70, 30}};
  for (const Case& c : cases) {
    const int32_t i = o->findSectionIndex(c.frame);
    EXPECT_EQ(i, c.section) << c.frame;
    EXPECT_EQ(o->sectionStart(i), c.start) << c.frame;
    EXPECT_EQ(o->sectionLength(i), c.length) << c.frame;
  }
  EXPECT_EQ(o->sectionStart(3), 101);
}

TEST_F(SectionPointTest, CanCreateSectionOnlyInsideASection) {
  auto o = make();
  for (int32_t f : {-1, 0, 100, 101}) EXPECT_FALSE(o->canCreateSection(f)) << f;
  for (int32_t f : {1, 50, 99}) EXPECT_TRUE(o->canCreateSection(f)) << f;
  o->insertSectionPoint(50, nullptr);
  EXPECT_FALSE(o->canCreateSection(50));
  EXPECT_TRUE(o->canCreateSection(49));
  EXPECT_TRUE(o->canCreateSection(51));
}

TEST_F(SectionPointTest, InsertedPointsKeepThePerPointValues) {
  auto o = make();
  setLinear(*o, {0, 1000});
  o->insertSectionPoint(50, nullptr);  // no sample: the default value
  EXPECT_EQ(x(*o, 0).values, (std::vector<int32_t>{0, 0, 1000}));
  x(*o, 0).values[1] = 500;

  // A point in the first section, sampled at its frame: the values of the others stay in place.
  const Effect::ValueMap sample = o->collectItemValuesAtFrame(25, false);
  ASSERT_TRUE(sample.contains(&x(*o, 0)));
  EXPECT_DOUBLE_EQ(sample.at(&x(*o, 0)).value, 25.0);
  o->insertSectionPoint(25, &sample);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{25, 50}));
  EXPECT_EQ(x(*o, 0).values, (std::vector<int32_t>{0, 250, 500, 1000}));

  // Removing point 2 drops its value only.
  o->removeSectionPoint(2);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{25}));
  EXPECT_EQ(x(*o, 0).values, (std::vector<int32_t>{0, 250, 1000}));
  // Points outside 1..n: nothing.
  for (int32_t p : {0, 2, -1}) o->removeSectionPoint(p);
  EXPECT_EQ(x(*o, 0).values.size(), 3u);
}

TEST_F(SectionPointTest, InsertMovesIntoTheNextSectionWithRoom) {
  auto o = make(0, 10);
  o->setSectionOffsets({1, 2});  // sections of length 1, 1 and 8
  o->insertSectionPoint(0, nullptr);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{1, 2, 3}));
  o->insertSectionPoint(10, nullptr);  // on the end: the last section takes it one frame before
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{1, 2, 3, 9}));

  auto full = make(20, 22);
  full->setSectionOffsets({1});  // sections of length 1 and 1: no room anywhere
  EXPECT_FALSE(full->hasSplittableSection(20));
  full->insertSectionPoint(21, nullptr);
  EXPECT_EQ(full->sectionOffsets, (std::vector<int32_t>{1}));
  EXPECT_TRUE(o->hasSplittableSection(0));
  EXPECT_FALSE(o->hasSplittableSection(10));  // the last section 9..10 has length 1
}

TEST_F(SectionPointTest, SpeedTimedItemsAreSampledByPathOrInterpolated) {
  auto o = make();
  o->setSectionOffsets({50});
  setLinear(*o, {0, 100, 1000}, L"直線移動(時間制御)");
  // Interpolated: between the stored values of the frame's section.
  Effect::ValueMap line = o->collectItemValuesAtFrame(75, true);
  EXPECT_DOUBLE_EQ(line.at(&x(*o, 0)).value, 55.0);
  EXPECT_EQ(line.at(&x(*o, 0)).section, -1);
  // Not interpolated: the movement's value and the section it has reached on its path (at
  // three quarters of the time, past the first tenth of the path).
  Effect::ValueMap path = o->collectItemValuesAtFrame(75, false);
  EXPECT_DOUBLE_EQ(path.at(&x(*o, 0)).value, 75.0);
  EXPECT_EQ(path.at(&x(*o, 0)).section, 1);
  // Other movements never carry a section.
  EXPECT_EQ(path.at(&x(*o, 1)).section, -1);

  x(*o, 0).values.clear();
  EXPECT_NE(ProjectTest::errorOf([&] { o->collectItemValuesAtFrame(75, true); }).find("item value index out of range."),
            std::string::npos);
}

TEST_F(SectionPointTest, ItemsThatIgnoreSectionsAreSampledOverTheWholeObject) {
  auto o = make();
  o->setSectionOffsets({20});
  Effect::EffectItemNumber& item = x(*o, 0);
  item.flags |= Effect::EffectItemNumber::kIgnoreSections;
  item.setMovement(movement(L"直線移動"), *o);
  ASSERT_EQ(item.values.size(), 2u);
  item.values = {0, 1000};
  EXPECT_DOUBLE_EQ(o->collectItemValuesAtFrame(50, false).at(&item).value, 50.0);
  // Points of such an item store nothing.
  o->insertSectionPoint(60, nullptr);
  EXPECT_EQ(item.values.size(), 2u);
}

TEST_F(SectionPointTest, PointValuesByIndexObject) {
  auto a = make(0, 100);
  a->setSectionOffsets({50});
  setLinear(*a, {10, 20, 30});
  auto b = make(200, 300);
  auto sampleOf = [&](int32_t point, const Object* other) {
    const Effect::ValueMap m = a->collectPointValues(*a, point, other);
    const Effect::EffectItemNumber* key = other ? &x(*other, 0) : &x(*a, 0);
    return m.contains(key) ? m.at(key).value : -1.0;
  };
  EXPECT_DOUBLE_EQ(sampleOf(0, nullptr), 1.0);
  EXPECT_DOUBLE_EQ(sampleOf(1, nullptr), 2.0);
  EXPECT_DOUBLE_EQ(sampleOf(2, nullptr), 3.0);
  EXPECT_DOUBLE_EQ(sampleOf(9, nullptr), 3.0);
  EXPECT_DOUBLE_EQ(sampleOf(1, b.get()), 2.0);  // keyed to b's item at the same place
  EXPECT_FALSE(a->collectPointValues(*a, 1, b.get()).contains(&x(*a, 0)));
}

TEST_F(SectionPointTest, SetObjectLengthRescalesPointsAndStopsBeforeTheNextObject) {
  auto o = make(0, 100);
  o->setSectionOffsets({20, 50});
  setLinear(*o, {0, 200, 500, 1000});
  make(150, 199);
  ASSERT_TRUE(relaidOut(scene));
  scene.setObjectLength(*o, 201);  // wants 0..200: stops at 149
  EXPECT_EQ(o->end, 149);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{29, 74}));           // x = 1.49
  EXPECT_EQ(x(*o, 0).values, (std::vector<int32_t>{0, 200, 500, 1000}));  // each point keeps its value
  EXPECT_TRUE(scene.layers[0]->orderDirty);
  EXPECT_TRUE(relaidOut(scene));

  scene.setObjectLength(*o, 4);  // 0..3: the points keep a frame each, the end one after them
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(o->end, 3);
  EXPECT_TRUE(relaidOut(scene));

  auto plain = make(300, 310);
  scene.setObjectLength(*plain, 1);
  EXPECT_EQ(plain->end, 301);  // never shorter than two frames this way
  EXPECT_TRUE(relaidOut(scene));
}

TEST_F(SectionPointTest, SetObjectLengthNeverRoundsOntoTheNextObject) {
  // Single-precision scaling rounds the point at 2^24 up to the end.
  auto o = make(0, 16777217);
  o->setSectionOffsets({16777216});
  make(16777219, 16777300);
  ASSERT_TRUE(relaidOut(scene));
  scene.setObjectLength(*o, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(o->end, 16777218);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{16777217}));
  EXPECT_TRUE(relaidOut(scene));
}

TEST_F(SectionPointTest, SetSectionLength) {
  auto o = make(0, 100);
  o->setSectionOffsets({20, 50});
  make(120, 130);
  ASSERT_TRUE(relaidOut(scene));
  scene.setSectionLength(*o, 2, 40);  // the last section: only the end moves
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{20, 50}));
  EXPECT_EQ(o->end, 90);
  scene.setSectionLength(*o, 1, 10);  // an inner one: later points and the end move alike
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{20, 30}));
  EXPECT_EQ(o->end, 70);
  EXPECT_TRUE(relaidOut(scene));
  scene.setSectionLength(*o, 0, 100);  // growth stops before the next object
  EXPECT_EQ(o->end, 119);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{69, 79}));
  EXPECT_TRUE(relaidOut(scene));
  scene.setSectionLength(*o, 1, 0);  // two points never meet
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{69, 70}));
  EXPECT_EQ(o->end, 110);
  EXPECT_TRUE(relaidOut(scene));
  for (int32_t bad : {-1, 3}) scene.setSectionLength(*o, bad, 5);
  EXPECT_EQ(o->end, 110);
}

TEST_F(SectionPointTest, CorrectMediaLength) {
  make(0, 9);
  auto o = make(20, 29);
  make(40, 49);
  ASSERT_TRUE(relaidOut(scene));
  struct Case {
    int32_t length;
    bool fixedEnd;
    int32_t start, end;
  };
  const Case cases[] = {
      {5, false, 20, 24},                         // shrink: the end moves
      {5, true, 25, 29},                          // shrink with the end fixed: the start moves
      {100, false, 20, 39},                       // grow: stops before the next object
      {100, true, 10, 29},                        // grow with the end fixed: stops after the previous object
      {1, false, 20, 20},                         // one frame
      {0, false, 20, 20},   {10, false, 20, 29},  // already that long
  };
  for (const Case& c : cases) {
    o->start = 20;
    o->end = 29;
    scene.correctMediaLength(*o, c.length, c.fixedEnd);
    EXPECT_EQ((std::pair{o->start, o->end}), (std::pair{c.start, c.end})) << c.length << " " << c.fixedEnd;
    EXPECT_TRUE(relaidOut(scene));
  }
  // The first object of a layer never grows before frame 0.
  auto first = scene.layers[0]->objects[0];
  scene.correctMediaLength(*first, 50, true);
  EXPECT_EQ(first->start, 0);
  // Objects with points are not resized this way.
  o->setSectionOffsets({5});
  scene.correctMediaLength(*o, 3, false);
  EXPECT_EQ(o->end, 29);
}

TEST_F(SectionPointTest, LengthChangesInsideAScopeSeeObjectsMovedThere) {
  auto o = make(0, 9);
  auto next = make(50, 59, 1);
  ASSERT_TRUE(relaidOut(scene));
  // Moved onto o's layer in the same scope: the list is not laid out yet.
  scene.moveObjectToLayer(next, 0);
  scene.setObjectLength(*o, 100);
  EXPECT_EQ(o->end, 49);
  EXPECT_TRUE(relaidOut(scene));
}

}  // namespace
