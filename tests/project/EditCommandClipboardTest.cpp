// Copy, paste and duplicate through the object clipboard, and the copy of a whole scene.
#include "project/EditCommandClipboard.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/project/CommandTestSupport.h"

namespace {

using Edit::Object;
using ObjectPtr = std::shared_ptr<Object>;
using Table = std::vector<std::string>;
namespace Command = Edit::EditCommand;

class EditCommandClipboardTest : public ProjectTest::CommandFixture {};

TEST_F(EditCommandClipboardTest, CopyFillsTheClipboardWithoutAScope) {
  ObjectPtr a = place(0, 0, 10);
  ObjectPtr b = place(2, 5, 8);
  // The selection order is reversed on purpose: the clipboard keeps that order, so layer 2 comes
  // before layer 0.
  select({b, a});
  edit->objectClipboard.addCopy(*a);  // replaced by the copy
  const uint64_t edits = Edit::EditService::editCounter();
  Command::copyObject();
  EXPECT_EQ(infoLines(), (Table{"Edit::EditCommand::copyObject: copy object num=2"}));
  EXPECT_EQ(clipboard(), (Table{"2:5-8", "0:0-10"}));
  // An unchanged edit counter and an empty history show that copying is not treated as an edit.
  EXPECT_EQ(Edit::EditService::editCounter(), edits);
  EXPECT_TRUE(scene().undoGroups.empty());
  // The selection stays.
  EXPECT_EQ(scene().selection.objects.size(), 2u);
  // Later changes of the sources do not reach the copies.
  a->start = 3;
  // The clipboard holds objects of its own, so moving a source afterwards changes nothing here.
  EXPECT_EQ(clipboard(), (Table{"2:5-8", "0:0-10"}));
}

TEST_F(EditCommandClipboardTest, PasteKeepsRelativeLayersAndFrames) {
  place(2, 100, 150);
  place(3, 200, 300);
  place(4, 120, 130);
  for (const auto& o : scene().layers[2]->objects) select({o});
  for (const auto& o : scene().layers[3]->objects) select({o});
  for (const auto& o : scene().layers[4]->objects) select({o});
  Command::copyObject();
  scene().selection.clear();
  const Table before = layers();
  lines.clear();
  // The smallest layer and the smallest start of the copies, 2 and 100, are mapped to the
  // requested 0 and 0. So 200-300 on layer 3 becomes 100-200 on layer 1, and 120-130 on layer 4
  // becomes 20-30 on layer 2.
  Command::pasteObject(0, 0);
  EXPECT_EQ(infoLines(), (Table{"Edit::EditCommand::pasteObject: paste object num=3"}));
  // The log line is written while the scene still has its old layout, before any copy is placed.
  EXPECT_EQ(lines[0].layersAtLog, before);
  // The pasted objects are neither selected nor focused.
  EXPECT_TRUE(scene().selection.objects.empty());
  EXPECT_EQ(scene().focusObject(), nullptr);
  expectUndoRedo(before, Table{"0-50", "100-200", "20-30 100-150", "200-300", "120-130"});
  EXPECT_EQ(clipboard().size(), 3u);  // kept for further pastes
}

TEST_F(EditCommandClipboardTest, PastingTwiceMovesBehindTheFirstPaste) {
  ObjectPtr a = place(0, 10, 20);
  ObjectPtr b = place(1, 15, 40);
  group({a, b});
  select({a, b});
  Command::copyObject();
  scene().selection.clear();
  // The earliest start, 10, goes to frame 100, and the other copy keeps its distance of 5, giving
  // 105-130.
  Command::pasteObject(3, 100);
  const Table once = layers();
  ASSERT_EQ(once, (Table{"10-20g1", "15-40g1", "", "100-110g2", "105-130g2"}));
  // Layer 4 is free from 131 and its copy starts 5 frames after the first, so the whole paste
  // moves to 126. Both copies shift by the same 26 frames and keep their relation.
  Command::pasteObject(3, 100);
  // The copy for layer 3 alone would fit from frame 111, the one for layer 4 only from 131: every
  // layer is tested again at each new offset, and the layers stay those asked for.
  expectUndoRedo(once, Table{"10-20g1", "15-40g1", "", "100-110g2 126-136g3", "105-130g2 131-156g3"});
  // One new group per paste; the copied objects keep theirs.
  EXPECT_EQ(a->group->members.size(), 2u);
}

TEST_F(EditCommandClipboardTest, PasteTreatsALayersCopiesAsOneBlock) {
  ObjectPtr a = place(0, 0, 10);
  ObjectPtr b = place(0, 50, 60);
  place(5, 30, 40);
  select({a, b});
  Command::copyObject();
  scene().selection.clear();
  // Clearing 30-40 puts the block's start at 41, so the second copy, 50 frames into the block,
  // lands on 91.
  Command::pasteObject(5, 0);
  // 30-40 lies in the gap between the copies, but the block 0-60 does not fit before it.
  EXPECT_EQ(layers(), (Table{"0-10 50-60", "", "", "", "", "30-40 41-51 91-101"}));
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(scene()));
}

