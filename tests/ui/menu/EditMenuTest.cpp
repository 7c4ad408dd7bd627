// The commands the Edit menu carries out itself: the frame-range start and end at the cursor, the
// focus cycle on the cursor frame and the moves to the neighbours of the focus object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/CommandHooks.h"
#include "tests/project/CommandTestSupport.h"
#include "ui/menu/MainMenus.h"

namespace {

using Menu::EditMenu;
using Range = EditMenu::FrameRange;

// Each row runs both functions on the same range, where -1 means unset. With {10, 50} and the
// cursor at 70, the start passes the old end, so the end moves to the last frame: {70, 99}.
// Setting the end there gives {10, 70}. With the cursor at 5 the start gives {5, 50}, and the end,
// now before the old start, gives {0, 5}.
TEST(EditMenuRangeTest, StartAndEndAtTheCursor) {
  struct Case {
    const char* what;
    Range before;
    int32_t cursor;
    Range start;  // after "選択開始フレーム"
    Range end;    // after "選択終了フレーム"
  };
  // Only rangeStartAt is given the last frame; rangeEndAt takes the cursor as it is.
  constexpr int32_t last = 99;
  const Case cases[] = {
      {"inside a set range", {10, 50}, 30, {30, 50}, {10, 30}},
      {"beyond the range end", {10, 50}, 70, {70, last}, {10, 70}},
      {"beyond the last frame", {10, 50}, 120, {last, 120}, {10, 120}},
      {"before the range start", {10, 50}, 5, {5, 50}, {0, 5}},
      {"no range", {-1, -1}, 40, {40, last}, {0, 40}},
      {"only the start set", {20, -1}, 30, {30, last}, {20, 30}},
      {"only the end set", {-1, 60}, 30, {30, 60}, {0, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EditMenu::rangeStartAt(c.before, c.cursor, last), c.start);
    EXPECT_EQ(EditMenu::rangeEndAt(c.before, c.cursor), c.end);
  }
}

// Counts time gauge repaints and records each range the listeners hear, so a test can tell a
// change from a call that changed nothing.
class EditMenuTest : public ProjectTest::CommandFixture {
 protected:
  EditMenuTest() {
    Edit::CommandHooks::instance().repaintTimeGauge = [this] { ++repaints; };
    events->frameSelectionListeners.add(&listener, [this](int32_t s, int32_t e) { heard.push_back({s, e}); });
  }
  // The hook lives in a shared instance and captures this fixture, so it must not outlast it.
  ~EditMenuTest() override { Edit::CommandHooks::instance().repaintTimeGauge = nullptr; }

  // The focus layer after each of the given number of cycle steps, with -1 for no focus object.
  std::vector<int32_t> focusLayers(int times) {
    std::vector<int32_t> layers;
    for (int i = 0; i < times; ++i) {
      EditMenu::cycleFocusAtCursor();
      layers.push_back(scene().focusObject() ? scene().focusObject()->layer : -1);
    }
    return layers;
  }

  struct Listener : Event::EventInstance {};
  Listener listener;
  int repaints = 0;
  std::vector<Range> heard;
};

TEST_F(EditMenuTest, TheSameRangeTwiceNotifiesOnceAndClearingAnUnsetRangeNothing) {
  // This object makes 99 the last frame, which becomes the range end when only the start is set.
  place(0, 0, 99);
  edit->setCursorFrame(30);
  EditMenu::setRangeStartAtCursor();
  // The range is {30, 99} already, so neither a notice nor a repaint follows.
  EditMenu::setRangeStartAtCursor();
  EXPECT_EQ(heard, (std::vector<Range>{{30, 99}}));
  EXPECT_EQ(repaints, 1);
  edit->setCursorFrame(60);
  EditMenu::setRangeEndAtCursor();
  EXPECT_EQ((Range{scene().rangeStart, scene().rangeEnd}), (Range{30, 60}));
  EditMenu::clearRange();
  EditMenu::clearRange();
  EXPECT_EQ(heard, (std::vector<Range>{{30, 99}, {30, 60}, {-1, -1}}));
  // One repaint for each of the three changes; the repeated start and the repeated clear add none.
  EXPECT_EQ(repaints, 3);
}

TEST_F(EditMenuTest, TheFocusCyclesThroughTheLayersOnTheCursorFrame) {
  place(2, 0, 49);
  place(5, 20, 29);
  place(7, 10, 60);
  place(3, 40, 49);  // not on the cursor frame
  place(0, 90, 99);  // the scene reaches past the gap at 80
  scene().ensureLayer(7);
  edit->setCursorFrame(25);
  // Frame 25 lies in the objects on layers 2, 5 and 7. The fourth step wraps round to 2.
  EXPECT_EQ(focusLayers(4), (std::vector<int32_t>{2, 5, 7, 2}));

  // A focus object off the cursor frame starts the cycle again at the lowest layer.
  edit->setFocusObject(scene().layerEntry(5).objects.front());
  // The focus object on layer 5 ends at 29, so at 45 the cycle begins anew at layer 2 and then
  // reaches 3, whose object covers 40 to 49.
  edit->setCursorFrame(45);
  EXPECT_EQ(focusLayers(2), (std::vector<int32_t>{2, 3}));
  edit->setCursorFrame(80);
  EXPECT_EQ(focusLayers(1), (std::vector<int32_t>{3})) << "nothing on the frame: the focus stays";
}

// A step to a neighbour also moves the cursor to that neighbour's start; at either end of the
// layer both focus and cursor stay.
TEST_F(EditMenuTest, NeighboursOfTheFocusObjectAndTheEndsOfItsLayer) {
  const auto a = place(0, 0, 9), b = place(0, 20, 29), c = place(0, 40, 49);
  place(1, 10, 19);  // another layer is never reached
  struct Case {
    std::shared_ptr<Edit::Object> focus;
    int32_t direction;
    std::shared_ptr<Edit::Object> expected;  // null: nothing changes
  };
  for (const Case& k : {Case{b, 1, c}, {b, -1, a}, {c, 1, nullptr}, {a, -1, nullptr}}) {
    edit->setFocusObject(k.focus);
    // One frame past the start, so that a cursor left alone differs from one moved to an object's
    // start. From b the cursor goes from 21 to 40 or to 0; from c it stays at 41.
    edit->setCursorFrame(k.focus->start + 1);
    EditMenu::focusNeighbour(k.direction);
    const auto& expected = k.expected ? k.expected : k.focus;
    EXPECT_EQ(scene().focusObject(), expected) << k.focus->start << " " << k.direction;
    EXPECT_EQ(scene().cursorFrame, k.expected ? k.expected->start : k.focus->start + 1);
  }
  edit->setFocusObject(nullptr);
  // With no focus object there is nothing to search from.
  EXPECT_EQ(EditMenu::findNeighbour(scene(), 1), nullptr);
}

}  // namespace
