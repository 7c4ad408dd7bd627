// The anchor control over a 200 x 200 image: hit priority, presses, drags with Shift, keys and
// undo, the hover across frames, and what it draws, with stand-in effects that record their events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/preview/PreviewTestSupport.h"
#include "ui/window/ShortcutManager.h"

namespace {

using namespace PreviewTest;
namespace VK = Platform::VirtualKey;

// The id that marks the anchor of an effect's current value; section points carry small ids such
// as 0 or 2.
constexpr uint32_t kCurrent = 100000000;

// Each test fills the control's items through add, calls layout to get their screen points, and
// only then sends mouse or key input. A press always follows a move to the same spot, because the
// move is what sets the hover.
class AnchorControlTest : public PreviewFixture {
 protected:
  AnchorControlTest() {
    control = std::make_unique<TestAnchorControl>(list, 0, 0, 0, 0, service(), *undo);
    Window::WindowControl::layoutChildren(list);
    control->imageRect = {0, 0, 200, 200};
  }
  // The control was built on the base fixture's list, service and undo, so it has to go before
  // they do.
  ~AnchorControlTest() override { control.reset(); }

  // An item whose points land on the given pixels of the 200 x 200 image.
  AnchorItem& add(int32_t kind, const std::shared_ptr<Edit::Object>& object,
                  const std::shared_ptr<Effect::EffectBase>& effect, uint32_t id, uint32_t flags,
                  const std::vector<AnchorItem::Point>& pixels) {
    // The returned reference points into items, so use it before the next add, which may move
    // them.
    AnchorItem& item = control->items.emplace_back(kind, flags, object, effect, id);
    // Points are stored relative to the image's centre, from -1 to 1 with y upwards: pixel (150,
    // 50) becomes (0.5, 0.5), and (100, 100) becomes (0, 0).
    for (const AnchorItem::Point& p : pixels) item.points.push_back({(p.x - 100) / 100, -(p.y - 100) / 100});
    return item;
  }
  void layout() { control->layoutAnchors(); }

