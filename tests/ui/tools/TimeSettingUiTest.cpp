// The time-curve window under Xvfb: its targets and caption, the editor's hit test, drags with their
// limits, Shift and snaps, points added and deleted, copy and paste, seeking, the drawing, and one
// undo step a gesture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effect/MovementBase.h"
#include "effect/MovementParamsManager.h"
#include "effect/Movements.h"
#include "platform/window/MessageBox.h"
#include "project/EditCommandObjects.h"
#include "project/UpdateSection.h"
#include "tests/support/MenuTexts.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/tools/ToolSettingTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/settings/EffectItemNumberControl.h"
#include "ui/window/PopupMenu.h"

namespace {

using namespace ToolSettingTest;
using Component::EffectTimeSettingControl;
using Component::TimeCurveTarget;
using Values = std::vector<double>;
using Point = EffectTimeSettingControl::ControlAnchor;

// Curves in these tests are flat lists. Four numbers are the two end handles of a curve from (0,0)
// to (1,1). Longer lists give four numbers a point: time, value, and the handle's two offsets. An
// empty list is the straight line, which the editor shows as two points with handles of 0.25,
// 0.25.
class TimeSettingUiTest : public ToolSettingFixture {
 protected:
  // A focused text object whose X (with Y and Z) takes a time curve; the editor 420 x 220.
  std::shared_ptr<Edit::Object> placeTarget(const Values& curve = {}) {
    // The order matters: x has its time movement and its curve before the object gets the focus,
    // because taking the focus is what makes the editor look for a target and load its points.
    // With 420 x 220 the graph is 400 x 200 inside a margin of 10, so time t lies at x = 10 + 400t
    // and value v at y = 10 + 200(1 - v).
    auto o = placeText(0, L"abc");
    giveTimeMovement(*o, drawEffect(*o).x);
    drawEffect(*o).x.timeCurve = curve;
    focus(o);
    sizeEditor(420, 220);
    return o;
  }
  // A press on the editor's point (control coordinates), a drag by (dx, dy) and the release, as
  // the mouse service hands them to the editor.
  void dragAt(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    // hitTest tells whether the hovered part changed, not whether something was hit. It returns
    // false when the same part was already hovered, so the hover state is checked as well. The
    // press that follows acts on that hovered part.
    ASSERT_TRUE(editor().hitTest(x, y) || editor().hoverPart != EffectTimeSettingControl::PartNone) << x << "," << y;
    editor().onLeftDown(x, y);
    editor().onDragMove(dx, dy);
    editor().onLeftUp(x + dx, y + dy);
  }
  // This is the item's own list, not a copy. Writing through it makes no undo step and does not
  // tell the editor, so a test that does so must refresh the editor by setControlPoints or by an
  // edit section with updateTimeSetting.
  Values& curve(const Edit::Object& o) { return drawEffect(o).x.timeCurve; }
  // Whether the one-pixel cursor line on the pixel boundary at x tints the two columns beside it
  // towards the cursor colour, against the column 15 pixels on (near the graph's top).
  bool cursorLineAt(int32_t x) {
    // Both neighbouring columns are tried because a line on a pixel boundary may tint either one.
    // The nearer of them must beat the plain column by more than 60, so a background that merely
    // resembles the cursor colour does not count.
    const int32_t plain = colorDistance(editorPixel(x + 15, 5), kFrameCursor);
    return std::min(colorDistance(editorPixel(x - 1, 5), kFrameCursor),
                    colorDistance(editorPixel(x, 5), kFrameCursor)) < plain - 60;
  }
  // The size is asserted first, since the loop indexes both lists by the expected length. The
  // tolerance of 1e-9 absorbs rounding from the pixel conversions, yet still tells 1 - 1e-7 from
  // 1.
  static void expectValues(const Values& actual, const Values& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " [" << i << "]";
  }
  static std::vector<std::wstring> menuTexts(Window::PopupMenu& menu) { return TestSupport::menuTexts(menu.menu()); }
};

// ---- targets ----

TEST_F(TimeSettingUiTest, TheFocusObjectsFirstTimeCurveItemBecomesTheTargetAndTheCaptionNamesIt) {
  auto o = placeText(0, L"abc");
  focus(o);
  EXPECT_EQ(editor().targetItem, nullptr) << "no item takes a curve yet";
  EXPECT_EQ(timeWindow().caption.titleText.text, L"時間制御");
  EXPECT_EQ(timeWindow().caption.titleText.textBrush, Control::BrushSlot(Window::StyleBrushList::TextDisable));

  // The object already has the focus when x gets its movement, so the focus is dropped and given
  // again to make the editor search anew.
  giveTimeMovement(*o, drawEffect(*o).x);
  focus(nullptr);
  focus(o);
  // The text object's input is searched in its output, and the group is named whole.
  EXPECT_EQ(editor().targetItem, &drawEffect(*o).x);
  EXPECT_EQ(editor().targetEffect, o->effects[1]);
  EXPECT_EQ(timeWindow().caption.titleText.text, L"テキスト [X,Y,Z] 直線移動(時間制御)");
  EXPECT_EQ(timeWindow().caption.titleText.textBrush, Control::BrushSlot(Window::StyleBrushList::Text));

  // The group is offered once; the zoom takes a curve too and comes after it.
  giveTimeMovement(*o, drawEffect(*o).zoom);
  const std::vector<TimeCurveTarget> targets = TimeCurveTarget::collect(o);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].getLabel(), L"テキスト [X,Y,Z]");
  EXPECT_EQ(targets[1].getLabel(), L"テキスト [拡大率]");
  // The label starts with the item it was built from and goes round the group: y gives Y,Z,X where
  // x gave X,Y,Z.
  EXPECT_EQ((TimeCurveTarget{o, o->effects[1], &drawEffect(*o).y}).getLabel(), L"テキスト [Y,Z,X]");
  Window::PopupMenu menu;
  timeWindow().fillTargetMenu(menu, targets);
  EXPECT_EQ(menuTexts(menu), (std::vector<std::wstring>{L"テキスト [X,Y,Z]", L"テキスト [拡大率]"}));
  // The check mark follows the current target, which is still x at this point; the zoom is only
  // offered.
  EXPECT_TRUE(Platform::getMenuItemStateByPosition(menu.menu(), 0) & Platform::MenuChecked);
  EXPECT_FALSE(Platform::getMenuItemStateByPosition(menu.menu(), 1) & Platform::MenuChecked);
  // Command ids count up from kFirstCommandId in menu order, so adding 1 picks the second entry,
  // the zoom.
  menu.runCommand(Window::PopupMenu::kFirstCommandId + 1);
  EXPECT_EQ(editor().targetItem, &drawEffect(*o).zoom);

  focus(nullptr);
  EXPECT_EQ(editor().targetItem, nullptr);
  EXPECT_TRUE(editor().points.empty());
  EXPECT_EQ(timeWindow().caption.titleText.text, L"時間制御");
}

