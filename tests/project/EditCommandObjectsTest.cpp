// Delete, split, cut and trim: the layers before and after, the clipboard, the selection, the
// cursor and the frame range, and each command undone and redone.
#include "project/EditCommandObjects.h"

#include <gtest/gtest.h>

#include <limits>

#include "effect/EffectBase.h"
#include "project/CommandHooks.h"
#include "project/EditCommandClipboard.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using Edit::Object;
using ProjectTest::EventRecordingEffect;
using ObjectPtr = std::shared_ptr<Object>;
using Table = std::vector<std::string>;
namespace Command = Edit::EditCommand;

// Hears the frame-range listeners (list 2).
struct RangeListener : Event::EventInstance {
  // The callback keeps this object's address, so a listener has to stay where it was made; a copy
  // would not hear anything.
  RangeListener() {
    eventService->frameSelectionListeners.add(this, [this](int32_t s, int32_t e) { heard.emplace_back(s, e); });
  }
  // Every notice in order, so a test sees repeated notices as well as wrong values.
  std::vector<std::pair<int32_t, int32_t>> heard;
};

// Adds the length of the undo history and a way to set the frame range to the common command
// fixture.
class EditCommandObjectsTest : public ProjectTest::CommandFixture {
 protected:
  size_t historySize() { return scene().undoGroups.size(); }
  // Writes the two fields directly and tells no listener, so what a RangeListener hears comes from
  // the command under test. Both fields at -1 mean that there is no range.
  void setRange(int32_t from, int32_t to) {
    scene().rangeStart = from;
    scene().rangeEnd = to;
  }
};

TEST_F(EditCommandObjectsTest, DeleteRemovesTheTargets) {
  ObjectPtr a = place(0, 0, 10);
  ObjectPtr b = place(0, 20, 30);
  ObjectPtr c = place(1, 0, 10);
  select({c, a});
  scene().setFocusObject(a);
  const Table before = layers();
  Command::deleteObject();
  EXPECT_EQ(infoLines(), (Table{"Edit::EditCommand::deleteObject: delete object num=2"}));
  // Logging comes before the removal, so the noted layers still hold both targets.
  EXPECT_EQ(lines[0].layersAtLog, before);
  EXPECT_TRUE(scene().selection.objects.empty());
  EXPECT_FALSE(a->selected);
  EXPECT_EQ(scene().focusObject(), nullptr);  // the relayout found it detached
  EXPECT_EQ(historySize(), 1u);
  // Layer 1 is empty now and does not appear: the table leaves off empty layers at the end, though
  // it keeps one that lies between used layers.
  expectUndoRedo(before, Table{"20-30"});
}

// An object exists but is neither selected nor in focus. The commands are called without a range
// and then with one, so both ways through cut and trim must stop before logging or opening an
// edit.
TEST_F(EditCommandObjectsTest, CommandsWithoutTargetsDoNothing) {
  place(0, 0, 10);
  const uint64_t edits = Edit::EditService::editCounter();
  Command::deleteObject();
  Command::splitObject(5);
  Command::cutObject(true);
  Command::trimObject();
  setRange(0, 5);
  Command::cutObjectRange(false);
  Command::trimObject();
  Command::copyObject();
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(Edit::EditService::editCounter(), edits);
  EXPECT_EQ(layers(), (Table{"0-10"}));
}

// The given frame becomes the first frame of the right piece: 50 turns 0-100 into 0-49 and 50-100.
// At the start frame no left piece would remain, and 101 lies past the end, so neither splits
// anything.
TEST_F(EditCommandObjectsTest, SplitAtTheFrame) {
  struct Case {
    int32_t frame;
    Table after;
  };
  const Case cases[] = {
      {50, {"0-49 50-100"}},
      {0, {"0-100"}},           // the start frame: unchanged
      {100, {"0-99 100-100"}},  // the end frame: a right piece of one frame
      {101, {"0-100"}},
  };
  for (const Case& c : cases) {
    ObjectPtr o = place(0, 0, 100);
    select({o});
    const Table before = layers();
    const size_t history = historySize();
    lines.clear();
    Command::splitObject(c.frame);
    // Logged with the count of all targets, also when none spans the frame.
    EXPECT_EQ(infoLines(),
              (Table{"Edit::EditCommand::splitObject: split object num=1 frame=" + std::to_string(c.frame)}));
    EXPECT_EQ(lines[0].layersAtLog, before);
    // The selection is emptied even when the frame cut nothing.
    EXPECT_TRUE(scene().selection.objects.empty());
    if (c.after == before) {
      EXPECT_EQ(layers(), before);
      EXPECT_EQ(historySize(), history);  // nothing recorded
    } else {
      expectUndoRedo(before, c.after);
    }
    scene().clear();
  }
}