TEST_F(EditCommandClipboardTest, PasteAtTheCursor) {
  ObjectPtr a = place(0, 0, 10);
  select({a});
  Command::copyObject();
  scene().cursorLayer = 2;
  scene().cursorFrame = 40;
  // Without arguments the target is the scene's cursor layer and cursor frame.
  Command::pasteObject();
  EXPECT_EQ(layers(), (Table{"0-10", "", "40-50"}));
}

TEST_F(EditCommandClipboardTest, PasteNeverPassesTheLargestFrame) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  // This object fills layer 0 up to the largest frame, so no later offset can ever be free there.
  place(0, 0, kLast);
  ObjectPtr a = place(1, 0, 10);
  select({a});
  Command::copyObject();
  const Table before = layers();
  const uint64_t edits = Edit::EditService::editCounter();
  Command::pasteObject(0, 0);
  EXPECT_EQ(layers(), before);
  // The refused paste must not count as an edit.
  EXPECT_EQ(Edit::EditService::editCounter(), edits);
  // The three lines are the copy, the paste and then the warning, so the paste is logged before
  // the search for room fails.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].type, "WARN");
  // The clipboard can be pasted again elsewhere.
  Command::pasteObject(2, kLast - 10);
  EXPECT_EQ(layers().back(), std::to_string(kLast - 10) + "-" + std::to_string(kLast));
}

// Both forms, with and without a position, return before logging anything.
TEST_F(EditCommandClipboardTest, PasteOfAnEmptyClipboardDoesNothing) {
  Command::pasteObject(0, 0);
  Command::pasteObject();
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(layers().empty());
}

TEST_F(EditCommandClipboardTest, DuplicateGoesBelowWhereTheFramesAreFree) {
  ObjectPtr a = place(0, 10, 20);
  place(1, 15, 16);
  select({a});
  // The copy keeps its frames and looks for a layer. On layer 1 it would overlap 15-16, so it goes
  // to layer 2.
  Command::duplicateObject();
  EXPECT_EQ(infoLines(), (Table{"Edit::EditCommand::duplicateObject: duplicate object num=1"}));
  EXPECT_TRUE(edit->objectClipboard.objects.empty());  // the clipboard is not touched
  expectUndoRedo(Table{"10-20", "15-16"}, Table{"10-20", "15-16", "10-20"});
}

TEST_F(EditCommandClipboardTest, DuplicateStartsBelowTheLowestTarget) {
  ObjectPtr a = place(2, 0, 10);
  ObjectPtr b = place(4, 5, 15);
  group({a, b});
  scene().setFocusObject(a);
  select({a, b});
  // An offset of 1 would also fit, on the free layers 3 and 5, yet it is not used. The two copies
  // keep their distance of two layers, get a group of their own, and leave the focus on a.
  Command::duplicateObject();
  // Offset 2: layers 4 and 6; 4 holds b, so offset 3: layers 5 and 7.
  expectUndoRedo(Table{"", "", "0-10g1", "", "5-15g1"}, Table{"", "", "0-10g1", "", "5-15g1", "0-10g2", "", "5-15g2"});
  EXPECT_EQ(scene().focusObject(), a);
}