TEST_F(TimeSettingUiTest, AnItemOfALaterFilterIsOfferedButNotTakenAndAHiddenWindowTakesNothing) {
  auto o = placeText(0, L"abc");
  o->replaceEffect(L"ぼかし", nullptr);
  ASSERT_EQ(o->effects.size(), 3u);
  auto& blur = dynamic_cast<RegistryTest::TestEffect&>(*o->effects[2]);
  // Only the blur at effects[2] has a curve now. The automatic choice on focus passes over it,
  // while collect still lists it for the menu.
  giveTimeMovement(*o, blur.strength);
  focus(o);
  EXPECT_EQ(editor().targetItem, nullptr);
  const std::vector<TimeCurveTarget> targets = TimeCurveTarget::collect(o);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].item, &blur.strength);

  // With x taking a curve a visible window would pick it on focus, so the null target below can
  // only come from the window being hidden.
  giveTimeMovement(*o, drawEffect(*o).x);
  Control::hideClient(timeWindow());
  ASSERT_TRUE(timeWindow().hidden());
  focus(nullptr);
  focus(o);
  EXPECT_EQ(editor().targetItem, nullptr) << "the window does not follow while hidden";
}

TEST_F(TimeSettingUiTest, TheClockIconAndAChosenTimeMovementTargetTheItemUnlessTheOptionIsOff) {
  auto o = placeText(0, L"abc");
  focus(o);
  Component::EffectItemNumberControl* zoomRow = nullptr;
  for (const auto& block : panel().effectSettings) {
    for (const auto& row : block->itemControls) {
      if (row->getItem() == &drawEffect(*o).zoom)
        zoomRow = dynamic_cast<Component::EffectItemNumberControl*>(row.get());
    }
  }
  ASSERT_NE(zoomRow, nullptr);
  Effect::MovementDefine& define = (*registry)->findMovement(kTimeMovement);

  // With the option at 0 the row still stores the new movement in the item, but the editor's
  // target is left as it was.
  timeWindow().ShowWindowTargetMovement = 0;
  zoomRow->updateMovement(o, define);
  EXPECT_EQ(drawEffect(*o).zoom.movement, &timeMovement());
  EXPECT_EQ(editor().targetItem, nullptr) << "the option is off";

  // The icon targets the item whatever the option says.
  zoomRow->label.onIconClick(zoomRow->label, 0, 0);
  EXPECT_EQ(editor().targetItem, &drawEffect(*o).zoom);

  focus(nullptr);
  focus(o);
  timeWindow().ShowWindowTargetMovement = 1;
  // Hidden after the focus has returned, so the window must both reappear and switch to x when the
  // movement is chosen. The zoom has a time movement too, but x is the item whose row is used.
  Control::hideClient(timeWindow());
  Component::EffectItemNumberControl* xRow = nullptr;
  for (const auto& block : panel().effectSettings) {
    for (const auto& row : block->itemControls) {
      if (row->getItem() == &drawEffect(*o).x) xRow = dynamic_cast<Component::EffectItemNumberControl*>(row.get());
    }
  }
  ASSERT_NE(xRow, nullptr);
  xRow->updateMovement(o, define);
  EXPECT_FALSE(timeWindow().hidden()) << "the window shows";
  EXPECT_EQ(editor().targetItem, &drawEffect(*o).x);
}

