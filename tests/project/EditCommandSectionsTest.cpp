/*
 * Runs the section, length and gap commands on a fixture scene and compares the result as text,
 * one string per layer with each object written as its first and last frame, both included. A
 * typical test places objects, selects targets, calls the command, checks layers() and takes the
 * change back, directly or through expectUndoRedo. The length commands get their numbers from a
 * replaced dialog hook, so a test sets the answer before the call and reads afterwards what was
 * shown. Table-driven tests clear the scene and its undo groups before each row, so no row can
 * pass on the history of the one before.
 */
#include "project/EditCommandSections.h"

#include <gtest/gtest.h>

#include "project/EditHooks.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using ProjectTest::CommandFixture;
namespace Command = Edit::EditCommand;

class EditCommandSectionsTest : public CommandFixture {};

// The length dialog answers with the given values (or Cancel) and keeps what it was shown.
class LengthCommandTest : public CommandFixture {
 protected:
  LengthCommandTest() {
    Edit::EditHooks::instance().lengthDialog = [this](const wchar_t* title, Edit::LengthDialogValues& values) {
      shownTitle = title;
      // Copied before the answer goes in, so shown keeps what the command proposed, even when the
      // dialog is cancelled.
      shown = values;
      if (cancel) return false;
      values.length = answer;
      values.stretch = stretch;
      return true;
    };
  }
  // The hook lambda captures this and the hooks are reached through a shared instance, so leaving
  // it set would let a later test call into a destroyed fixture.
  ~LengthCommandTest() override { Edit::EditHooks::instance().lengthDialog = nullptr; }

  int32_t answer = 0;
  bool stretch = true;
  bool cancel = false;
  std::wstring shownTitle;
  Edit::LengthDialogValues shown;
};

struct InsertCase {
  int32_t length;
  bool stretch;
  std::vector<std::string> after;
};

TEST_F(LengthCommandTest, InsertNullFrameMovesAndStretchesAcrossLayers) {
  // With 10 frames inserted at 20, 0-9 ends before the frame and stays, while 20-29 and 40-49 move
  // to 30-39 and 50-59. Only the object that spans the frame depends on the flag: 10-49 grows to
  // 10-59 when stretched and keeps its place otherwise.
  const InsertCase cases[] = {
      {10, true, {"0-9 30-39", "10-59", "", "50-59"}},
      {10, false, {"0-9 30-39", "10-49", "", "50-59"}},
  };
  for (const InsertCase& c : cases) {
    scene().clear();
    scene().undoGroups.clear();
    place(0, 0, 9);
    place(0, 20, 29);  // starts on the frame: moved
    auto spanning = place(1, 10, 49);
    place(3, 40, 49);
    // Points at offsets 5 (before the frame) and 15 (after it).
    Edit::EditCommand::createSection(spanning, 15);
    Edit::EditCommand::createSection(spanning, 25);
    answer = c.length;
    stretch = c.stretch;
    const std::vector<std::string> before = layers();
    // Drops whatever the setup logged, so that lines[0] below is the command's own line.
    lines.clear();
    Command::insertNullFrame(20);
    EXPECT_EQ(shownTitle, L"空のフレームを挿入");
    EXPECT_TRUE(shown.hasStretch && shown.stretch);
    EXPECT_EQ(infoLines(), (std::vector<std::string>{"Edit::EditCommand::insertNullFrame: insert null frame length=" +
                                                     std::to_string(c.length)}));
    EXPECT_EQ(lines[0].layersAtLog, before);
    // Offsets count from the object's start at 10. The point at frame 25 lies after the inserted
    // frames and goes from 15 to 15 + 10 = 25 if the object stretches; the one at frame 15 lies
    // before them and stays at 5.
    EXPECT_EQ(spanning->sectionOffsets, c.stretch ? (std::vector<int32_t>{5, 25}) : (std::vector<int32_t>{5, 15}));
    expectUndoRedo(before, c.after);
  }
}

TEST_F(LengthCommandTest, InsertNullFramePastTheLastFrameChangesNothing) {
  place(0, 100, 2147483000);
  // The object's end would become 2147483000 + 1000 = 2147484000, above the int32_t maximum of
  // 2147483647. The command has to throw with the layers and the log as they were.
  answer = 1000;
  EXPECT_ANY_THROW(Command::insertNullFrame(50));
  EXPECT_EQ(layers(), std::vector<std::string>{"100-2147483000"});
  EXPECT_TRUE(infoLines().empty());
}

TEST_F(LengthCommandTest, CancelOrZeroLengthDoNothing) {
  place(0, 10, 20);
  answer = 0;
  Command::insertNullFrame(0);
  cancel = true;
  // A usable length, so here it is the dialog's false return alone that keeps the object in place.
  answer = 5;
  Command::insertNullFrame(0);
  EXPECT_EQ(layers(), std::vector<std::string>{"10-20"});
  EXPECT_TRUE(infoLines().empty());
}

struct ObjectLengthCase {
  int32_t answer;
  std::vector<std::string> after;
};

