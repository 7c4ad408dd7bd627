/*
 * Checks the commands that align selected objects to a reference and the one that spaces them
 * evenly. The fixture places and selects objects, a command runs, and the layout is compared as
 * text, one string per layer with inclusive start-end frames. The layout saved before the command
 * lets the same check cover undo and redo. The reference is either passed in or, when null, taken
 * from the selection.
 */
#include "project/EditCommandAlign.h"

#include <gtest/gtest.h>

#include <functional>

#include "project/EditCommandSections.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using ProjectTest::CommandFixture;
namespace Command = Edit::EditCommand;

class EditCommandAlignTest : public CommandFixture {};

struct AlignCase {
  const char* name;
  std::function<void(const std::shared_ptr<Edit::Object>&)> command;
  std::vector<std::string> after;
};

// Layer 0: 100-149 (reference, selected); layer 1: 20-29, 130-179 (selected); layer 2: 110-199
// (selected) with 40-59 before it.
TEST_F(EditCommandAlignTest, AlignEdgesAgainstTheReferenceLayer) {
  // The plain forms shift an edge and so change the length, while the move forms keep it: 110-199
  // is 90 frames, so ending at 149 it starts at 60, directly behind 40-59.
  const AlignCase cases[] = {
      {"start", Command::alignObjectStart, {"100-149", "20-29 100-179", "40-59 100-199"}},
      {"end", Command::alignObjectEnd, {"100-149", "20-29 130-149", "40-59 110-149"}},
      {"start end", Command::alignObjectStartEnd, {"100-149", "20-29 100-149", "40-59 100-149"}},
      {"move start", Command::moveAlignObjectStart, {"100-149", "20-29 100-149", "40-59 100-189"}},
      {"move end", Command::moveAlignObjectEnd, {"100-149", "20-29 100-149", "40-59 60-149"}},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    // History and selection must go along with the objects, or a case would start with what the
    // previous one left.
    scene().clear();
    scene().undoGroups.clear();
    scene().selection.clear();
    auto r = place(0, 100, 149);
    place(1, 20, 29);
    auto b = place(1, 130, 179);
    place(2, 40, 59);
    auto d = place(2, 110, 199);
    select({r, b, d});
    const std::vector<std::string> before = layers();
    c.command(r);
    EXPECT_EQ(scene().selection.objects.size(), 3u);
    expectUndoRedo(before, c.after);
  }
}

TEST_F(EditCommandAlignTest, AlignStartKeepsThePointsFrames) {
  auto a = place(1, 100, 199);
  auto b = place(2, 130, 229);
  Command::createSection(b, 160);
  select({b, a});  // selected last: layer 1 is the reference
  lines.clear();
  Command::alignObjectStart(nullptr);
  EXPECT_EQ(
      infoLines(),
      (std::vector<std::string>{"Edit::EditCommand::alignObjectStart: align object start layer=1 start=100 end=199"}));
  EXPECT_EQ(layers(), (std::vector<std::string>{"", "100-199", "100-229"}));
  EXPECT_EQ(b->sectionOffsets, (std::vector<int32_t>{60}));
  // Towards a later start it stops one frame before the first point.
  scene().selection.clear();
  // The start is written directly, without a command, so the layer is marked dirty and laid out
  // again before the next align.
  a->start = 170;
  scene().layers[1]->orderDirty = true;
  scene().relayoutObjects();
  select({b, a});
  Command::alignObjectStart(nullptr);
  EXPECT_EQ(b->start, 159);
  EXPECT_EQ(b->sectionOffsets, (std::vector<int32_t>{1}));
}

TEST_F(EditCommandAlignTest, MoveAlignPacksTheSpanWithUnselectedObjects) {
  auto r = place(0, 0, 9);
  auto a = place(1, 10, 19);
  place(1, 25, 29);
  auto b = place(1, 40, 49);
  select({a, b, r});
  const std::vector<std::string> before = layers();
  // The unselected 25-29 moves along and the gaps close: lengths 10, 5 and 10 packed from frame 0
  // end at 24.
  Command::moveAlignObjectStart(r);
  expectUndoRedo(before, {"0-9", "0-9 10-14 15-24"});
}

struct EvenCase {
  std::vector<std::pair<int32_t, int32_t>> objects;
  std::vector<std::string> after;
};

TEST_F(EditCommandAlignTest, ChangeObjectSpaceEvenly) {
  // The span from the first start to the last end is shared out: 0-99 is 100 frames for three
  // objects, giving 34, 33 and 33; 10-41 is 32 frames for four, giving 8 apiece.
  const EvenCase cases[] = {
      {{{0, 9}, {50, 59}, {90, 99}}, {"0-33 34-66 67-99"}},
      {{{0, 0}, {1, 1}}, {"0-0 1-1"}},
      {{{10, 10}, {20, 20}, {30, 30}, {41, 41}}, {"10-17 18-25 26-33 34-41"}},
  };
  for (const EvenCase& c : cases) {
    scene().clear();
    scene().undoGroups.clear();
    scene().selection.clear();
    for (const auto& [s, e] : c.objects) select({place(0, s, e)});
    const std::vector<std::string> before = layers();
    Command::changeObjectSpaceEvenly();
    // When the objects already fill their span evenly, there is no second layout for undo and redo
    // to switch between.
    if (before == c.after) {
      EXPECT_EQ(layers(), before);
      continue;
    }
    expectUndoRedo(before, c.after);
  }
}

TEST_F(EditCommandAlignTest, NothingSelectedDoesNothing) {
  auto o = place(0, 10, 20);
  // A focused object does not stand in for an empty selection.
  scene().setFocusObject(o);
  Command::alignObjectStart(nullptr);
  Command::changeObjectSpaceEvenly();
  EXPECT_TRUE(infoLines().empty());
}

}  // namespace