TEST_F(TimeSettingUiTest, AScopeRefreshReloadsTheCurveOrLetsGoOfATargetThatLeft) {
  auto o = placeTarget({0.5, 0, 0.5, 0});
  ASSERT_EQ(editor().targetItem, &drawEffect(*o).x);
  // A change elsewhere that asks for the refresh: the editor shows the item's new list.
  {
    // The inner block closes the edit section before the editor is examined, as the refresh comes
    // with the end of the section and not with the write to the list.
    Edit::UpdateSection scope = (*edit)->beginEdit();
    scope.target = o;
    scope.updateTimeSetting = true;
    curve(*o) = {0.1, 0.2, 0.3, 0.4};
  }
  // The four-number form is expanded to two points: (0,0) with handle 0.1, 0.2 and (1,1) with
  // handle 0.3, 0.4.
  EXPECT_EQ(editor().points, (EffectTimeSettingControl::ControlAnchorList{{0, 0, 0.1, 0.2}, {1, 1, 0.3, 0.4}}));
  // A scope about another object leaves the window alone.
  auto other = placeText(1, L"x");
  {
    Edit::UpdateSection scope = (*edit)->beginEdit();
    scope.target = other;
    scope.updateTimeSetting = true;
    curve(*o) = {};
  }
  // The item's list is already empty here. A reload would have shown the straight line's 0.25, so
  // 0.1 proves that the section for the other object did not touch the editor.
  EXPECT_EQ(editor().points.front().hx, 0.1);
  // A movement without a curve, then the object deleted: the target goes at the next refresh.
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Effect::MovementBase& plain = *(*registry)->findMovement(L"直線移動").movement();
  // Deletion has to come last, since the loop goes on using the same object. The first case names
  // no target object in its section, and the editor still has to notice that its item lost the
  // curve.
  const Case cases[] = {{"plain movement",
                         [&] {
                           Edit::UpdateSection scope = (*edit)->beginEdit();
                           scope.updateTimeSetting = true;
                           drawEffect(*o).x.setMovement(plain, *o);
                         }},
                        {"deleted", [] { Edit::EditCommand::deleteObject(); }}};
  for (const Case& c : cases) {
    // The previous round took the curve movement away, so each round restores it and sets the
    // target by hand before making its change.
    giveTimeMovement(*o, drawEffect(*o).x);
    timeWindow().setTargetItem(o, drawEffect(*o).x);
    ASSERT_EQ(editor().targetItem, &drawEffect(*o).x) << c.what;
    c.change();
    EXPECT_EQ(editor().targetItem, nullptr) << c.what;
    EXPECT_EQ(timeWindow().caption.titleText.text, L"時間制御") << c.what;
  }
}

// ---- the editor ----

TEST_F(TimeSettingUiTest, TheGraphMapsTimeAndProgressToPixelsAndTheNearestPartWins) {
  // Three points: the ends at (0,0) and (1,1) and an inner one at (0.25, 0.75). On the 400 x 200
  // graph the inner point is at pixel x = 10 + 100 = 110 and y = 10 + 50 = 60. Its handle of 0.1,
  // 0 reaches 40 pixels to either side, to 150 and 70.
  placeTarget({0, 0, 0.25, 0.25, 0.25, 0.75, 0.1, 0, 1, 1, 0.25, 0.25});
  ASSERT_EQ(editor().graphWidth, 400);
  ASSERT_EQ(editor().graphHeight, 200);
  using C = EffectTimeSettingControl;
  struct Case {
    int32_t x, y;
    int32_t part, index;
  };
  // An inner point has one stored handle that is mirrored to both sides, while an end point has
  // only the side facing into the graph. The last point's handle of 0.25, 0.25 therefore ends at
  // (0.75, 0.75), pixel (310, 60).
  const Case cases[] = {
      {110, 60, C::PartInnerPoint, 1},   // (0.25, 0.75)
      {121, 60, C::PartInnerPoint, 1},   // 11 pixels away
      {122, 66, C::PartNone, -1},        // 12 and more: nothing
      {150, 60, C::PartHandleAfter, 1},  // + (0.1, 0) = 40 pixels
      {70, 60, C::PartHandleBefore, 1},  {10, 210, C::PartEndPoint, 0},
      {110, 160, C::PartHandleAfter, 0},  // the first point's handle end
      {310, 60, C::PartHandleBefore, 2}, {410, 10, C::PartEndPoint, 2},
  };
  for (const Case& c : cases) {
    editor().hitTest(c.x, c.y);
    EXPECT_EQ(editor().hoverPart, c.part) << c.x << "," << c.y;
    EXPECT_EQ(editor().hoverIndex, c.index) << c.x << "," << c.y;
  }
  // The last case already hovered this end point, so asking again reports no change although the
  // point is hit.
  EXPECT_FALSE(editor().hitTest(410, 10)) << "unchanged";
}

