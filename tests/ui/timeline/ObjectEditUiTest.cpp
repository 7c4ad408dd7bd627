// Editing objects in the timeline's object area with the real pointer (XTest) under Xvfb: moves,
// edge drags, point drags and the split key, the Ctrl selection, the band and right-button scrolling,
// each checked on the objects and on the screen, and taken back by one undo.
#include <unistd.h>

#include "foundation/EventService.h"
#include "platform/window/Menu.h"
#include "project/EditService.h"
#include "render/RenderTaskType.h"
#include "tests/ui/timeline/TimelineTestSupport.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace TimelineTest;

// Drives the timeline with real pointer and key events, then checks three things: the objects'
// frames, the pixels on the screen and the number of undo entries. The expected values rest on one
// pixel per frame and on inclusive end frames, so an object from 100 to 199 covers columns 100 to
// 199 and its neighbour can start at 200.
class ObjectEditUiTest : public ObjectAreaFixture {
 protected:
  void SetUp() override {
    ObjectAreaFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test sends input when there
    // is no way to inject it.
    ASSERT_TRUE(Input::available());
  }

  // Pressed at the first point, moved through the others in steps of a few pixels, released.
  void drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t button = 1) {
    hoverAt(x0, y0);
    Input::button(button, true);
    // The wait for the release below needs the press handled first.
    ASSERT_TRUE(runUntil([&] { return (*mouse)->pressTarget != nullptr; })) << "the press was not handled";
    // The longer axis sets the number of steps. A drag of 30 pixels takes 30 / 3 + 1 = 11 steps,
    // and the added 1 keeps the divisor above zero for a drag that goes nowhere. At i == steps the
    // division is exact, so the last move lands on (x1, y1) itself.
    const int32_t steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0)}) / 3 + 1;
    for (int32_t i = 1; i <= steps; ++i) {
      const Platform::Point p = areaPoint(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
      moveTo(p.x, p.y);
      usleep(5000);
      settle();
    }
    Input::button(button, false);
    // The gesture counts as finished only when the press target is gone. Without this wait a
    // caller could read frames, selection or undo groups before the release was handled.
    ASSERT_TRUE(runUntil([&] { return !(*mouse)->pressTarget; }));
  }
  // Tests compare this count before and after a gesture, so that a drag of many small moves is
  // seen to leave a single entry.
  size_t undoGroups() const { return scene->undoGroups.size(); }
  // The screen's pixels of the object area's columns [x0, x1) in row `row`, as red, green, blue bytes.
  std::vector<uint8_t> rowOnScreen(int32_t row, int32_t x0, int32_t x1) {
    const Platform::Point a = screen(kHeader + x0, kGauge + row * kRow);
    std::vector<uint8_t> rgb;
    // The bytes run row by row from the top, so the pixel at column x, row y of the strip begins
    // at (y * (x1 - x0) + x) * 3.
    Input::captureScreen({a.x, a.y, a.x + x1 - x0, a.y + kRow}, rgb);
    return rgb;
  }
};

TEST_F(ObjectEditUiTest, ABodyDraggedThirtyPixelsMovesThirtyFramesThenToTheNextLayerAndUndoTakesEachBack) {
  const auto object = make(1, 100, 199);
  const size_t groups = undoGroups();
  drag(150, kRow + 20, 180, kRow + 20);
  EXPECT_EQ(object->start, 130);
  EXPECT_EQ(object->end, 229);
  EXPECT_EQ(object->layer, 1);
  EXPECT_FALSE(object->selected) << "the press's selection ends with it";
  EXPECT_EQ(undoGroups(), groups + 1) << "one entry for the whole gesture";
  // Column 215 lies only in the new range 130 to 229 and column 115 only in the old range 100 to
  // 199, so the pair shows that the object was drawn at its new place and wiped from the old one.
  EXPECT_TRUE(screenShows(215, kRow + 20, kVideo));
  EXPECT_EQ(screenAt(115, kRow + 20), kLayer);

  // The object is now grabbed at frame 180, inside 130 to 229, and moved straight down one row.
  // Since x does not change, the start has to stay at 130.
  drag(180, kRow + 20, 180, 2 * kRow + 20);
  EXPECT_EQ(object->layer, 2);
  EXPECT_EQ(object->start, 130);
  EXPECT_TRUE(screenShows(215, 2 * kRow + 20, kVideo));
  EXPECT_EQ(screenAt(215, kRow + 20), kLayer);

  (*undo)->undo();
  EXPECT_EQ(object->layer, 1);
  EXPECT_EQ(object->start, 130);
  (*undo)->undo();
  EXPECT_EQ(object->start, 100);
  EXPECT_EQ(object->end, 199);
  EXPECT_TRUE(screenShows(115, kRow + 20, kVideo));
  EXPECT_EQ(screenAt(215, kRow + 20), kLayer);
}