  std::unique_ptr<TestAnchorControl> control;
};

TEST_F(AnchorControlTest, TheHitPriorityPrefersLowerKindsThenNearerCentresThenTheFocusObject) {
  // Variables rather than structured bindings, which the cases' lambdas cannot capture everywhere.
  const auto first = makeObject(0);
  const auto second = makeObject(1);
  const std::shared_ptr<Edit::Object>& a = first.first;
  const std::shared_ptr<AnchorRecordingEffect>& ea = first.second;
  const std::shared_ptr<Edit::Object>& b = second.first;
  const std::shared_ptr<AnchorRecordingEffect>& eb = second.second;
  struct Case {
    const char* name;
    bool prioritizeFocus;
    std::function<void()> build;
    int32_t x, y;
    uint32_t expectedId;
  };
  // Each case isolates one rule: the item that should lose is the one that would win if that rule
  // were missing.
  const std::vector<Case> cases = {
      {"a lower kind wins though farther", false,
       [&] {
         // The pointer at x 102 is 2 pixels from this centre and 18 from the other, yet kind 6
         // beats kind 8.
         add(8, a, ea, 1, 0, {{100, 100}});
         add(6, b, eb, 2, 0, {{120, 100}});
       },
       102, 100, 2},
      {"of one kind the nearer centre wins", false,
       [&] {
         add(8, a, ea, 1, 0, {{100, 100}});
         add(8, b, eb, 2, 0, {{110, 100}});
       },
       108, 100, 2},
      {"a polygon counts twice its radius", false,
       [&] {
         // Doubled, the radii are about 113 and 42, which outweighs the pointer being exactly on
         // the larger polygon's centre.
         add(9, a, ea, 1, 0, {{60, 60}, {140, 60}, {140, 140}, {60, 140}});  // centre on the point, radius 56.6
         add(9, b, eb, 2, 0, {{90, 90}, {120, 90}, {120, 120}, {90, 120}});  // 5 px off, radius 21.2
       },
       100, 100, 2},
      {"the focus object first when asked", true,
       [&] {
         // Kind 6 would win by the first rule; the setting puts the focus object's kind 8 ahead of
         // it.
         add(6, a, ea, 1, 0, {{100, 100}});
         add(8, b, eb, 2, 0, {{100, 100}});
       },
       100, 100, 2},
      {"a tie goes to the focus object", false,
       [&] {
         // Kind and distance are equal and this id is the lower one, so the result shows that
         // focus is compared before the id.
         add(8, a, ea, 1, 0, {{100, 100}});
         add(8, b, eb, 2, 0, {{100, 100}});
       },
       100, 100, 2},
      {"then the lower id", false,
       [&] {
         // Both belong to an object without focus, so only the id is left to decide, not the order
         // of adding.
         add(8, a, ea, 7, 0, {{100, 100}});
         add(8, a, ea, 3, 0, {{100, 100}});
       },
       100, 100, 3},
      {"never-hit items are passed over", false,
       [&] {
         // The flag 0x10000000 takes an item out of the hit test; without it kind 7 would win over
         // kind 8.
         add(7, a, ea, 1, 0x10000000, {{100, 100}});
         add(8, b, eb, 2, 0, {{100, 100}});
       },
       100, 100, 2},
  };
  // The focus stays on b for all cases, so where the setting is off it can only matter as a
  // tie-break.
  service().setFocusObject(b);
  for (const Case& c : cases) {
    // The build lambdas only append, so the previous case's items have to go first.
    control->items.clear();
    service().PrioritizeFocusObjectAnchor = c.prioritizeFocus ? 1 : 0;
    c.build();
    layout();
    AnchorItem* hit = control->findAnchorAt(c.x, c.y);
    ASSERT_NE(hit, nullptr) << c.name;
    EXPECT_EQ(hit->id, c.expectedId) << c.name;
  }
  // Items without an effect are never candidates.
  control->items.clear();
  add(8, a, nullptr, 1, 0, {{100, 100}});
  layout();
  EXPECT_EQ(control->findAnchorAt(100, 100), nullptr);
}

TEST_F(AnchorControlTest, ButtonsStackDownTheImagesRightEdgeAndAClickSendsOneEventWithoutUndo) {
  auto [o, e] = makeObject(0);
  // The image's top lies above the control, so the buttons cannot simply start at the image's top
  // edge.
  control->imageRect = {20, -10, 180, 190};
  for (uint32_t id : {200000000u, 200000001u}) {
    AnchorItem& b = control->items.emplace_back(1, 0x68000, o, e, id);
    // For a button the two points give its size, 32 x 32, not a place in the image: the left edge
    // becomes 180 - 32 = 148, and each button starts where the one above it ends.
    b.points = {{0, 0}, {32, 32}};
  }
  layout();
  const AnchorItem& first = control->items[0];
  const AnchorItem& second = control->items[1];
  EXPECT_FLOAT_EQ(first.screenPoints[0].x, 148);
  EXPECT_FLOAT_EQ(first.screenPoints[0].y, 0);  // the column starts at the control's top
  EXPECT_FLOAT_EQ(second.screenPoints[0].y, 32);
  EXPECT_FLOAT_EQ(second.screenPoints[1].x, 180);
  EXPECT_FLOAT_EQ(second.screenPoints[1].y, 64);

  const int32_t groups = undoGroups();
  // (160, 40) is inside the second button, which covers x 148 to 180 and y 32 to 64.
  control->onMouseMove(160, 40);
  ASSERT_EQ(control->hoverTarget().id, 200000001u);
  control->onLeftButtonDown(160, 40);
  ASSERT_EQ(e->events.size(), 1u);
  EXPECT_EQ(e->events[0].event, AnchorEventKind::Click);
  EXPECT_EQ(e->events[0].id, 200000001u);
  EXPECT_EQ(control->dragMode(), 0);
  EXPECT_FALSE(undo->isGroupOpen());
  // Ending without a drag must be harmless too: the number of undo groups stays as it was.
  control->endDrag();
  EXPECT_EQ(undoGroups(), groups);
}

TEST_F(AnchorControlTest, CtrlOnASectionPointDragsTheCurrentValueOfTheSameEffect) {
  auto [o, e] = makeObject(0);
  add(8, o, e, 2, 0x8000, {{50, 50}});
  add(8, o, e, kCurrent, 0x8000, {{150, 150}});
  layout();
  // Ctrl stays down to the end of the test, so the second half runs under the same condition.
  desktop->keysDown.insert(VK::Control);
  control->onMouseMove(50, 50);
  control->onLeftButtonDown(50, 50);
  EXPECT_EQ(control->dragMode(), 1);
  ASSERT_EQ(control->dragRecords().size(), 1u);
  // The press was at (50, 50), but the record is that of the anchor at (150, 150).
  EXPECT_EQ(control->dragRecords()[0].id, kCurrent);
  control->endDrag();

  // Without a current-value anchor of that effect nothing is dragged.
  control->items.clear();
  add(8, o, e, 2, 0x8000, {{50, 50}});
  layout();
  control->onMouseMove(50, 50);
  control->onLeftButtonDown(50, 50);
  EXPECT_EQ(control->dragMode(), 0);
  EXPECT_TRUE(control->dragRecords().empty());
}

TEST_F(AnchorControlTest, ADoubleClickTheEffectHandlesStartsNoDrag) {
  auto [o, e] = makeObject(0);
  add(8, o, e, kCurrent, 0x8000, {{100, 100}});
  layout();
  // The effect reports the event as handled, which is what keeps the press from going on to a
  // drag.
  e->handles = true;
  (*mouse)->doubleClick = true;
  control->onMouseMove(100, 100);
  control->onLeftButtonDown(100, 100);
  ASSERT_EQ(e->events.size(), 1u);
  EXPECT_EQ(e->events[0].event, AnchorEventKind::DoubleClick);
  EXPECT_EQ(control->dragMode(), 0);
  EXPECT_EQ(service().currentScene->focusObject(), o);  // a double click focuses its object
}

TEST_F(AnchorControlTest, ShiftLocksToTheLongerAxisWithTiesKeepingXAndArrowsStepOnePixel) {
  auto [o, e] = makeObject(0);
  add(8, o, e, kCurrent, 0x8000, {{100, 100}});
  // Both anchors share place, kind and id, so the flags alone tell them apart; the first press
  // takes the locking one.
  add(8, o, e, kCurrent, 0x40008000, {{100, 100}});  // ignores the lock
  layout();
  control->onMouseMove(100, 100);
  control->onLeftButtonDown(100, 100);
  ASSERT_EQ(control->dragMode(), 1);
  desktop->keysDown.insert(VK::Shift);
  struct Step {
    int32_t x, y;
    int32_t lockedX, lockedY;
  };
  // The offsets count from the press, not from the last step, so no step depends on the one
  // before. The longer axis is found by absolute value: (-7, 7) is a tie and keeps x.
  for (const Step& s : {Step{5, 9, 0, 9}, Step{9, 5, 9, 0}, Step{-7, 7, -7, 0}}) {
    e->events.clear();
    control->drag(s.x, s.y);
    ASSERT_EQ(e->events.size(), 1u);
    EXPECT_EQ(e->events[0].x, s.lockedX) << s.x << "," << s.y;
    EXPECT_EQ(e->events[0].y, s.lockedY) << s.x << "," << s.y;
    EXPECT_TRUE(e->events[0].shift);
  }
  desktop->keysDown.clear();
  control->endDrag();

  // The free anchor gets the offset as it is; arrows move it by one pixel per press.
  control->onMouseMove(100, 100);
  control->items[0].flags |= 0x10000000;  // only the free one remains hittable
  layout();
  control->onMouseMove(100, 100);
  control->onLeftButtonDown(100, 100);
  ASSERT_EQ(control->dragRecords().size(), 1u);
  // Makes sure that the free anchor was taken, or the unlocked offsets below would prove nothing.
  ASSERT_EQ(control->dragRecords()[0].flags & 0x40000000, 0x40000000u);
  desktop->keysDown.insert(VK::Shift);
  control->drag(4, 4);
  EXPECT_EQ(e->events.back().x, 4);
  EXPECT_EQ(e->events.back().y, 4);
  desktop->keysDown.clear();
  // Arrows add to the offset the mouse has reached: (4, 4) becomes (5, 4) with Right and (5, 3)
  // with Up. The event's x and y hold the total, its dy only the last change.
  EXPECT_TRUE(control->onKeyDownWhilePressed(VK::Right));
  EXPECT_TRUE(control->onKeyDownWhilePressed(VK::Up));
  EXPECT_EQ(e->events.back().x, 5);
  EXPECT_EQ(e->events.back().y, 3);
  EXPECT_EQ(e->events.back().dy, -1);
  // A key that is neither an arrow nor a registered shortcut is reported as not handled, even
  // during a drag.
  EXPECT_FALSE(control->onKeyDownWhilePressed(VK::LetterA));
  control->endDrag();
  EXPECT_FALSE(control->onKeyDownWhilePressed(VK::Right));  // no drag, no key
}

TEST_F(AnchorControlTest, AMediaKeySendsEventFiveToEveryRecordOfAGroupDragInOneUndoGroup) {
  System::Singleton<Window::ShortcutManager> shortcuts;
  // The 102 registered here is the key pressed during the drag and the command that the events
  // carry.
  shortcuts->registerShortcut(
      L"メディアを右に移動", L"メディアを右に移動", 102, [] {}, nullptr, 0);
  auto [a, ea] = makeObject(0);
  auto [b, eb] = makeObject(1);
  // With both objects selected, pressing the anchor of one drags the anchors of both.
  service().selectObject(a, false);
  service().selectObject(b, false);
  add(8, a, ea, kCurrent, 0x18000, {{60, 100}});
  add(8, b, eb, kCurrent, 0x18000, {{140, 100}});
  layout();
  const int32_t groups = undoGroups();
  control->onMouseMove(60, 100);
  control->onLeftButtonDown(60, 100);
  ASSERT_EQ(control->dragMode(), 1);
  ASSERT_EQ(control->dragRecords().size(), 2u);

  control->drag(10, 0);
  control->drag(25, 0);
  // The value is 25, not 35: each drag call applies the whole offset from the press to the
  // starting value.
  EXPECT_DOUBLE_EQ(ea->x.valueAt(0), 25);
  EXPECT_DOUBLE_EQ(eb->x.valueAt(0), 25);
  // Drops the events of the press and the moves, so that the counts below cover the key alone.
  ea->events.clear();
  eb->events.clear();
  EXPECT_TRUE(control->onKeyDownWhilePressed(102));
  ASSERT_EQ(ea->events.size(), 1u);
  ASSERT_EQ(eb->events.size(), 1u);
  EXPECT_EQ(ea->events[0].event, AnchorEventKind::Key);
  EXPECT_EQ(eb->events[0].command, 102);
  control->endDrag();
  // Two effects, two moves and a key make a single group, so one undo brings both values back to
  // 0.
  EXPECT_EQ(undoGroups(), groups + 1);

  undo->undo();
  EXPECT_DOUBLE_EQ(ea->x.valueAt(0), 0);
  EXPECT_DOUBLE_EQ(eb->x.valueAt(0), 0);
}

TEST_F(AnchorControlTest, ARecordWithNonFiniteValuesIsSkippedWithOneWarningPerDrag) {
  auto [o, e] = makeObject(0);
  AnchorItem& broken = add(8, o, e, kCurrent, 0x8000, {{100, 100}});
  // Set before the press, so that the drag record starts out with the NaN.
  broken.startPosition = {NAN, 0, 0, 1};
  layout();
  TestSupport::LogCapture log;
  control->onMouseMove(100, 100);
  control->onLeftButtonDown(100, 100);
  // The press may have sent events of its own; only those of the two drag calls matter here.
  e->events.clear();
  control->drag(3, 0);
  control->drag(6, 0);
  EXPECT_TRUE(e->events.empty());
  EXPECT_EQ(log.texts("WARN", "Anchor::AnchorControl::drag").size(), 1u);
  control->endDrag();
}

TEST_F(AnchorControlTest, TheHoverIsFoundAgainInTheNextFramesItems) {
  auto [o, e] = makeObject(0);
  auto shared = std::make_shared<AnchorItem::Param::SharedAnchor>();
  shared->name = "pos";
  // Effect, id and the shared variable's name together identify this anchor from one frame to the
  // next.
  add(7, o, e, 5, 0x8000, {{100, 100}}).shared = shared;
  layout();
  control->onMouseMove(100, 100);
  ASSERT_NE(control->hoverTarget().item, nullptr);

  // The next frame: the same anchor moved, after another one; and then one of another variable.
  control->items.clear();
  // Placed first so that the wanted anchor moves to index 1; a hover kept by index would land on
  // this one.
  add(6, o, e, 9, 0x8000, {{20, 20}});
  auto again = std::make_shared<AnchorItem::Param::SharedAnchor>();
  // A new object with an equal name: the match has to go by the name, not by the pointer.
  again->name = "pos";
  add(7, o, e, 5, 0x8000, {{120, 100}}).shared = again;
  layout();
  EXPECT_EQ(control->hoverTarget().item, &control->items[1]);

  // Effect and id still fit, but the name does not, so the hover is dropped instead of passing to
  // another variable's anchor.
  control->items[1].shared->name = "other";
  layout();
  EXPECT_EQ(control->hoverTarget().item, nullptr);
}

TEST_F(AnchorControlTest, AButtonImageOutsideTheFiveThrows) {
  try {
    // Valid indices run from 0 to 4, so 5 is the first one outside.
    control->getImageBitmap(5);
    // FAIL records the failure and returns without throwing, so the handler below sees only the
    // control's own error.
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("invalid anchor image"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("Anchor::AnchorItem::getImageBitmap"), std::string::npos);
  }
}

// Dashed outlines leave gaps along the circle; a solid one does not; the hovered one is drawn
// 2.4 pixels wide in the hover colour.
TEST_F(AnchorControlTest, SectionAnchorsAreDashedCurrentValuesSolidAndTheHoverIsWider) {
  auto [o, e] = makeObject(0);
  // The circles have a radius of about 36 pixels, so centres 90 apart keep their outlines from
  // touching.
  add(8, o, e, 0, 0x8000, {{60, 100}});
  add(8, o, e, kCurrent, 0x8000, {{150, 100}});
  layout();
  // Counts the degrees, out of 360, at which the outline is red. Radii 35 to 37 are tried in
  // half-pixel steps, since rounding and smoothing can shift the stroke by a pixel.
  const auto redAlong = [&](float cx, float cy) {
    int red = 0;
    for (int i = 0; i < 360; ++i) {
      const double a = i * M_PI / 180;
      bool found = false;
      for (double r = 35; r <= 37 && !found; r += 0.5) {
        const auto x = static_cast<int32_t>(std::floor(cx + r * std::cos(a)));
        const auto y = static_cast<int32_t>(std::floor(cy + r * std::sin(a)));
        const Platform::Draw::Color c = window.buffer->readPixel(x, y);
        found = c.r > 0.5f && c.g < 0.3f;
      }
      if (found) ++red;
    }
    return red;
  };
  control->paint();
  const int dashed = redAlong(60, 100);
  const int solid = redAlong(150, 100);
  // A solid outline may miss up to 19 degrees through smoothing; a dashed one must show clear gaps
  // and still be drawn.
  EXPECT_GT(solid, 340);
  EXPECT_LT(dashed, 300);
  EXPECT_GT(dashed, 100);

  // Hovered: the green stroke across the circle's edge on the right is about 2.4 pixels wide.
  control->onMouseMove(150, 100);
  ASSERT_EQ(control->hoverTarget().id, kCurrent);
  int green = 0;
  // The edge lies near x = 150 + 36 = 186, the middle of the scanned pixels.
  for (int32_t x = 180; x <= 192; ++x) {
    const Platform::Draw::Color c = window.buffer->readPixel(x, 100);
    if (c.g > 0.5f && c.r < 0.3f) ++green;
  }
  // A stroke 2.4 pixels wide fills two pixels, or three when a partly covered one passes the
  // colour limits.
  EXPECT_GE(green, 2);
  EXPECT_LE(green, 3);
}

}  // namespace
