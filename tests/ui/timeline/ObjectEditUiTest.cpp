// Editing objects in the timeline's object area with the real pointer (XTest) under Xvfb: moves,
// edge drags, point drags and the split key, the Ctrl selection, the band and right-button scrolling,
// each checked on the objects and on the screen, and taken back by one undo.
#include <unistd.h>

#include "project/EditHooks.h"
#include "tests/ui/timeline/TimelineTestSupport.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseKeyState.h"

namespace {

using namespace TimelineTest;

class ObjectEditUiTest : public TimelineFixture {
 protected:
  void SetUp() override {
    TimelineFixture::SetUp();
    // The selection's end asks the mouse service about Ctrl and the key hold, as in the program.
    keyState.emplace(**mouse);
    Edit::EditHooks::instance().mouse = &*keyState;
    ASSERT_TRUE(Input::available());
    // Long enough to scroll, far below the rows the tests use.
    make(90, 0, 99999);
    view().refreshAll();
    view().setZoomAtFrame(Edit::FrameZoom(10000), 0, true);
    view().paint();
  }

  void TearDown() override {
    Edit::EditHooks::instance().mouse = nullptr;
    TimelineFixture::TearDown();
    keyState.reset();
  }

  Component::EditLayerObjectControl& area() { return view().layerObjects; }
  std::shared_ptr<Edit::Object> make(int32_t layer, int32_t start, int32_t end) {
    std::shared_ptr<Edit::Object> object = scene->createObject(L"図形", layer, start, end);
    scene->relayoutObjects();
    return object;
  }
  // A point of the object area in client coordinates of the timeline.
  static Platform::Point areaPoint(int32_t x, int32_t y) { return {kHeader + x, kGauge + y}; }
  // Lets the pending pointer and key events arrive (about 50 ms of the loop).
  void settle() {
    int32_t passes = 0;
    runUntil([&] { return ++passes > 10; });
  }
  void hoverAt(int32_t x, int32_t y) {
    const Platform::Point p = areaPoint(x, y);
    moveTo(p.x - 1, p.y);
    moveTo(p.x, p.y);
    settle();
  }
  // Pressed at the first point, moved through the others in steps of a few pixels, released.
  void drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t button = 1) {
    hoverAt(x0, y0);
    Input::button(button, true);
    settle();
    const int32_t steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0)}) / 3 + 1;
    for (int32_t i = 1; i <= steps; ++i) {
      const Platform::Point p = areaPoint(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
      moveTo(p.x, p.y);
      usleep(5000);
      settle();
    }
    Input::button(button, false);
    ASSERT_TRUE(runUntil([&] { return !(*mouse)->pressTarget; }));
  }
  uint32_t screenAt(int32_t x, int32_t y) {
    const Platform::Point p = areaPoint(x, y);
    return shown(p.x, p.y);
  }
  bool screenShows(int32_t x, int32_t y, uint32_t rgb) {
    return runUntil([&] { return screenAt(x, y) == rgb; });
  }
  size_t undoGroups() const { return scene->undoGroups.size(); }

  std::optional<Window::WindowMouseKeyState> keyState;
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
  EXPECT_TRUE(screenShows(215, kRow + 20, kVideo));
  EXPECT_EQ(screenAt(115, kRow + 20), kLayer);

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
  ASSERT_TRUE(b->moveWithRelated) << "b followed as the neighbour";
  // A selection made elsewhere, c first: dragging c's end moves the ends of both.
  scene->selection.add(*scene, c);
  scene->selection.add(*scene, b);
  drag(499, kRow + 20, 509, kRow + 20);
  EXPECT_EQ(c->end, 509);
  EXPECT_EQ(b->start, 210) << "b's start stays: its mark of the earlier drag is gone";
  EXPECT_EQ(b->end, 399) << "b's end follows to the frame before c";
  EXPECT_FALSE(b->moveWithRelated);
  EXPECT_EQ(a->end, 209);
}

TEST_F(ObjectEditUiTest, ArrowKeysStepOneFrameAndEdgeDragsTellTheInputTheOldEdge) {
  registry.prototypes[L"録画"] = std::make_shared<ProjectTest::EventRecordingEffect>(ProjectTest::EffectSpec{L"録画", 1, 1, 1});
  const auto object = scene->createObject(L"録画", 1, 100, 199);
  scene->relayoutObjects();
  view().paint();
  auto& input = dynamic_cast<ProjectTest::EventRecordingEffect&>(*object->effects.front());
  const size_t groups = undoGroups();
  hoverAt(100, kRow + 20);
  Input::button(1, true);
  settle();
  for (int i = 0; i < 3; ++i) {
    Input::key(0xff53, true);  // Right
    Input::key(0xff53, false);
  }
  EXPECT_TRUE(runUntil([&] { return object->start == 103; })) << object->start;
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return !(*mouse)->pressTarget; }));
  EXPECT_EQ(object->end, 199);
  EXPECT_EQ(undoGroups(), groups + 1);
  ASSERT_FALSE(input.events.empty());
  EXPECT_EQ(input.events.back().kind, Effect::ItemEventKind::DragStart);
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
  EXPECT_EQ(input.events.back().value, 199);
  (*undo)->undo();
  EXPECT_EQ(object->end, 199);
  (*undo)->undo();
  EXPECT_EQ(object->start, 100);
}

TEST_F(ObjectEditUiTest, TheSplitKeyDuringAPointDragSplitsAtThePoint) {
  System::Singleton<Window::ShortcutManager> shortcuts;
  int32_t menuSplits = 0;
  shortcuts->registerShortcut(L"編集:オブジェクトを分割", L"オブジェクトを分割", 'S', [&] { ++menuSplits; }, nullptr, 0);
  const auto object = make(1, 100, 299);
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
  EXPECT_TRUE(runUntil([&] { return object->sectionOffsets == std::vector<int32_t>{110}; }));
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
  ASSERT_EQ(scene->layerEntry(1).objects.size(), 1u);
  EXPECT_EQ(scene->layerEntry(1).objects[0]->sectionOffsets, std::vector<int32_t>{110});
  (*undo)->undo();
  EXPECT_EQ(scene->layerEntry(1).objects[0]->sectionOffsets, std::vector<int32_t>{100});
}

TEST_F(ObjectEditUiTest, ACtrlSelectionLivesWhileCtrlIsHeldAndABandAddsToIt) {
  const auto a = make(1, 100, 149);
  const auto b = make(2, 100, 149);
  const auto c = make(3, 200, 249);
  hoverAt(120, kRow + 20);
  Input::key(kControlKeysym, true);
  settle();
  Input::button(1, true);
  Input::button(1, false);
  runUntil([&] { return !(*mouse)->pressTarget; });
  EXPECT_TRUE(a->selected) << "Ctrl keeps the selection after the press";
  EXPECT_TRUE(screenShows(142, kRow + 20, kVideoSelect));
  // A band from an empty place back over b and c, Ctrl still down.
  drag(270, 2 * kRow + 4, 120, 3 * kRow + 20);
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
  EXPECT_EQ(scene->displayFrame, 600) << "dragged 100 pixels left at one pixel a frame";
  EXPECT_EQ(scene->displayLayer, 0);
}

}  // namespace