TEST_F(ObjectEditUiTest, AnEndEdgeStretchedPullsTheTouchingNeighboursStartAlong) {
  const auto a = make(1, 100, 199);
  const auto b = make(1, 200, 299);
  // Column 199 is a's last frame, so the press takes the end edge and not the body. Twenty pixels
  // to the right give an end of 219, and b, which touched a, has to start at 220.
  drag(199, kRow + 20, 219, kRow + 20);
  EXPECT_EQ(a->end, 219);
  EXPECT_EQ(b->start, 220) << "the neighbour follows";
  EXPECT_EQ(b->end, 299);
  EXPECT_FALSE(a->selected);
  EXPECT_FALSE(b->selected);
  EXPECT_TRUE(screenShows(210, kRow + 20, kVideo));

  (*undo)->undo();
  EXPECT_EQ(a->end, 199);
  EXPECT_EQ(b->start, 200);

  (*edit)->MoveStartEndWithRelatedObject = 0;
  // After the undo the objects touch again at 199 and 200. Shortening a to 189 now leaves frames
  // 190 to 199 empty, because b is not pulled along.
  drag(199, kRow + 20, 189, kRow + 20);
  EXPECT_EQ(a->end, 189);
  EXPECT_EQ(b->start, 200) << "without the setting the neighbour stays";
}

TEST_F(ObjectEditUiTest, AnEdgeDragOfASelectionClearsTheNeighbourMarksOfAnEarlierDrag) {
  const auto a = make(1, 100, 199);
  const auto b = make(1, 200, 299);
  const auto c = make(1, 400, 499);
  drag(199, kRow + 20, 209, kRow + 20);
  ASSERT_EQ(b->start, 210);
  // The mark outlives the drag that set it. That is the state this test needs: a later drag that
  // still honoured it would move b's start as well.
  ASSERT_TRUE(b->moveWithRelated) << "b followed as the neighbour";
  // A selection made elsewhere, c first: dragging c's end moves the ends of both.
  scene->selection.add(*scene, c);
  scene->selection.add(*scene, b);
  drag(499, kRow + 20, 509, kRow + 20);
  EXPECT_EQ(c->end, 509);
  EXPECT_EQ(b->start, 210) << "b's start stays: its mark of the earlier drag is gone";
  // b's end does not move by the dragged 10 frames, which would give 309. It goes to 399, the last
  // frame before c's start at 400.
  EXPECT_EQ(b->end, 399) << "b's end follows to the frame before c";
  EXPECT_FALSE(b->moveWithRelated);
  // a is not in the selection, so it keeps the end that the first drag gave it, although it still
  // touches b.
  EXPECT_EQ(a->end, 209);
}

TEST_F(ObjectEditUiTest, ArrowKeysStepOneFrameAndEdgeDragsTellTheInputTheOldEdge) {
  registry.prototypes[L"録画"] =
      std::make_shared<ProjectTest::EventRecordingEffect>(ProjectTest::EffectSpec{L"録画", 1, 1, 1});
  // The prototype has to be registered under this name before the object is created from it. The
  // cast below throws if the object's first effect is of another type.
  const auto object = scene->createObject(L"録画", 1, 100, 199);
  scene->relayoutObjects();
  view().paint();
  auto& input = dynamic_cast<ProjectTest::EventRecordingEffect&>(*object->effects.front());
  const size_t groups = undoGroups();
  hoverAt(100, kRow + 20);
  Input::button(1, true);
  settle();
  // The pointer stays where it was pressed, on the start edge, and only the keys move the edge:
  // three steps from 100 to 103 within the one held press, hence one undo entry.
  for (int i = 0; i < 3; ++i) {
    Input::key(0xff53, true);  // Right
    Input::key(0xff53, false);
  }
  EXPECT_TRUE(runUntil([&] { return object->start == 103; })) << object->start;
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return !(*mouse)->pressTarget; }));
  EXPECT_EQ(object->end, 199);
  EXPECT_EQ(undoGroups(), groups + 1);
  // Calling back() on an empty list is undefined, so the test stops here if no event arrived.
  ASSERT_FALSE(input.events.empty());
  EXPECT_EQ(input.events.back().kind, Effect::ItemEventKind::DragStart);
  // The event carries the edge as it was before the gesture, 100, and not the 103 it was moved to.
  EXPECT_EQ(input.events.back().value, 100) << "the start at the press";

  hoverAt(199, kRow + 20);
  Input::button(1, true);
  settle();
  Input::key(0xff51, true);  // Left
  Input::key(0xff51, false);
  EXPECT_TRUE(runUntil([&] { return object->end == 198; }));
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return !(*mouse)->pressTarget; }));
  EXPECT_EQ(input.events.back().kind, Effect::ItemEventKind::DragEnd);
  // As with the start, the old edge is told: 199 from before the key, while the object already
  // ends at 198.
  EXPECT_EQ(input.events.back().value, 199);
  (*undo)->undo();
  EXPECT_EQ(object->end, 199);
  (*undo)->undo();
  EXPECT_EQ(object->start, 100);
}