TEST_F(LengthCommandTest, ChangeObjectLengthOfEveryTarget) {
  // The new end is start + length - 1, so 20 turns 5-14 into 5-24. With the huge length that sum
  // would pass the int32_t maximum, and the end stops at 2147483647 instead.
  const ObjectLengthCase cases[] = {
      {20, {"0-19 30-39", "5-24"}},
      // A length below 1 counts as 1; the model keeps an object at least two frames long.
      {0, {"0-1 30-39", "5-6"}},
      // Growth stops before the next object; a huge length does not overflow.
      {2147483647, {"0-29 30-39", "5-2147483647"}},
  };
  for (const ObjectLengthCase& c : cases) {
    scene().clear();
    scene().undoGroups.clear();
    auto a = place(0, 0, 9);
    place(0, 30, 39);
    auto b = place(1, 5, 14);
    // The object at 30-39 stays unselected: it is the obstacle that holds the first target's end
    // at 29.
    select({a, b});
    answer = c.answer;
    const std::vector<std::string> before = layers();
    Command::changeObjectLength();
    EXPECT_EQ(shownTitle, L"オブジェクトの長さを変更");
    // Both targets are 10 frames long, so the proposed value is the same whichever of them it is
    // read from.
    EXPECT_EQ(shown.length, 10);
    EXPECT_FALSE(shown.hasStretch);
    expectUndoRedo(before, c.after);
  }
}

TEST_F(LengthCommandTest, ChangeSectionLengthMovesTheLaterPoints) {
  auto o = place(0, 0, 99);
  Edit::EditCommand::createSection(o, 40);
  // Section 0 runs from the start to the point at 40. Cutting it to 10 takes 30 frames out, which
  // moves the point from 40 to 10 and the object's end from 99 to 69.
  answer = 10;
  Command::changeSectionLength(o, 0);
  EXPECT_EQ(shownTitle, L"区間の長さを変更");
  EXPECT_EQ(shown.length, 40);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{10}));
  EXPECT_EQ(layers(), std::vector<std::string>{"0-69"});
  undo->undo();
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{40}));
  EXPECT_EQ(layers(), std::vector<std::string>{"0-99"});
  // The last section is measured to the end; an index past it does nothing.
  Command::changeSectionLength(o, 1);
  // The last section is the end frame minus the point, 99 - 40 = 59. The answer 10 is applied by
  // the same measure and puts the end at 40 + 10 = 50.
  EXPECT_EQ(shown.length, 59);
  EXPECT_EQ(layers(), std::vector<std::string>{"0-50"});
  // Emptied so that a title can only come from the next call; with two sections, index 2 has to
  // return before the dialog opens.
  shownTitle.clear();
  Command::changeSectionLength(o, 2);
  EXPECT_TRUE(shownTitle.empty());
}

struct CreateCase {
  std::vector<std::pair<int32_t, int32_t>> existing;
  int32_t frame;
  std::vector<std::string> after;
};

TEST_F(EditCommandSectionsTest, CreateObjectTakesTheFirstFreeRun) {
  // A free frame 100 gives the full length, 100-180, and an object at 150 cuts it to 100-149. If
  // 100 is taken, the start moves behind the objects in the way: past 200 to 201, or past 200 and
  // 210 to 211, where the object at 250 ends the run at 249.
  const CreateCase cases[] = {
      {{}, 100, {"100-180"}},
      {{{150, 300}}, 100, {"100-149 150-300"}},
      {{{50, 200}}, 100, {"50-200 201-281"}},
      {{{50, 200}, {201, 210}, {250, 400}}, 100, {"50-200 201-210 211-249 250-400"}},
  };
  for (const CreateCase& c : cases) {
    scene().clear();
    scene().undoGroups.clear();
    // The length of a new object depends on the zoom: 81 frames at 10000, but 41 at the 20000 of
    // the next test.
    scene().zoom.setValue(10000);
    for (const auto& [s, e] : c.existing) place(0, s, e);
    const std::vector<std::string> before = layers();
    lines.clear();
    Command::createObject(L"図形", 0, c.frame);
    ASSERT_EQ(infoLines().size(), 1u);
    EXPECT_EQ(lines[0].layersAtLog, before) << "logged before the change";
    EXPECT_EQ(infoLines()[0],
              "Edit::EditCommand::createObject: create object [図形] layer=0 frame=" + std::to_string(c.frame));
    ASSERT_TRUE(scene().focusObject());
    expectUndoRedo(before, c.after);
  }
}

TEST_F(EditCommandSectionsTest, CreateObjectExtendsTheLayersAndCallsBack) {
  scene().zoom.setValue(20000);
  std::shared_ptr<Edit::Object> seen;
  Command::createObject(L"図形", 2, 10,
                        [&](const std::shared_ptr<Edit::Object>& o, Edit::UpdateSection&) { seen = o; });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->layer, 2);
  EXPECT_EQ(scene().focusObject(), seen);
  // An object on layer 2 makes layers 0 and 1 show up as empty strings; the empty list as the
  // state before requires undo to leave no layer listed.
  expectUndoRedo({}, {"", "", "10-50"});
}