TEST_F(TimeSettingUiTest, DragsKeepTheEndsInTimeAndTheInnerPointsBetweenTheirNeighbours) {
  // The middle point stands at (0.5, 0.5), pixel (210, 110), and the end of its following handle
  // at (250, 110).
  const Values three{0, 0, 0.25, 0.25, 0.5, 0.5, 0.1, 0, 1, 1, 0.25, 0.25};
  struct Case {
    const char* what;
    Values start;
    int32_t x, y, dx, dy;
    bool shift;
    Values expected;
  };
  // Offsets become values by dividing by 400 across and by 200 up. For a point, Shift compares the
  // drag's offsets: 40 against 13 keeps the time, 0.5 + 0.1 = 0.6. For a handle it compares the
  // resulting handle: a drag of 10, -15 makes it 50 by 15 pixels, so it turns horizontal at 50/400
  // = 0.125 even though the drag itself was mostly vertical. For snaps, 110 + 93 = 203 is 7 pixels
  // from the zero row 210, while 201 is 9 away and stays at 9/200 = 0.045.
  const Case cases[] = {
      {"an end point keeps its time", {}, 10, 210, 100, -50, false, {0, 0.25, 0.25, 0.25, 1, 1, 0.25, 0.25}},
      {"an end point's handle stays in the graph", {}, 110, 160, 0, -400, false, {0.25, 1, 0.25, 0.25}},
      // Of the handle's two halves clamped to the graph the longer is kept.
      {"past the next point",
       three,
       210,
       110,
       400,
       0,
       false,
       {0, 0, 0.25, 0.25, 1 - 1e-7, 0.5, 0.1, 0, 1, 1, 0.25, 0.25}},
      {"up past the top", three, 210, 110, 0, -300, false, {0, 0, 0.25, 0.25, 0.5, 1, 0.1, 0, 1, 1, 0.25, 0.25}},
      {"Shift drops the smaller offset",
       three,
       210,
       110,
       40,
       13,
       true,
       {0, 0, 0.25, 0.25, 0.6, 0.5, 0.1, 0, 1, 1, 0.25, 0.25}},
      {"Shift makes a handle horizontal",
       three,
       250,
       110,
       10,
       -15,
       true,
       {0, 0, 0.25, 0.25, 0.5, 0.5, 0.125, 0, 1, 1, 0.25, 0.25}},
      {"Shift makes a handle vertical",
       three,
       250,
       110,
       -38,
       -60,
       true,
       {0, 0, 0.25, 0.25, 0.5, 0.5, 0, 0.3, 1, 1, 0.25, 0.25}},
      {"snaps to 0 within 8 pixels",
       three,
       210,
       110,
       0,
       93,
       false,
       {0, 0, 0.25, 0.25, 0.5, 0, 0.1, 0, 1, 1, 0.25, 0.25}},
      {"no snap 9 pixels away",
       three,
       210,
       110,
       0,
       91,
       false,
       {0, 0, 0.25, 0.25, 0.5, 0.045, 0.1, 0, 1, 1, 0.25, 0.25}},
      {"snaps to another point's value",
       three,
       210,
       110,
       0,
       -93,
       false,
       {0, 0, 0.25, 0.25, 0.5, 1, 0.1, 0, 1, 1, 0.25, 0.25}},
  };
  auto o = placeTarget();
  for (const Case& c : cases) {
    // The list is written directly, so the editor has to be given the same values, or the drag
    // would start from the points the previous case left behind.
    curve(*o) = c.start;
    editor().setControlPoints(c.start);
    // The Shift press goes through the real input path and must have arrived before the drag reads
    // it. It is released only after the drag has ended, and settled again so that the next case
    // starts without it.
    if (c.shift) Input::key(kShift, true);
    settle();
    dragAt(c.x, c.y, c.dx, c.dy);
    if (c.shift) Input::key(kShift, false);
    settle();
    expectValues(curve(*o), c.expected, c.what);
  }
}