TEST_F(ObjectEditUiTest, TheSplitKeyDuringAPointDragSplitsAtThePoint) {
  System::Singleton<Window::ShortcutManager> shortcuts;
  int32_t menuSplits = 0;
  // The same key is bound to a counting command, which shows who receives it. If the drag let the
  // key through, menuSplits would become 1.
  shortcuts->registerShortcut(
      L"編集:オブジェクトを分割", L"オブジェクトを分割", 'S', [&] { ++menuSplits; }, nullptr, 0);
  const auto object = make(1, 100, 299);
  // Section offsets count from the object's start, so offset 100 in an object starting at 100 puts
  // the point at frame 200, where the pointer goes next.
  object->sectionOffsets = {100};
  view().paint();
  hoverAt(200, kRow + 20);
  ASSERT_EQ(area().hoverTarget().part, Component::EditLayerObjectControl::SectionPoint);
  Input::button(1, true);
  settle();
  for (int32_t x = 201; x <= 210; x += 3) {
    hoverAt(x, kRow + 20);
    usleep(5000);
  }
  hoverAt(210, kRow + 20);
  // The point has followed to frame 210, which is offset 210 - 100 = 110. Waiting for this before
  // the key matters, since the split is expected at the point's current place.
  EXPECT_TRUE(runUntil([&] { return object->sectionOffsets == std::vector<int32_t>{110}; }));
  // The button is still down here, so the key arrives in the middle of the drag.
  Input::key(0x73, true);  // s
  Input::key(0x73, false);
  ASSERT_TRUE(runUntil([&] { return scene->layerEntry(1).objects.size() == 2; }));
  Input::button(1, false);
  runUntil([&] { return !(*mouse)->pressTarget; });
  EXPECT_EQ(menuSplits, 0) << "the drag took the key";
  const auto& halves = scene->layerEntry(1).objects;
  EXPECT_EQ(halves[0]->start, 100);
  EXPECT_EQ(halves[0]->end, 209);
  EXPECT_EQ(halves[1]->start, 210);
  EXPECT_EQ(halves[1]->end, 299);
  (*undo)->undo();
  // The point's move and the split are separate undo entries. The first undo joins the halves but
  // leaves the point at 110, and the second takes it back to 100.
  ASSERT_EQ(scene->layerEntry(1).objects.size(), 1u);
  EXPECT_EQ(scene->layerEntry(1).objects[0]->sectionOffsets, std::vector<int32_t>{110});
  (*undo)->undo();
  EXPECT_EQ(scene->layerEntry(1).objects[0]->sectionOffsets, std::vector<int32_t>{100});
}