// The g numbers in the tables are given in the order the groups are met. After the split g1 holds
// the left pieces, g2 the right pieces and g3 is the old group.
TEST_F(EditCommandObjectsTest, SplitGroupsTheLeftAndTheRightPiecesApart) {
  ObjectPtr a = place(0, 0, 100);
  ObjectPtr b = place(1, 20, 80);
  ObjectPtr c = place(2, 0, 100);
  ObjectPtr outside = place(3, 60, 90);
  group({a, b, c, outside});
  select({a, b, outside});
  const Table before = layers();
  Command::splitObject(50);
  // c was not a target, outside does not span 50: both keep the old group, which holds only its
  // old members.
  expectUndoRedo(before, Table{"0-49g1 50-100g2", "20-49g1 50-80g2", "0-100g3", "60-90g3"});
  EXPECT_EQ(c->group->members.size(), 4u);
}

TEST_F(EditCommandObjectsTest, SplitHandsTheFocusToTheRightPieceAndTellsTheInput) {
  // A recording input stands in for a real one, so the notices sent to the pieces can be read
  // back.
  registry.prototypes[L"記録"] = std::make_shared<EventRecordingEffect>(ProjectTest::EffectSpec{L"記録", 1, 1, 1});
  ObjectPtr o = place(0, 10, 40, L"記録");
  scene().setFocusObject(o);
  Command::splitObject(25);
  const ObjectPtr& right = scene().layers[0]->objects[1];
  EXPECT_EQ(scene().focusObject(), right);
  // Both pieces, not just the new right one, are told once. Each notice names the piece itself,
  // its own input effect and the object that was split.
  for (const ObjectPtr& piece : scene().layers[0]->objects) {
    auto& input = dynamic_cast<EventRecordingEffect&>(*piece->effects[0]);
    ASSERT_EQ(input.events.size(), 1u);
    EXPECT_EQ(input.events[0].kind, Effect::ItemEventKind::Split);
    EXPECT_EQ(input.events[0].object.lock(), piece);
    EXPECT_EQ(input.events[0].effect.lock(), piece->effects[0]);
    EXPECT_EQ(input.events[0].splitSource.lock(), o);
  }
  expectUndoRedo(Table{"10-40"}, Table{"10-24 25-40"});
}

// The cut goes through the copy command, which is why two lines are logged. Both note the
// untouched layers, so the copy is finished before anything is removed.
TEST_F(EditCommandObjectsTest, CutWithoutARangeCopiesThenRemoves) {
  ObjectPtr a = place(0, 0, 10);
  ObjectPtr b = place(0, 20, 30);
  ObjectPtr c = place(0, 40, 50);
  ObjectPtr d = place(1, 30, 40);
  group({a, d});
  select({b, a, d});
  const Table before = layers();
  Command::cutObject(false);
  EXPECT_EQ(infoLines(), (Table{"Edit::EditCommand::cutObject: cut object num=3",
                                "Edit::EditCommand::copyObject: copy object num=3"}));
  EXPECT_EQ(lines[0].layersAtLog, before);
  EXPECT_EQ(lines[1].layersAtLog, before);
  // The clipboard follows the order of selection and not the order in time. The object at index 1
  // below is therefore the copy of a.
  EXPECT_EQ(clipboard(), (Table{"0:20-30", "0:0-10", "1:30-40"}));
  EXPECT_EQ(edit->objectClipboard.objects[1]->group, a->group);  // copies keep their group
  EXPECT_TRUE(scene().selection.objects.empty());
  expectUndoRedo(before, Table{"40-50"});
}