TEST_F(TimeSettingUiTest, AnInnerPointSnapsToTheCursorTimeAndTheSectionPoints) {
  auto o = placeTarget({0, 0, 0.25, 0.25, 0.5, 0.5, 0.1, 0, 1, 1, 0.25, 0.25});
  // An end of 100 makes frames and times line up: frame 30 is time 0.3, pixel 130, and frame 75 is
  // time 0.75, pixel 310.
  o->end = 100;
  (*edit)->setCursorFrame(30);
  EXPECT_FLOAT_EQ(editor().cursorPosition, 0.3f);
  // The point would land at pixel 135, time 0.3125, and is pulled to 130.
  dragAt(210, 110, -75, 0);  // 5 pixels right of the cursor
  EXPECT_NEAR(curve(*o)[4], 0.3, 1e-7) << "the cursor's time, in single precision";
  dragAt(130, 110, 100, 0);  // 0.55 is 10 pixels from no candidate
  EXPECT_NEAR(curve(*o)[4], 0.55, 1e-7);
  // A section point at 0.75 (frame 75): offered while the window shows the times.
  o->sectionOffsets = {75};
  // 230 + 74 = 304 is 6 pixels short of the section point at 310, near enough to snap.
  dragAt(230, 110, 74, 0);
  EXPECT_DOUBLE_EQ(curve(*o)[4], 0.75);
  // With the section times not displayed the same pixel 304 no longer snaps, so the point rests at
  // 294/400 = 0.735.
  timeWindow().DisplaySectionTime = 0;
  dragAt(310, 110, -6, 0);
  EXPECT_DOUBLE_EQ(curve(*o)[4], 0.735);
  timeWindow().DisplaySectionTime = 1;
  o->sectionOffsets.clear();
}

TEST_F(TimeSettingUiTest, PointsAreAddedAtUnusedTimesAndOnlyInnerOnesDeletedEachOneUndoStep) {
  auto o = placeTarget({});
  const size_t steps = undoSteps();
  editor().addControlAnchor(0.5, 0.25);
  // A new point gets a flat handle whose length shrinks as points are added: 1/5 when it makes
  // three points, 1/6 when it makes four.
  expectValues(curve(*o), {0, 0, 0.25, 0.25, 0.5, 0.25, 1.0 / 5, 0, 1, 1, 0.25, 0.25}, "added");
  editor().addControlAnchor(0.5, 0.75);
  ASSERT_EQ(editor().points.size(), 4u);
  // Times must stay strictly increasing, so a second point at 0.5 is shifted by 1e-7, the same gap
  // that keeps inner points away from the ends.
  EXPECT_DOUBLE_EQ(editor().points[2].x, 0.5 + 1e-7) << "moved on to an unused time";
  EXPECT_DOUBLE_EQ(editor().points[2].hx, 1.0 / 6);
  // Input outside the graph is clamped: 5 becomes the latest inner time, 1 - 1e-7, and 7 becomes
  // the value 1.
  editor().addControlAnchor(5, 7);
  EXPECT_DOUBLE_EQ(editor().points[3].x, 1 - 1e-7);
  EXPECT_DOUBLE_EQ(editor().points[3].y, 1);
  EXPECT_EQ(undoSteps(), steps + 3);
  // With five points, indexes 0 and 4 are the ends. Refusing to remove them must not leave an undo
  // step either, as the count below checks.
  for (int32_t end : {0, 4}) {
    editor().removeControlAnchor(end);
    EXPECT_EQ(editor().points.size(), 5u) << "an end point stays";
  }
  EXPECT_EQ(undoSteps(), steps + 3);
  editor().removeControlAnchor(1);
  EXPECT_EQ(editor().points.size(), 4u);
  EXPECT_EQ(undoSteps(), steps + 4);
  (*undo)->undo();
  // Five points of four numbers each. The editor must reload them too, or it would go on showing
  // four points over a list of five.
  EXPECT_EQ(curve(*o).size(), 20u);
  EXPECT_EQ(editor().points.size(), 5u) << "the editor follows the undo";
}

TEST_F(TimeSettingUiTest, TheContextMenuCopiesAndPastesAndAPasteBeforeAnyCopyIsTheStraightLine) {
  auto o = placeTarget({0.5, 0, 0.5, 0});
  // Builds a fresh menu for each choice, as the entries depend on the state at that moment, and
  // turns the entry's position into its command id before running it.
  const auto choose = [&](int32_t x, int32_t y, int32_t position) {
    Window::PopupMenu menu;
    editor().fillContextMenu(menu, x, y);
    const uint32_t id = Platform::getMenuItemIdByPosition(menu.menu(), position);
    menu.runCommand(static_cast<int32_t>(id));
  };
  constexpr int32_t kAdd = 0, kDelete = 1, kCopy = 3, kPaste = 4;
  // With nothing copied yet, a paste writes the empty list, which replaces the 0.5, 0 handles by
  // the straight line.
  choose(0, 0, kPaste);
  EXPECT_TRUE(curve(*o).empty());
  EXPECT_EQ(editor().points.size(), 2u);
  // This curve is copied and then replaced by another, so the later paste can only succeed if the
  // copy was kept apart from the item's own list.
  editor().commitControlPoints({0.1, 0.2, 0.3, 0.4});
  choose(0, 0, kCopy);
  editor().commitControlPoints({0.5, 0, 0.5, 0});
  choose(110, 60, kAdd);
  // Pixel (110, 60) is time 100/400 = 0.25 and value 1 - 50/200 = 0.75. An inner point forces the
  // long form, so the two ends are now written out in full.
  expectValues(curve(*o), {0, 0, 0.5, 0, 0.25, 0.75, 0.2, 0, 1, 1, 0.5, 0}, "added where pressed");
  // Delete works on the hovered inner point, so the hit test has to find the new point before the
  // menu is filled.
  editor().hitTest(110, 60);
  Window::PopupMenu menu;
  editor().fillContextMenu(menu, 110, 60);
  EXPECT_FALSE(Platform::getMenuItemStateByPosition(menu.menu(), kDelete) & Platform::MenuGrayed);
  choose(110, 60, kDelete);
  // With the inner point gone and the ends at (0,0) and (1,1), the list goes back to its
  // four-number form.
  expectValues(curve(*o), {0.5, 0, 0.5, 0}, "deleted");
  choose(0, 0, kPaste);
  expectValues(curve(*o), {0.1, 0.2, 0.3, 0.4}, "pasted");
  editor().hitTest(0, 0);
  Window::PopupMenu away;
  editor().fillContextMenu(away, 0, 0);
  EXPECT_TRUE(Platform::getMenuItemStateByPosition(away.menu(), kDelete) & Platform::MenuGrayed) << "no inner point";
}

