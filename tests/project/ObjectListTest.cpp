// Object lists: copies, their bounds and the placement tests.
#include "project/ObjectList.h"

#include <gtest/gtest.h>

#include <limits>

#include "project/EditCommand.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using Edit::Object;
using Edit::ObjectList;
using ObjectPtr = std::shared_ptr<Object>;

class ObjectListTest : public ProjectTest::RegistryFixture {
 protected:
  ObjectPtr make(int32_t layer, int32_t start, int32_t end) { return scene.createObject(L"図形", layer, start, end); }
  // A list of copies of objects that are not in the scene.
  ObjectList listOf(std::initializer_list<std::tuple<int32_t, int32_t, int32_t>> frames) {
    Edit::Scene source{9, 0};
    ObjectList list;
    for (const auto& [layer, start, end] : frames) list.addCopy(*source.createObject(L"図形", layer, start, end));
    return list;
  }

  Edit::Scene scene{1, 0};
};

TEST_F(ObjectListTest, ACopyIsDetachedAndSharesOnlyTheGroup) {
  ObjectPtr o = make(2, 10, 40);
  o->name = L"title";
  o->camera = false;
  o->setSectionOffsets({5});
  auto group = std::make_shared<Edit::Group>();
  o->joinGroup(group);
  ObjectList list;
  list.addCopy(*o);
  ASSERT_EQ(list.objects.size(), 1u);
  const Object& copy = *list.objects[0];
  EXPECT_EQ(copy.layer, 2);
  EXPECT_EQ(copy.start, 10);
  EXPECT_EQ(copy.end, 40);
  EXPECT_EQ(copy.name, L"title");
  EXPECT_FALSE(copy.camera);
  EXPECT_EQ(copy.sectionOffsets, (std::vector<int32_t>{5}));
  EXPECT_EQ(ProjectTest::chainNames(copy), ProjectTest::chainNames(*o));
  EXPECT_NE(copy.effects[0], o->effects[0]);
  EXPECT_GT(copy.serial, o->serial);
  EXPECT_EQ(copy.group, group);
  EXPECT_EQ(group->members.size(), 1u);  // the copy did not join
  // No layer list holds the copy.
  EXPECT_EQ(scene.layers[2]->objects.size(), 1u);
}

TEST_F(ObjectListTest, BoundsAndLayerExtents) {
  ObjectList empty;
  empty.minLayer = empty.maxLayer = empty.minStart = empty.maxEnd = 7;
  empty.getBounds();
  EXPECT_EQ(std::vector<int32_t>({empty.minLayer, empty.maxLayer, empty.minStart, empty.maxEnd}),
            std::vector<int32_t>({0, 0, 0, 0}));

  ObjectList one = listOf({{3, 20, 30}});
  one.layerExtents[3] = {0, 100};  // overwritten by the single copy
  one.getBounds();
  EXPECT_EQ(std::vector<int32_t>({one.minLayer, one.maxLayer, one.minStart, one.maxEnd}),
            std::vector<int32_t>({3, 3, 20, 30}));
  EXPECT_EQ(one.layerExtents.at(3).minStart, 20);
  EXPECT_EQ(one.layerExtents.at(3).maxEnd, 30);

  ObjectList several = listOf({{4, 100, 150}, {2, 200, 300}, {4, 10, 20}, {3, 160, 170}});
  several.getBounds();
  EXPECT_EQ(std::vector<int32_t>({several.minLayer, several.maxLayer, several.minStart, several.maxEnd}),
            std::vector<int32_t>({2, 4, 10, 300}));
  ASSERT_EQ(several.layerExtents.size(), 3u);
  EXPECT_EQ(several.layerExtents.at(4).minStart, 10);
  EXPECT_EQ(several.layerExtents.at(4).maxEnd, 150);
  EXPECT_EQ(several.layerExtents.at(2).minStart, 200);
}

TEST_F(ObjectListTest, CanPlaceAtMovesBehindTheObjectInTheWay) {
  make(0, 30, 40);
  make(1, 0, 100);
  make(1, 130, 140);
  scene.relayoutObjects();
  // On one layer the copies 0..10 and 50..60 count as the block 0..60: the object at 30..40 is in
  // the way although it would fit in the gap.
  ObjectList list = listOf({{5, 0, 10}, {5, 50, 60}});
  list.getBounds();
  struct Case {
    int32_t layerOffset;
    int64_t frameOffset;
    bool fits;
    int64_t movedTo;
  };
  const Case cases[] = {
      {-5, 0, false, 41},                           // behind 30..40
      {-5, 41, true, 41},    {-5, -31, true, -31},  // 30..40 starts after the block
      {-4, 0, false, 101},                          // behind 0..100 on layer 1
      {-4, 101, false, 141},                        // 101..161 meets 130..140
      {-4, 141, true, 141},  {0, 0, true, 0},       // layer 5 is empty
      {-6, 0, true, 0},                             // above the first layer: the empty entry
  };
  for (const Case& c : cases) {
    int64_t f = c.frameOffset;
    EXPECT_EQ(list.canPlaceAt(scene, c.layerOffset, f), c.fits) << c.layerOffset << "/" << c.frameOffset;
    EXPECT_EQ(f, c.movedTo) << c.layerOffset << "/" << c.frameOffset;
  }
}

TEST_F(ObjectListTest, CanPlaceAtLayerOffsetSteps) {
  make(2, 0, 50);
  make(3, 60, 70);
  make(5, 66, 80);
  scene.relayoutObjects();
  ObjectList list = listOf({{2, 20, 30}, {4, 65, 66}});
  list.getBounds();
  int32_t a = 0;
  std::vector<int32_t> tried;
  while (!list.canPlaceAtLayerOffset(scene, a)) tried.push_back(a);
  // 0 collides on layer 2, 1 on layer 5 (with the copy of layer 4), 2 is free on layers 4 and 6.
  EXPECT_EQ(tried, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(a, 2);
  a = -1;  // layer 4's copy at 65..66 lands on layer 3's 60..70
  EXPECT_FALSE(list.canPlaceAtLayerOffset(scene, a));
  EXPECT_EQ(a, 0);
}

TEST_F(ObjectListTest, FramesPastTheLargestOneDoNotFit) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  make(0, 0, kLast);
  scene.relayoutObjects();
  ObjectList list = listOf({{0, 0, 0}});
  list.getBounds();
  int64_t f = 0;
  EXPECT_FALSE(list.canPlaceAt(scene, 0, f));
  EXPECT_EQ(f, static_cast<int64_t>(kLast) + 1);
  EXPECT_FALSE(list.fitsFrames(f));
  EXPECT_TRUE(list.fitsFrames(kLast));
  EXPECT_FALSE(list.fitsFrames(-1));
}

TEST_F(ObjectListTest, CommandTargets) {
  ObjectPtr a = make(0, 0, 10);
  ObjectPtr b = make(1, 0, 10);
  EXPECT_TRUE(Edit::EditCommand::getTargets(scene).empty());
  scene.setFocusObject(a);
  EXPECT_EQ(Edit::EditCommand::getTargets(scene), (std::vector<ObjectPtr>{a}));
  a->layer = -1;  // a detached focus object is no target
  EXPECT_TRUE(Edit::EditCommand::getTargets(scene).empty());
  a->layer = 0;
  scene.selection.add(scene, b);
  scene.selection.add(scene, a);
  EXPECT_EQ(Edit::EditCommand::getTargets(scene), (std::vector<ObjectPtr>{b, a}));
}

}  // namespace