TEST_F(ObjectEditUiTest, SplitFromTheObjectMenuCutsAtTheClickedFrameAndOneUndoJoinsTheHalvesOnScreen) {
  const auto object = make(1, 100, 299);
  view().paint();
  // The pointer rests on an empty row: no hover mark on the object.
  hoverAt(600, 5 * kRow + 20);
  ASSERT_TRUE(screenShows(250, kRow + 20, kVideo));
  // The strip holds the whole object, 100 to 299, with a margin of empty row on both sides, so
  // that changes just outside the object are noticed too.
  constexpr int32_t x0 = 90, x1 = 320;
  const std::vector<uint8_t> before = rowOnScreen(1, x0, x1);
  ASSERT_EQ(before.size(), static_cast<size_t>((x1 - x0) * kRow * 3));
  const size_t groups = undoGroups();

  hoverAt(200, kRow + 20);
  Input::button(3, true);
  Input::button(3, false);
  bool clicked = false, guideShown = false, splitEnabled = false;
  // The condition also does the work, in stages over repeated calls: wait for the menu and the
  // item's rectangle, click once, then wait for the result. The clicked flag keeps later calls
  // from clicking again.
  const bool done = runUntil([&] {
    const Platform::MenuHandle menu = Window::popupMenuTracked;
    if (!clicked && menu) {
      const uint32_t id = findMenuItem(menu, L"分割");
      Platform::Rect item{};
      if (id == 0 || !Platform::getMenuItemRect(menu, id, item)) return false;
      // The guide and the item's state have to be read before the click, because the menu they
      // belong to closes with it.
      guideShown = pixel(kHeader + 200, kGauge + kRow + 20) == kGuide;
      splitEnabled = !(Platform::getMenuItemState(menu, id) & Platform::MenuGrayed);
      Input::movePointer((item.left + item.right) / 2, (item.top + item.bottom) / 2);
      usleep(50000);
      Input::button(1, true);
      Input::button(1, false);
      clicked = true;
      return false;
    }
    return clicked && !Window::popupMenuOpen && scene->layerEntry(1).objects.size() == 2;
  });
  ASSERT_TRUE(done) << "clicked " << clicked;
  EXPECT_TRUE(guideShown) << "a guide line at the clicked frame while the menu is open";
  EXPECT_TRUE(splitEnabled);
  const auto& halves = scene->layerEntry(1).objects;
  EXPECT_EQ(halves[0]->start, 100);
  EXPECT_EQ(halves[0]->end, 199);
  EXPECT_EQ(halves[1]->start, 200);
  EXPECT_EQ(halves[1]->end, 299);
  EXPECT_FALSE(halves[0]->selected || halves[1]->selected) << "the click's selection ended with the menu";
  EXPECT_EQ(undoGroups(), groups + 1);

  // On screen the second half starts a name of its own at its left end; the rest of the row,
  // the guide line's place included, is as before.
  hoverAt(600, 5 * kRow + 20);
  std::vector<uint8_t> split;
  // Counts the pixels that changed in columns [from, to), given as columns of the area and not of
  // the strip. It indexes both captures without a bounds check, so callers first compare their
  // sizes.
  const auto differs = [&](int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t y = 0; y < kRow; ++y) {
      for (int32_t x = from - x0; x < to - x0; ++x) {
        const size_t i = static_cast<size_t>((y * (x1 - x0) + x) * 3);
        n += split[i] != before[i] || split[i + 1] != before[i + 1] || split[i + 2] != before[i + 2];
      }
    }
    return n;
  };
  EXPECT_TRUE(runUntil([&] {
    split = rowOnScreen(1, x0, x1);
    // The size test comes first so that differs never runs on a failed or short capture.
    return split.size() == before.size() && differs(200, 240) > 10;
  })) << "the second half's name";
  if (split.size() == before.size()) {
    EXPECT_EQ(differs(x0, 200), 0);
    EXPECT_EQ(differs(240, x1), 0);
  }

  (*undo)->undo();
  ASSERT_EQ(scene->layerEntry(1).objects.size(), 1u);
  EXPECT_EQ(scene->layerEntry(1).objects[0]->start, 100);
  EXPECT_EQ(scene->layerEntry(1).objects[0]->end, 299);
  // Each poll stores its capture in split, so after a timeout the loop below examines the last
  // picture taken.
  EXPECT_TRUE(runUntil([&] { return (split = rowOnScreen(1, x0, x1)) == before; })) << "the row as it was";
  for (size_t i = 0; i < split.size() && i < before.size(); i += 3) {
    if (split[i] != before[i] || split[i + 1] != before[i + 1] || split[i + 2] != before[i + 2]) {
      // Turns the byte index back into a place and reports only the first difference. With a width
      // of 230, i = 1425 is pixel 475, which is x 90 + 475 % 230 = 105 and y 475 / 230 = 2.
      ADD_FAILURE() << "x " << x0 + static_cast<int>(i / 3) % (x1 - x0) << " y " << static_cast<int>(i / 3) / (x1 - x0)
                    << " " << int(split[i]) << "," << int(split[i + 1]) << "," << int(split[i + 2]) << " was "
                    << int(before[i]) << "," << int(before[i + 1]) << "," << int(before[i + 2]);
      break;
    }
  }
}