TEST_F(TimeSettingUiTest, AClickOnTheGraphSeeksWithinTheObjectAndAPressThatDoesNotMoveLeavesNoUndoStep) {
  auto o = placeTarget({});
  ASSERT_EQ(o->end, 99);
  const size_t steps = undoSteps();
  // No point or handle is near (150, 100), so the press seeks: 140/400 x 99 = 34.65, rounded to
  // frame 35.
  press(editorScreen(150, 100));
  EXPECT_EQ(scene->cursorFrame, 35);  // 140 of 400 pixels of 99 frames
  // The button is still held, so each move goes on seeking. 290/400 x 99 = 71.8 gives 72, and
  // positions beyond the graph stop at the object's first and last frame.
  for (const auto& [x, frame] : {std::pair{300, 72}, {1000, 99}, {-200, 0}}) {
    const Platform::Point p = editorScreen(x, 100);
    Input::movePointer(p.x, p.y);
    settle();
    EXPECT_EQ(scene->cursorFrame, frame) << x;
  }
  release();
  EXPECT_FLOAT_EQ(editor().cursorPosition, 0);
  EXPECT_EQ(undoSteps(), steps) << "seeking changes no value";

  const Platform::Point corner = editorScreen(410, 10);
  // The pointer moves before the press so that the end point is hovered first; the press then
  // takes its drag part from the hover.
  Input::movePointer(corner.x, corner.y);
  settle();
  EXPECT_EQ(editor().hoverPart, EffectTimeSettingControl::PartEndPoint);
  EXPECT_EQ(editor().hoverIndex, 1);
  press(corner);
  EXPECT_EQ(editor().dragPart, EffectTimeSettingControl::PartEndPoint);
  release();
  EXPECT_EQ(editor().dragPart, EffectTimeSettingControl::PartNone);
  EXPECT_EQ(undoSteps(), steps) << "an unmoved press";
  EXPECT_TRUE(curve(*o).empty());
}

// A target taken while the cursor already stands inside the object shows the cursor line at once,
// before the cursor moves: for the focus's first item and for one chosen through the clock icon.
TEST_F(TimeSettingUiTest, ANewTargetShowsTheCursorLineWithoutACursorMove) {
  auto o = placeText(0, L"abc");
  giveTimeMovement(*o, drawEffect(*o).x);
  giveTimeMovement(*o, drawEffect(*o).zoom);
  sizeEditor(420, 220);
  (*edit)->setCursorFrame(33);
  focus(o);
  ASSERT_EQ(editor().targetItem, &drawEffect(*o).x);
  EXPECT_FLOAT_EQ(editor().cursorPosition, 33.0f / 99);
  // 400 x 33/99 = 133.3 rounds to 133, and the margin of 10 puts the line at column 143.
  const int32_t column = static_cast<int32_t>(std::lroundf(400 * 33.0f / 99)) + EffectTimeSettingControl::kMargin;
  EXPECT_TRUE(cursorLineAt(column)) << "no cursor line";

  // Without a target the cursor moves unseen.
  editor().clearTarget();
  (*edit)->setCursorFrame(66);
  Component::EffectItemNumberControl* zoomRow = nullptr;
  for (const auto& block : panel().effectSettings) {
    for (const auto& row : block->itemControls) {
      if (row->getItem() == &drawEffect(*o).zoom)
        zoomRow = dynamic_cast<Component::EffectItemNumberControl*>(row.get());
    }
  }
  ASSERT_NE(zoomRow, nullptr);
  zoomRow->label.onIconClick(zoomRow->label, 0, 0);
  ASSERT_EQ(editor().targetItem, &drawEffect(*o).zoom);
  EXPECT_FLOAT_EQ(editor().cursorPosition, 66.0f / 99);
  // 400 x 66/99 = 266.7 rounds to 267, so the line has moved to column 277 and the earlier one
  // cannot satisfy this check.
  const int32_t later = static_cast<int32_t>(std::lroundf(400 * 66.0f / 99)) + EffectTimeSettingControl::kMargin;
  EXPECT_TRUE(cursorLineAt(later)) << "no cursor line";
}