TEST_F(EditCommandSectionsTest, CreateObjectWithAnUnknownNameRecordsNothing) {
  EXPECT_ANY_THROW(Command::createObject(L"no such effect", 0, 0));
  EXPECT_EQ(layers(), std::vector<std::string>{});
  // An undo group may already be open when the command throws, so an empty group counts as nothing
  // recorded.
  EXPECT_TRUE(scene().undoGroups.empty() || scene().undoGroups.front()->items.empty());
}

TEST_F(EditCommandSectionsTest, SectionPointsAddedAndDeleted) {
  auto o = place(0, 0, 99);
  Command::createSection(o, 40);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{40}));
  // On a point the new one goes one frame later.
  Command::createSection(o, 40);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{40, 41}));
  select({o});
  // A frame beside a point deletes nothing and records nothing.
  const size_t groups = scene().undoGroups.size();
  lines.clear();
  Command::deleteSection(45);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{40, 41}));
  // num is not the number of deleted points: it is 1 for the one selected object, although frame
  // 45 hits neither 40 nor 41.
  EXPECT_EQ(infoLines(), (std::vector<std::string>{"Edit::EditCommand::deleteSection: delete section frame=45 num=1"}));
  Command::deleteSection(41);
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{40}));
  EXPECT_GT(scene().undoGroups.size(), groups);
  undo->undo();
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{40, 41}));
  undo->redo();
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{40}));
}

TEST_F(EditCommandSectionsTest, DeleteSectionByIndexLogsTheObjectStart) {
  auto o = place(1, 20, 99);
  Command::createSection(o, 50);
  lines.clear();
  // Section 1 begins at the only point, so deleting it removes that point. Frame 50 on an object
  // starting at 20 is offset 30, the value undo has to restore.
  Command::deleteSection(o, 1);
  EXPECT_TRUE(o->sectionOffsets.empty());
  EXPECT_EQ(infoLines(),
            (std::vector<std::string>{"Edit::EditCommand::deleteSection: delete section layer=1 frame=20 section=1"}));
  undo->undo();
  EXPECT_EQ(o->sectionOffsets, (std::vector<int32_t>{30}));
}

TEST_F(EditCommandSectionsTest, CreateSectionAtAFrameSkipsTargetsWithoutRoom) {
  auto a = place(0, 0, 99);
  auto b = place(1, 60, 99);
  select({a, b});
  // Frame 50 is inside 0-99 but before the start of 60-99; skipping b must not keep a from getting
  // its point.
  Command::createSection(50);
  EXPECT_EQ(a->sectionOffsets, (std::vector<int32_t>{50}));
  EXPECT_TRUE(b->sectionOffsets.empty());
  undo->undo();
  EXPECT_TRUE(a->sectionOffsets.empty());
}

struct GapCase {
  std::vector<std::pair<int32_t, int32_t>> objects;
  // Indices into objects, in the order they are placed.
  std::vector<size_t> selected;
  std::vector<std::string> after;
};

TEST_F(EditCommandSectionsTest, RemoveObjectLeftGapClosesEachTargetsGap) {
  // The objects after a target move along with it: closing the gap of 5 before 5-9 also takes
  // 20-29 to 15-24. With two targets the second gap is closed on top of the first shift, so 40-49
  // goes to 30-39 and then to 20-29. An object already at frame 0 has no gap.
  const GapCase cases[] = {
      {{{0, 9}, {20, 29}}, {0}, {"0-9 20-29"}},
      {{{5, 9}, {20, 29}}, {0}, {"0-4 15-24"}},
      {{{0, 9}, {20, 29}, {40, 49}}, {1}, {"0-9 10-19 30-39"}},
      {{{0, 9}, {20, 29}, {40, 49}}, {1, 2}, {"0-9 10-19 20-29"}},
  };
  for (const GapCase& c : cases) {
    scene().clear();
    scene().undoGroups.clear();
    std::vector<std::shared_ptr<Edit::Object>> objects;
    for (const auto& [s, e] : c.objects) objects.push_back(place(0, s, e));
    // Each call adds to the selection; the row with two targets relies on that.
    for (size_t i : c.selected) select({objects[i]});
    const std::vector<std::string> before = layers();
    Command::removeObjectLeftGap();
    // The command empties the selection even in the row where nothing moves.
    EXPECT_TRUE(scene().selection.objects.empty());
    // Without a move there is no change to undo, so the undo check would have nothing to work on.
    if (c.after == before) {
      EXPECT_EQ(layers(), before);
      continue;
    }
    expectUndoRedo(before, c.after);
  }
}

TEST_F(EditCommandSectionsTest, CommandsWithoutTargetsLogNothing) {
  // The object covers frame 15 but is not selected, and position alone does not make it a target.
  place(0, 10, 20);
  Command::removeObjectLeftGap();
  Command::createSection(15);
  Command::deleteSection(15);
  EXPECT_TRUE(infoLines().empty());
}

}  // namespace