TEST_F(ObjectEditUiTest, FilesDraggedFromAnotherWindowShowTheGuideAndLandOnLayersWithoutOverlap) {
  const auto blocker = make(3, 195, 260);
  view().paint();
  const uintptr_t source =
      Input::openDragSource("timeline drag source", {"file:///tmp/a.svg", "file:///tmp/b.mp4"}, {1500, 700, 1560, 760});
  ASSERT_NE(source, 0u);
  runUntil([] { return Input::findWindow("timeline drag source", 0, nullptr) != 0; });
  // Press in the source, then over the object area: frame 230 of layer 2 (nothing to snap to
  // within 8 frames: the blocker's edges lie 35 and 31 frames away).
  const Platform::Point into = screen(kHeader + 230, kGauge + 2 * kRow + 10);
  Input::movePointer(1530, 730);
  Input::button(1, true);
  // The path from the middle of the source window is walked in twentieths, and step 20 falls
  // exactly on the target point.
  for (int step = 1; step <= 20; ++step) {
    Input::movePointer(1530 + (into.x - 1530) * step / 20, 730 + (into.y - 730) * step / 20);
    runUntil([] { return true; });
  }
  // The guide is looked for in row 6, clear of the layers the files are dropped on, so no object
  // can cover it. The results are kept in variables and checked after the source is closed, since
  // a fatal failure before that would leave the test with the button down and the source open.
  const bool over = runUntil([&] {
    return Window::ToolTips::isShown() && Window::ToolTips::text() == L"レイヤーに追加" &&
           pixel(kHeader + 230, kGauge + 6 * kRow + 10) == kGuide;
  });
  // The area painted again while the files are held still (the window exposed under the hint,
  // a row changed): the guide stays although no new drag position comes.
  view().paint();
  const bool keptByPaint = pixel(kHeader + 230, kGauge + 6 * kRow + 10) == kGuide;
  area().drawLayer(6);
  const bool keptByRow = pixel(kHeader + 230, kGauge + 6 * kRow + 10) == kGuide;
  // The button is released only once the source has been told that the drop is accepted.
  runUntil([&] { return Input::dragSourceAccepted(source); });
  Input::button(1, false);
  // The second file goes one layer below the first, to layer 3, which already holds the blocker.
  // Two objects there mean that the drop has been carried out.
  const bool dropped = runUntil([&] { return scene->layerEntry(3).objects.size() == 2; });
  Input::closeDragSource(source);
  EXPECT_TRUE(over) << "the hint and the guide line at the drop frame while over the rows";
  EXPECT_TRUE(keptByPaint) << "the guide line after a repaint of the area during the drag";
  EXPECT_TRUE(keptByRow) << "the guide line after a repaint of its row during the drag";
  ASSERT_TRUE(dropped);
  ASSERT_EQ(scene->layerEntry(2).objects.size(), 1u);
  const auto& first = scene->layerEntry(2).objects[0];
  EXPECT_EQ(first->start, 230);
  EXPECT_EQ(std::wstring(first->effects.front()->name), L"図形");
  const auto& second = scene->layerEntry(3).objects[1];
  // The drop frame 230 falls inside the blocker's 195 to 260, so the first free frame is 261.
  EXPECT_EQ(second->start, 261) << "placed after the object it would have overlapped";
  EXPECT_EQ(std::wstring(second->effects.front()->name), L"動画ファイル");
  EXPECT_EQ(blocker->start, 195);
  EXPECT_EQ(blocker->end, 260);
  EXPECT_TRUE(runUntil([&] { return pixel(kHeader + 230, kGauge + 6 * kRow + 10) == kLayer; }))
      << "the guide line goes with the drag";
  EXPECT_TRUE(screenShows(231, 2 * kRow + 20, kVideo)) << "left of its name";
}