// The walk-through: a drag of the first point's handle end through XTest.
TEST_F(TimeSettingUiTest, AnXTestDragOfTheFirstHandleStoresItsCurveRedrawsAndIsOneUndoStep) {
  auto o = placeTarget({});
  ASSERT_TRUE(curve(*o).empty());
  // Counted before the press, so that the four moves and the release below must add up to a single
  // step.
  const size_t steps = undoSteps();
  // The straight line crosses the column at x 250 (time 0.6) at row 90.
  ASSERT_TRUE(runUntil([&] { return std::abs(nearestRow(250, 15, 205, kAnchor) - 90) <= 1; }));

  press(editorScreen(110, 160));
  ASSERT_EQ(editor().dragPart, EffectTimeSettingControl::PartHandleAfter);
  ASSERT_EQ(editor().dragIndex, 0);
  // The pointer is put back after every counted move, so each step moves on from where it is.
  for (int i = 1; i <= 4; ++i) {
    const Platform::Point at = Platform::getCursorPos();
    Input::movePointer(at.x + 5, at.y - 5);
    settle();
  }
  release();
  // Four moves of 5 pixels make 20 each way: 20/400 = 0.05 more time and 20/200 = 0.1 more value
  // on a handle that started at 0.25, 0.25.
  expectValues(curve(*o), {0.30, 0.35, 0.25, 0.25}, "stored");
  EXPECT_EQ(undoSteps(), steps + 1);

  // A separate item with a linear movement and the stored list works out where the drawn curve
  // should cross time 0.6, so the picture is compared with the value calculation and not with the
  // editor's own points.
  Effect::LinearSpeed movement;
  Effect::EffectItemList owner;
  Effect::EffectItemNumber reference(owner, L"X", 0, -1, 1, 1);
  reference.movement = &movement;
  reference.timeCurve = curve(*o);
  const int32_t expectedRow = static_cast<int32_t>(std::lround((1 - reference.applyTimeCurve(0.6)) * 200 + 10));
  // If the new curve crossed this column at the old row, the check below would pass without any
  // redraw.
  ASSERT_NE(expectedRow, 90);
  EXPECT_TRUE(runUntil([&] { return std::abs(nearestRow(250, 15, 205, kAnchor) - expectedRow) <= 1; }))
      << nearestRow(250, 15, 205, kAnchor) << " for " << expectedRow;

  (*undo)->undo();
  EXPECT_TRUE(curve(*o).empty());
  EXPECT_EQ(editor().points.size(), 2u);
  EXPECT_DOUBLE_EQ(editor().points[0].hy, 0.25);
}

TEST_F(TimeSettingUiTest, AGraphUnderThreePixelsWideDrawsNoCurveAndIgnoresDrags) {
  // Flat handles keep the anchors' own drawing at the two ends of the graph.
  auto o = placeTarget({0.25, 0, 0.25, 0});
  // The margins take 20 pixels of the width, so widths of 22 and 23 leave graphs of 2 and 3
  // pixels, one on each side of the limit.
  for (const auto& [width, curveDrawn] : {std::pair{2, false}, {3, true}}) {
    sizeEditor(width + 20, 220);
    ASSERT_EQ(editor().graphWidth, width);
    bool found = false;
    // The rows searched keep clear of the end points at 10 and 210, so an anchor colour found here
    // belongs to the curve.
    for (int32_t y = 40; y <= 180 && !found; ++y) {
      for (int32_t x = 6; x <= 16 && !found; ++x) found = colorDistance(editorPixel(x, y), kAnchor) < 120;
    }
    EXPECT_EQ(found, curveDrawn) << width << " pixels";
  }
  sizeEditor(2, 2);
  ASSERT_LE(editor().graphWidth, 0);
  // The graph is now 2 - 20 = -18 pixels wide and no press could find a point, so the drag state
  // is set by hand to reach the conversion from pixels to values.
  editor().dragPart = EffectTimeSettingControl::PartEndPoint;
  editor().hoverPart = EffectTimeSettingControl::PartEndPoint;
  editor().dragIndex = 0;
  editor().dragControlAnchor(5, 5);
  EXPECT_DOUBLE_EQ(editor().points[0].y, 0) << "an empty graph turns no pixels into values";
  editor().dragPart = EffectTimeSettingControl::PartNone;
  expectValues(curve(*o), {0.25, 0, 0.25, 0}, "nothing written");
}

}  // namespace