// Each of the two objects cut from layer 0 frees 11 frames. The object at 40 moves back by 11 to
// 29, and the one at 80 by 22 to 58. Layer 1 lost nothing and stays.
TEST_F(EditCommandObjectsTest, CutWithoutARangeClosesTheGapsOfItsLayers) {
  place(0, 0, 10);
  ObjectPtr b = place(0, 20, 30);
  place(0, 40, 50);
  ObjectPtr d = place(0, 60, 70);
  place(0, 80, 90);
  place(1, 25, 35);
  // Selected last to first, so the result must not depend on the order of the targets.
  select({d, b});
  const Table before = layers();
  Command::cutObject(true);
  expectUndoRedo(before, Table{"0-10 29-39 58-68", "25-35"});
}

TEST_F(EditCommandObjectsTest, CutARangeClosingTheGap) {
  struct Case {
    int32_t cursor;
    int32_t movedTo;
  };
  // The range 50 to 150 takes out 101 frames. A cursor behind it moves back by that much, so 200
  // becomes 99 and 152 becomes 51. A cursor inside it, such as 120, goes to the range start, and
  // one at or before the start stays.
  const Case cases[] = {{200, 99}, {120, 50}, {40, 40}, {50, 50}, {151, 50}, {152, 51}};
  for (const Case& c : cases) {
    ObjectPtr a = place(0, 0, 100);
    ObjectPtr b = place(0, 101, 200);
    ObjectPtr far = place(1, 300, 400);
    select({a, b, far});
    setRange(50, 150);
    scene().cursorFrame = c.cursor;
    RangeListener listener;
    int repaints = 0;
    Edit::CommandHooks::instance().repaintTimeGauge = [&] { ++repaints; };
    lines.clear();
    const Table before = layers();
    Command::cutObject(true);
    // The count covers all targets, including the one at 300 that the range does not touch.
    EXPECT_EQ(infoLines(), (Table{"Edit::EditCommand::cutObject: cut range object num=3"}));
    EXPECT_EQ(clipboard(), (Table{"0:50-100", "0:101-150"}));
    EXPECT_EQ(scene().cursorFrame, c.movedTo) << c.cursor;
    EXPECT_EQ(scene().rangeStart, -1);
    EXPECT_EQ(scene().rangeEnd, -1);
    // Exactly one notice, with -1 for both ends: closing the gap uses up the range and says so
    // once.
    EXPECT_EQ(listener.heard, (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}}));
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(scene().selection.objects.empty());
    // The other layer held nothing inside the range: it does not move.
    expectUndoRedo(before, Table{"0-49 50-99", "300-400"});
    // The repaint hook refers to this round's local counter, so it has to be removed before that
    // counter goes away.
    Edit::CommandHooks::instance() = Edit::CommandHooks{};
    scene().clear();
  }
}

// The five targets meet the range in every way: reaching over its start, lying inside, ending in
// it, starting in it and staying clear. The parts inside go to the clipboard and the rest stays at
// its old frames, so the later parts do not move up.
TEST_F(EditCommandObjectsTest, CutARangeWithoutClosingKeepsTheRangeAndTheCursor) {
  ObjectPtr a = place(0, 0, 100);
  ObjectPtr inside = place(1, 60, 70);
  ObjectPtr before60 = place(2, 0, 55);
  ObjectPtr after = place(3, 120, 200);
  ObjectPtr outside = place(4, 300, 310);
  group({inside, a});
  select({a, inside, before60, after, outside});
  setRange(50, 150);
  scene().cursorFrame = 120;
  RangeListener listener;
  const Table before = layers();
  Command::cutObject(false);
  // With the gap left open the range still makes sense, so it is kept and no listener is told.
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(scene().rangeStart, 50);
  EXPECT_EQ(scene().rangeEnd, 150);
  EXPECT_EQ(scene().cursorFrame, 120);
  // The pieces carry no group; a whole object inside the range keeps its own.
  EXPECT_EQ(clipboard(), (Table{"0:50-100", "1:60-70", "2:50-55", "3:120-150"}));
  EXPECT_EQ(edit->objectClipboard.objects[0]->group, nullptr);
  EXPECT_EQ(edit->objectClipboard.objects[1]->group, inside->group);
  expectUndoRedo(before, Table{"0-49g1", "", "0-49", "151-200", "300-310"});
}