// The object's hint after rests of the real pointer: it goes when the pointer leaves the object
// or the area, at a press and a drag and when playback starts, takes the object's new text while
// shown, and comes again after the next rest on the same object.
TEST_F(ObjectEditUiTest, TheObjectsHintFollowsThePointerTheObjectAndPlayback) {
  using Window::ToolTips;
  const auto object = make(1, 90, 189);  // 3 seconds in, 100 frames long at 30 a second
  view().paint();
  const auto hint = [&](const std::wstring& text) {
    return runUntil([&] { return ToolTips::isShown() && ToolTips::text() == text; });
  };
  const auto noHint = [&] { return runUntil([] { return !ToolTips::isShown(); }); };
  // At 30 frames a second the start 90 / 30 gives 3.00 seconds and the length 100 / 30 gives 3.33.
  const std::wstring plain = L"図形\n00:00:03.00 ( 00:03.33 )", named = L"図形 : 空\n00:00:03.00 ( 00:03.33 )";
  const int32_t y = kRow + 16;

  hoverAt(140, y);
  ASSERT_TRUE(hint(plain)) << "a rest on the object";
  hoverAt(400, y);
  EXPECT_TRUE(noHint()) << "the pointer left the object for the empty row";
  hoverAt(140, y);
  EXPECT_TRUE(hint(plain)) << "a rest on the object again";
  {
    // The braces end this edit section before the wait below begins. The pointer does not move
    // meanwhile, so the new text can come only from the change to the object.
    Edit::UpdateSection scope = (*edit)->beginEdit();
    scope.notifyObjectChanged = true;
    object->name = L"空";
  }
  EXPECT_TRUE(hint(named)) << "the shown hint takes the object's new name";

  Input::button(1, true);
  Input::button(1, false);
  EXPECT_TRUE(noHint()) << "a press";
  ASSERT_TRUE(runUntil([&] { return !(*mouse)->pressTarget; }));
  hoverAt(145, y);
  EXPECT_TRUE(hint(named)) << "a second rest on the same object";

  (*events)->playbackListeners.fire(Render::RenderTaskType::EditPlayback, true);
  // This is checked without waiting, so the hint has to be gone by the time the listeners return.
  EXPECT_FALSE(ToolTips::isShown()) << "playback started";
  (*events)->playbackListeners.fire(Render::RenderTaskType::EditPlayback, false);
  hoverAt(140, y);
  EXPECT_TRUE(hint(named)) << "a rest after playback";

  drag(140, y, 170, y);
  // The drag of 30 pixels moves the start from 90 to 120, which is 4.00 seconds. The length in the
  // hint stays at 3.33.
  ASSERT_EQ(object->start, 120) << "the drag moved the object";
  EXPECT_FALSE(ToolTips::isShown()) << "the drag took the hint away";
  hoverAt(175, y);
  EXPECT_TRUE(hint(L"図形 : 空\n00:00:04.00 ( 00:03.33 )")) << "a rest after the drag tells the new start";

  const Platform::Point header = headerPoint(1);
  moveTo(header.x, header.y);
  EXPECT_TRUE(noHint()) << "the pointer left the object area";
}

TEST_F(ObjectEditUiTest, ACtrlSelectionLivesWhileCtrlIsHeldAndABandAddsToIt) {
  const auto a = make(1, 100, 149);
  const auto b = make(2, 100, 149);
  const auto c = make(3, 200, 249);
  holdKey(kControlKeysym, Platform::VirtualKey::Control);
  const Platform::Point at = areaPoint(120, kRow + 20);
  click(at);
  // A move after the release: once the mouse service has seen it, the press and the release have
  // been handled.
  moveTo(at.x + 2, at.y);
  ASSERT_TRUE(pointerSeenAt(at.x + 2, at.y));
  EXPECT_TRUE(a->selected) << "Ctrl keeps the selection after the press";
  // Column 142 is inside a's 100 to 149 but away from the pointer near 120.
  EXPECT_TRUE(screenShows(142, kRow + 20, kVideoSelect));
  // A band from an empty place back over b and c, Ctrl still down.
  drag(270, 2 * kRow + 4, 120, 3 * kRow + 20);
  // The band covers columns 120 to 270 on layers 2 and 3 and does not touch a on layer 1. That a
  // stays selected shows that the band adds to the selection and does not replace it.
  EXPECT_TRUE(a->selected);
  EXPECT_TRUE(b->selected) << "the band reaches b's frames on layer 2";
  EXPECT_TRUE(c->selected);
  Input::key(kControlKeysym, false);
  EXPECT_TRUE(runUntil([&] { return !a->selected && !b->selected && !c->selected; })) << "released, the selection ends";
  EXPECT_TRUE(screenShows(142, kRow + 20, kVideo));
}

TEST_F(ObjectEditUiTest, ARightDragScrollsTheViewTheOtherWay) {
  make(1, 100, 199);
  view().setScrollPosition(0, 500);
  drag(300, 100, 200, 100, 3);
  // The content follows the pointer, so pulling it left brings later frames into view: 500 + (300
  // - 200) = 600. The pointer's y is constant, so the layer position stays at 0.
  EXPECT_EQ(scene->displayFrame, 600) << "dragged 100 pixels left at one pixel a frame";
  EXPECT_EQ(scene->displayLayer, 0);
}

}  // namespace