namespace {

// The preset dialog driven through XTest from inside its own loop.
class TimePresetUiTest : public TimeSettingUiTest {};

TEST_F(TimePresetUiTest, AStraightLinePresetIsAnEmptyListAndAnExistingNameIsOverwrittenOnlyWhenConfirmed) {
  using DialogTest::current;
  using DialogTest::item;
  placeTarget({});
  const std::wstring path = Effect::MovementParamsManager::getUserPresetPath(L"flat");
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // A file left by an earlier run would bring up the overwrite question in the first save;
  // removing a file that is not there is no error.
  std::filesystem::remove(std::filesystem::path(path));
  // Looked up anew on each call, because the dialog is opened more than once and a kept pointer
  // would belong to an earlier one.
  const auto nameField = [] { return item<Dialog::DialogItemNameText>(0).edit(); };
  // The steps run in order inside the dialog's loop. The plain condition between the actions holds
  // back the click on OK until the typed name has reached the field.
  const bool saved =
      DialogTest::drive([&] { timeWindow().createPreset(); },
                        {DialogTest::settle(), DialogTest::act([&] { DialogTest::replace(*nameField(), "flat"); }),
                         [&] { return nameField()->text == L"flat"; },
                         DialogTest::act([] { DialogTest::click(*current().okButton()); })});
  ASSERT_TRUE(saved);
  // Read in binary so that the carriage return is compared as it was written.
  std::ifstream in{std::filesystem::path(path), std::ios::binary};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "params=\r\n");
  // The new preset can be found by name straight after saving, without the test loading the file
  // itself.
  Effect::MovementParamsDefine* preset = (*registry)->movementParams().findMovementParams(L"flat");
  ASSERT_NE(preset, nullptr);
  EXPECT_TRUE(preset->values.empty());

  // The same name again: declining the overwrite opens the dialog again with the name kept.
  editor().commitControlPoints({0.5, 0, 0.5, 0});
  TestSupport::MessageBoxRecorder boxes;
  boxes.script = {Platform::MessageBox::ResultCancel};
  int shown = 0;
  // The lambda returns nothing, so this result speaks for the driven steps and not for the dialog,
  // which ends with false.
  const bool declined =
      DialogTest::drive([&] { timeWindow().createPreset(); }, {DialogTest::settle(), DialogTest::act([&] {
                                                                 ++shown;
                                                                 DialogTest::click(*current().okButton());
                                                               }),
                                                               DialogTest::settle(), DialogTest::act([&] {
                                                                 ++shown;
                                                                 EXPECT_EQ(nameField()->text, L"flat");
                                                                 current().end(false);
                                                               })});
  EXPECT_TRUE(declined);
  // Two dialogs but one question: the second is closed without OK and so does not ask again.
  EXPECT_EQ(shown, 2);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("上書きしますか"), std::string::npos);
  std::ifstream again{std::filesystem::path(path), std::ios::binary};
  const std::string kept((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "params=\r\n") << "not overwritten";
  std::filesystem::remove(std::filesystem::path(path));
}

// A preset whose list the editor cannot show as a curve is committed as the line the editor shows.
TEST_F(TimePresetUiTest, APresetThatIsNoCurveIsCommittedAsTheStraightLine) {
  auto o = placeTarget({0.5, 0, 0.5, 0});
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kinelo-time-presets";
  std::filesystem::create_directories(folder);
  // Three and six numbers are neither the four-number form nor whole points of four, so they fall
  // back to the empty list. Eight numbers with ends at (0,0) and (1,1) are valid and are stored
  // shortened to their two handles.
  const struct {
    const char* name;
    const char* line;
    Values stored;
  } cases[] = {
      {"three", "params=0.5,0,0.5\r\n", {}},
      {"six", "params=0,0,0.25,0.25,1,1\r\n", {}},
      {"two points", "params=0,0,0.1,0.2,1,1,0.3,0.4\r\n", {0.1, 0.2, 0.3, 0.4}},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = folder / (std::string(c.name) + ".params");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is registered.
    std::ofstream(file, std::ios::binary) << c.line;
    (*registry)->movementParams().registerMovementParams(file.wstring(), false);
    Window::PopupMenu menu;
    timeWindow().fillPresetMenu(menu);
    const std::vector<std::wstring> texts = menuTexts(menu);
    const auto at = std::find(texts.begin(), texts.end(), System::toWide(c.name));
    ASSERT_NE(at, texts.end()) << c.name;
    // The position of the name among the texts is also its position in the menu, from which the
    // command id is read.
    menu.runCommand(
        static_cast<int32_t>(Platform::getMenuItemIdByPosition(menu.menu(), static_cast<int32_t>(at - texts.begin()))));
    expectValues(curve(*o), c.stored, c.name);
    EXPECT_EQ(EffectTimeSettingControl::writeControlPoints(editor().points), curve(*o))
        << c.name << ": what is shown is stored";
    // Puts a bent curve back, so that the next case expecting an empty list fails if its preset
    // commits nothing.
    editor().commitControlPoints({0.5, 0, 0.5, 0});
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