// Frames 40 to 59 lie in the middle of 0-100, so two parts remain, 0-39 and 60-100. Both stay in
// the group with the mate, and the focus goes to the later part.
TEST_F(EditCommandObjectsTest, CutOutOfTheMiddleKeepsBothEndsInTheGroup) {
  ObjectPtr a = place(0, 0, 100);
  ObjectPtr mate = place(1, 0, 10);
  group({a, mate});
  scene().setFocusObject(a);
  setRange(40, 59);
  Command::cutObjectRange(false);  // the focus object is the target
  EXPECT_EQ(clipboard(), (Table{"0:40-59"}));
  const ObjectPtr& last = scene().layers[0]->objects[1];
  EXPECT_EQ(scene().focusObject(), last);
  EXPECT_EQ(last->group, mate->group);
  EXPECT_EQ(scene().layers[0]->objects[0]->group, mate->group);
  expectUndoRedo(Table{"0-100g1", "0-10g1"}, Table{"0-39g1 60-100g1", "0-10g1"});
}

// Objects meeting the range 30 to 50 join the selection unless their layer is locked. One that was
// selected beforehand is cut even on a locked layer.
TEST_F(EditCommandObjectsTest, CutSelectedRangeSelectsWhatTheRangeMeets) {
  place(0, 0, 30);
  place(0, 40, 60);
  place(0, 100, 120);
  ObjectPtr lockedSelected = place(1, 45, 55);
  place(1, 0, 44);
  place(2, 35, 80);
  select({lockedSelected});
  scene().layers[1]->layer->lock = true;
  // The first object ends at 30, so it meets the range in a single frame and loses just that one.
  // On layer 0 that makes 1 + 11 frames cut, and the object at 100 moves back by 12 to 88 although
  // it was never a target.
  setRange(30, 50);
  const Table before = layers();
  Command::cutSelectedRange(true);
  EXPECT_EQ(infoLines(), (Table{"Edit::EditCommand::cutObject: cut range object num=4"}));
  EXPECT_EQ(clipboard(), (Table{"1:45-50", "0:30-30", "0:40-50", "2:35-50"}));
  // Each layer closes its own gaps; the object of the locked layer that was not selected stays.
  expectUndoRedo(before, Table{"0-29 39-48 88-108", "0-44 45-49", "35-64"});
}

// Without a range nothing can meet it, so the command must return before it touches the selection.
TEST_F(EditCommandObjectsTest, CutSelectedRangeNeedsARange) {
  place(0, 0, 30);
  Command::cutSelectedRange(false);
  EXPECT_TRUE(scene().selection.objects.empty());
  EXPECT_TRUE(lines.empty());
}

// The part inside the range is kept and moved to the target's old start. For 30 to 60 that is 31
// frames, now at 0-30, and the clipboard gets the two ends, 0-29 and 61-100. When the range
// reaches past an end of the target, only one piece is cut off.
TEST_F(EditCommandObjectsTest, TrimKeepsTheRangeAtWhereTheTargetBegan) {
  struct Case {
    int32_t from, to;
    bool others;  // an object inside the range and one outside it, neither trimmed
    Table after;
    Table clipboard;
  };
  const Case cases[] = {
      {30, 60, true, {"0-30", "40-50", "200-300"}, {"0:0-29", "0:61-100"}},
      {50, 200, false, {"0-50"}, {"0:0-49"}},
      {0, 49, false, {"0-49"}, {"0:50-100"}},
  };
  for (const Case& c : cases) {
    select({place(0, 0, 100)});
    // These two join the target already selected, so the log counts three, although only the first
    // one changes.
    if (c.others) select({place(1, 40, 50), place(2, 200, 300)});
    setRange(c.from, c.to);
    RangeListener listener;
    lines.clear();
    const Table before = layers();
    Command::trimObject();
    EXPECT_EQ(infoLines(),
              (Table{"Edit::EditCommand::trimObject: clip object num=" + std::string(c.others ? "3" : "1")}));
    EXPECT_EQ(lines[0].layersAtLog, before);
    EXPECT_EQ(clipboard(), c.clipboard) << c.from << ".." << c.to;
    EXPECT_EQ(scene().rangeStart, -1);
    // The kept part has moved away from the range, so the range is dropped, with a single notice.
    EXPECT_EQ(listener.heard, (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}}));
    expectUndoRedo(before, c.after);
    scene().clear();
  }
}