TEST_F(EditCommandClipboardTest, CopyFromTakesTheSettingsLayersAndObjects) {
  Edit::Scene source{4, 1};
  source.width = 640;
  source.videoRate = 24;
  source.cursorFrame = 12;
  source.rangeStart = 3;
  source.name = L"Original";
  auto a = source.createObject(L"図形", 1, 0, 10);
  auto b = source.createObject(L"図形", 3, 5, 9);
  auto c = source.createObject(L"図形", 3, 20, 30);
  group({a, c});
  b->name = L"b";
  // Layer 5 has a setting but no object, so lastLayer stays 3 and the copy should not take this
  // layer over.
  source.ensureLayer(5);
  source.layers[5]->layer->hide = true;
  source.layers[2]->layer->name = L"Two";
  source.layers[3]->layer->lock = true;
  source.relayoutObjects();
  ASSERT_EQ(source.lastLayer, 3);

  Edit::Scene copy{7, 2};
  // Size, rate and cursor are taken over, while the range is reset, and the id and the name that
  // goes with it remain those of the receiving scene.
  copy.copyFrom(source);
  EXPECT_EQ(copy.width, 640);
  EXPECT_EQ(copy.videoRate, 24);
  EXPECT_EQ(copy.cursorFrame, 12);
  EXPECT_EQ(copy.rangeStart, -1);
  EXPECT_EQ(copy.name, L"Scene7");
  EXPECT_EQ(copy.id, 7);
  EXPECT_EQ(ProjectTest::layerTable(copy), (Table{"", "0-10g1", "", "5-9 20-30g1"}));
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(copy));
  EXPECT_EQ(copy.layers[2]->layer->name, L"Two");
  EXPECT_TRUE(copy.layers[3]->layer->lock);
  EXPECT_EQ(copy.layers[3]->layer->number, 3);
  // Only the layers up to the last one with objects.
  EXPECT_TRUE(copy.layerEntry(5).layer->isDefault());
  const ObjectPtr& copyOfB = copy.layers[3]->objects[0];
  EXPECT_EQ(copyOfB->name, L"b");
  // Effects are built anew for the copy, so editing one scene cannot reach the other.
  EXPECT_NE(copyOfB->effects[0], b->effects[0]);
  // The copies of a and c share a group again, but a new one that does not list the source
  // objects.
  EXPECT_NE(copy.layers[1]->objects[0]->group, a->group);
  EXPECT_TRUE(copy.undoGroups.empty());
}

TEST_F(EditCommandClipboardTest, PlacingWithTheFocusFlagFocusesTheFirstObject) {
  ObjectPtr a = place(0, 0, 10);
  ObjectPtr b = place(1, 0, 10);
  Edit::ObjectList list;
  // b is added first although it lies on the lower layer, so the test can tell the first object in
  // the list from the topmost one.
  list.addCopy(*b);
  list.addCopy(*a);
  list.getBounds();
  std::vector<ObjectPtr> heard;
  struct FocusListener : Event::EventInstance {
    explicit FocusListener(std::vector<ObjectPtr>& heard) {
      // The listener keeps a reference to the vector, which is declared before it and so is
      // destroyed after it.
      eventService->focusObjectListeners.add(this, [&heard](Event::EventService::ObjectRef o) { heard.push_back(o); });
    }
  } listener(heard);
  // The arguments are added to the copies' own positions: layers 0 and 1 become 2 and 3, and both
  // ranges move to 100-110.
  list.place(2, 100, true);
  ASSERT_EQ(layers(), (Table{"0-10", "0-10", "100-110", "100-110"}));
  EXPECT_EQ(scene().focusObject(), scene().layers[3]->objects[0]);
  // Focus is reported exactly once, for the object that ends up focused.
  EXPECT_EQ(heard, (std::vector<ObjectPtr>{scene().layers[3]->objects[0]}));
  EXPECT_TRUE(list.layerExtents.empty());
}

TEST_F(EditCommandClipboardTest, PlacingPastTheLargestFrameIsRefusedBeforeAnyChange) {
  ObjectPtr a = place(0, 0, 10);
  ObjectPtr b = place(1, 100, 110);
  Edit::ObjectList list;
  list.addCopy(*a);
  list.addCopy(*b);
  const Table before = layers();
  const size_t history = scene().undoGroups.size();
  // With this offset the first copy still fits, but the second would end at 110 - 105 = 5 frames
  // past the largest value. As the layout stays unchanged, the whole list is checked before the
  // first object is placed.
  const int32_t offset = std::numeric_limits<int32_t>::max() - 105;
  EXPECT_NE(ProjectTest::errorOf([&] { list.place(0, offset, false); }).find("invalid object range"),
            std::string::npos);
  // A layer offset of -1 would put the first copy above layer 0, which is refused with the same
  // error.
  EXPECT_NE(ProjectTest::errorOf([&] { list.place(-1, 0, false); }).find("invalid object range"), std::string::npos);
  EXPECT_EQ(layers(), before);
  EXPECT_EQ(scene().undoGroups.size(), history);
}

TEST_F(EditCommandClipboardTest, ClosingTheProjectEmptiesTheClipboard) {
  select({place(0, 0, 10)});
  Command::copyObject();
  ASSERT_EQ(clipboard().size(), 1u);
  // Closing must drop the copies as well as the scene's objects, so the paste that follows finds
  // nothing to place.
  edit->closeProject();
  EXPECT_TRUE(clipboard().empty());
  Command::pasteObject(0, 0);
  EXPECT_TRUE(layers().empty());
}

}  // namespace
