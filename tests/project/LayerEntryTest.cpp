/*
 * Checks how a layer entry finds objects by frame, gives one up and replaces its settings. The
 * fixture puts three objects in rising frame order, the second directly behind the first and a gap
 * before the third, and the tables rely on these positions. Search results are turned into
 * indexes, with -1 for nothing found, so that expectations can be written as plain numbers.
 * Searches that return a reference fall back to one shared empty slot, which is recognised by its
 * address.
 */
#include "project/LayerEntry.h"

#include <gtest/gtest.h>

#include "project/Object.h"

namespace {

using Edit::LayerEntry;

// Objects 10..19, 20..20, 30..49 on layer 0, laid out.
class LayerEntryTest : public testing::Test {
 protected:
  // Ends are inclusive: 10..19 covers ten frames and 20..20 covers one.
  LayerEntryTest() : entry(0) {
    for (auto [s, e] : {std::pair{10, 19}, {20, 20}, {30, 49}}) {
      auto o = std::make_shared<Edit::Object>(nullptr);
      o->start = s;
      o->end = e;
      o->layer = 0;
      entry.objects.push_back(o);
    }
  }
  // The position of an iterator, -1 at the end.
  int32_t at(LayerEntry::ObjectList::const_iterator it) const {
    return it == entry.objects.end() ? -1 : static_cast<int32_t>(it - entry.objects.begin());
  }
  // Compares pointers, so the empty slot matches none of the stored objects and gives -1.
  int32_t indexOf(const std::shared_ptr<Edit::Object>& o) const {
    for (size_t i = 0; i < entry.objects.size(); ++i) {
      if (entry.objects[i] == o) return static_cast<int32_t>(i);
    }
    return -1;
  }

  LayerEntry entry;
};

TEST_F(LayerEntryTest, SearchesAtTheObjectEdges) {
  struct Case {
    int32_t frame;
    int32_t lowerEnd;    // first end >= frame
    int32_t upperStart;  // first start > frame
    int32_t atFrame;     // the object covering the frame
  };
  // Frame 20 sets the bounds apart: 20..20 is the first object with an end of at least 20, index
  // 1, but its start is not greater than 20, so the other search goes on to index 2. In the gap
  // both give 2 and no object covers the frame.
  const Case cases[] = {
      {-5, 0, 0, -1}, {9, 0, 0, -1},  {10, 0, 1, 0},  {19, 0, 1, 0},  {20, 1, 2, 1},
      {21, 2, 2, -1}, {29, 2, 2, -1}, {30, 2, -1, 2}, {49, 2, -1, 2}, {50, -1, -1, -1},
  };
  // The const reference picks the const overloads; calls on the plain entry pick the others.
  const LayerEntry& e = entry;
  for (const Case& c : cases) {
    EXPECT_EQ(at(e.lowerBoundObjectEnd(c.frame)), c.lowerEnd) << c.frame;
    EXPECT_EQ(at(e.upperBoundObjectStart(c.frame)), c.upperStart) << c.frame;
    EXPECT_EQ(indexOf(e.objectAtFrame(c.frame)), c.atFrame) << c.frame;
  }
  // The mutable forms find the same positions.
  EXPECT_EQ(entry.lowerBoundObjectEnd(21) - entry.objects.begin(), 2);
  EXPECT_EQ(entry.upperBoundObjectStart(20) - entry.objects.begin(), 2);
}

TEST_F(LayerEntryTest, NothingFoundIsTheSharedEmptySlot) {
  EXPECT_EQ(&entry.objectAtFrame(25), &LayerEntry::emptySlot());
  EXPECT_FALSE(LayerEntry::emptySlot());
  // The entry is a temporary, yet the slot is the same one, because it belongs to no entry.
  EXPECT_EQ(&LayerEntry(3).objectAtFrame(0), &LayerEntry::emptySlot());
  EXPECT_EQ(&entry.findNearestObject(100, 200), &LayerEntry::emptySlot());
}

TEST_F(LayerEntryTest, NearestObjectToTheMiddle) {
  struct Case {
    int32_t from, to, found;
  };
  // Distance is measured from the middle to the nearest edge and is 0 inside an object. For 35..40
  // the middle 37 lies in 30..49, which is found although it sticks out of the range on both
  // sides.
  const Case cases[] = {
      {0, 40, 1},                // middle 20: the one-frame object itself
      {18, 24, 1},               // middle 21: 10..19 ends 2 away, 20 is 1 away; 30..49 starts after 24
      {15, 27, 1},               // middle 21
      {22, 31, 2},               // 10..19 and 20 end before 22
      {35, 40, 2},  {0, 9, -1},  // nothing starts at or before 9
      {21, 29, -1},              // the gap
  };
  for (const Case& c : cases) {
    EXPECT_EQ(indexOf(entry.findNearestObject(c.from, c.to)), c.found) << c.from << ".." << c.to;
  }
}

TEST_F(LayerEntryTest, OnATieTheEarlierObjectWins) {
  // Middle 25: 20 ends 5 before it, 30 starts 5 after it.
  EXPECT_EQ(indexOf(entry.findNearestObject(15, 35)), 1);
}

TEST_F(LayerEntryTest, RemoveKeepsTheOrderOfTheOthers) {
  const auto middle = entry.objects[1];
  const auto last = entry.objects[2];
  // The list is the only owner of this object, so the call frees it and the raw pointer must not
  // be used afterwards.
  entry.removeObject(entry.objects[0].get());
  ASSERT_EQ(entry.objects.size(), 2u);
  EXPECT_EQ(entry.objects[0], middle);
  EXPECT_EQ(entry.objects[1], last);
}

TEST_F(LayerEntryTest, ResetLayerKeepsTheNumberAndRetiresTheOldSettings) {
  entry.layer->number = 4;
  entry.layer->name = L"BG";
  entry.layer->lock = true;
  // Holding the old settings shows that they are swapped for a new object and not cleared: number
  // 4 moves over, while the old one becomes -1 and keeps its name, so another holder can tell that
  // it is retired.
  const auto old = entry.layer;
  entry.resetLayer();
  EXPECT_NE(entry.layer, old);
  EXPECT_EQ(entry.layer->number, 4);
  EXPECT_TRUE(entry.layer->isDefault());
  EXPECT_EQ(entry.layer->volume, 100.0f);
  EXPECT_EQ(old->number, -1);
  EXPECT_EQ(old->name, L"BG");
}

TEST(LayerEntryStaticTest, TheEmptyEntryIsNumberedMinusOneAndEmpty) {
  const LayerEntry& empty = LayerEntry::emptyEntry();
  EXPECT_EQ(&empty, &LayerEntry::emptyEntry());
  EXPECT_EQ(empty.layer->number, -1);
  EXPECT_TRUE(empty.objects.empty());
}

}  // namespace