TEST_F(EditCommandObjectsTest, TrimOfTheFocusObjectHandsTheFocusToTheKeptPart) {
  ObjectPtr o = place(0, 10, 100);
  scene().setFocusObject(o);
  // The ten frames 20 to 29 are kept and moved back to the object's start at 10, which gives
  // 10-19.
  setRange(20, 29);
  Command::trimObject();
  ASSERT_EQ(layers(), (Table{"10-19"}));
  EXPECT_EQ(scene().focusObject(), scene().layers[0]->objects[0]);
  expectUndoRedo(Table{"10-100"}, Table{"10-19"});
}

// The range ends at the largest int32_t, so the frame after it cannot be held in that type.
// Working out what remains behind the range must not overflow into a stray piece.
TEST_F(EditCommandObjectsTest, ARangeAtTheLargestFrame) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  ObjectPtr o = place(0, kLast - 100, kLast);
  select({o});
  setRange(kLast - 10, kLast);
  Command::cutObject(true);
  EXPECT_EQ(clipboard(), (Table{"0:" + std::to_string(kLast - 10) + "-" + std::to_string(kLast)}));
  // Only the left part is left, ending one frame before the range.
  EXPECT_EQ(layers(), (Table{std::to_string(kLast - 100) + "-" + std::to_string(kLast - 11)}));
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(scene()));
}

TEST_F(EditCommandObjectsTest, AFailedSplitLeavesNoStrayPieces) {
  ObjectPtr first = place(0, 0, 100);
  ObjectPtr broken = place(1, 0, 100);
  // Gives the second target an effect whose definition can be removed without harming the first
  // target.
  broken->replaceEffect(L"ぼかし", nullptr);
  select({first, broken});
  // The chain copy of the second target fails: its definition is gone.
  registry.prototypes.erase(L"ぼかし");
  // The failure reaches the caller as an error, after the first target has already been handled.
  EXPECT_NE(ProjectTest::errorOf([] { Command::splitObject(50); }).find("not found effect."), std::string::npos);
  // The first target was split and recorded; the second is whole, without pieces beside it.
  ASSERT_TRUE(ProjectTest::sceneIsConsistent(scene()));
  EXPECT_EQ(layers(), (Table{"0-49 50-100", "0-100"}));
  EXPECT_EQ(broken->layer, 1);
  // The half-done command is still one undo step, so a single undo joins the first target again.
  undo->undo();
  EXPECT_EQ(layers(), (Table{"0-100", "0-100"}));
}

TEST_F(EditCommandObjectsTest, RemoveFrameRangesMovesEachLayerByItsOwnRanges) {
  // Layer 0 gets an object before all ranges, then one after each further closed gap, so every
  // amount of shift shows up once.
  place(0, 0, 9);
  place(0, 30, 39);
  place(0, 60, 69);
  place(0, 100, 109);
  place(1, 50, 59);
  place(2, 40, 49);
  const Table before = layers();
  {
    // The inner block ends the edit before the layers are compared.
    Edit::UpdateSection scope = edit->beginEdit();
    scope.relayout = true;
    // Started before the ranges are removed, so that the moves are part of an undo step.
    scope.beginUndo();
    // Unsorted, with a range after the last object; layer 2 closes no gap, layer 7 does not exist.
    scope.removeFrameRanges({{0, {{70, 79}, {10, 19}, {200, 300}, {40, 44}}}, {1, {{0, 9}}}, {7, {{0, 5}}}});
  }
  // 30-39 moves by 10; 60-69 by 15; 100-109 by 25 (the range after it does not count).
  expectUndoRedo(before, Table{"0-9 20-29 45-54 75-84", "40-49", "40-49"});
}

}  // namespace
