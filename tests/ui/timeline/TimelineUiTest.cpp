// The timeline window docked in a real main window under Xvfb: its view arithmetic on a scene, the
// ruler and header pixels in the back buffer, and XTest clicks, drags and wheel turns on the
// headers, with a style of distinct colours.
#include <tuple>

#include "tests/support/MessageBoxRecorder.h"
#include "tests/ui/timeline/TimelineTestSupport.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/timeline/TimelinePluginAccess.h"

namespace {

using namespace TimelineTest;

// Checks the docked timeline by calling its view methods, by comparing pixels of the back buffer
// and by sending XTest input. The scene holds the scroll position, zoom, layer height, range and
// flags, so many checks call the view and then read the scene. Input reaches the window through
// the X server, so those tests wait in runUntil for its effect before they go on. Pixel positions
// are counted from the timeline's corner, with kHeader and kGauge added to reach the object area.
// Tests that change scene fields directly refresh or paint the view themselves before they look at
// it.
class TimelineUiTest : public TimelineFixture {};

// ---- construction ----

TEST_F(TimelineUiTest, AMissingOrZeroStyleSizeStopsTheConstructionBeforeAnySettingIsTouched) {
  // The fixture's own window has to go first: the loop expects instance() to be null after each
  // failure, which a living timeline would spoil.
  timeline.reset();
  System::IniFile& user = (*settings)->userSettings();
  // 7 serves twice: a failed construction must leave it in place, and the last check shows that a
  // successful one reads it.
  user.getOrAddValue("Edit", "TempoGrid").text = "7";
  System::IniFile& style = (*settings)->styleConf;
  for (const auto& [key, bad] : {std::pair{"TimeGaugeHeight", ""},
                                 {"TimeGaugeHeight", "x"},
                                 {"LayerHeaderWidth", ""},
                                 {"LayerHeight", "0"},
                                 {"LayerHeight", "-3"}}) {
    // The good text is put back at the end of each pass, so one key at a time is bad and the final
    // emplace finds a complete style.
    const std::string good = style.getOrAddValue("Layout", key).text;
    style.getOrAddValue("Layout", key).text = bad;
    try {
      // The object lives inside the try block, so if a bad value were accepted it would be gone
      // again before the checks below.
      System::Singleton<Component::EditComponent> failing;
      ADD_FAILURE() << key << "=" << bad << " was accepted";
    } catch (const System::Error& e) {
      EXPECT_NE(std::string(e.what()).find("ini file parameter invalid format(int) or undefined."), std::string::npos)
          << e.what();
    }
    // A constructor that throws must not leave the singleton's pointer set, or later code would
    // reach an object that does not exist.
    EXPECT_EQ(Component::EditComponent::instance(), nullptr);
    EXPECT_EQ(user.getOrAddValue("Edit", "TempoGrid").text, "7") << "nothing written back";
    style.getOrAddValue("Layout", key).text = good;
  }
  timeline.emplace();
  EXPECT_EQ(view().TempoGrid, 7) << "the options are read when it is built";
}

// ---- the view arithmetic on a scene ----

TEST_F(TimelineUiTest, ScrollRangesFollowTheSceneAndTheViewListenersHearOfChanges) {
  std::vector<std::pair<int32_t, int32_t>> views;
  (*events)->timelineRangeListeners.add(nullptr,
                                        [&](int32_t first, int32_t count) { views.emplace_back(first, count); });
  const int32_t visible = view().visibleFrames();
  // The object area is the window less the header and the 20 pixels of the scroll bar. At one
  // pixel a frame an area of 800 pixels counts 801 frames, the last one cut by the edge.
  EXPECT_EQ(visible, (view().rect().width - kHeader - 20) + 1);
  EXPECT_EQ(view().frameScrollMaximum(), visible) << "an empty scene does not scroll";
  fillScene();
  // Half a view is added behind the last frame, 2999: with 801 visible frames the maximum is 400 +
  // 2999 = 3399.
  EXPECT_EQ(view().frameScrollMaximum(), visible / 2 + 2999);
  EXPECT_EQ(view().layerScrollMaximum(), view().visibleLayers() / 2 + 60);
  // Far past the end on purpose: the position is clamped to the maximum less one view. With the
  // numbers above that is 3399 - 801 = 2598, which puts frame 2999 at column 401 of 801.
  view().setScrollPosition(0, 100000);
  EXPECT_EQ(scene->displayFrame, view().frameScrollMaximum() - visible) << "the last frame reaches the middle";
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.back(), std::pair(scene->displayFrame, visible));
  const size_t heard = views.size();
  // Setting the position already held must not fire the listeners, or views that answer each other
  // could go on without end.
  view().setScrollPosition(0, scene->displayFrame);
  EXPECT_EQ(views.size(), heard) << "no change, no notice";
  EXPECT_EQ(view().frameScrollBar.viewStart, scene->displayFrame);
  EXPECT_EQ(view().frameScrollBar.step, 100);

  // Without reset the maximum stays after the content shrank; a reset follows the content.
  scene->layers[0]->objects.front()->end = 999;
  // The end was written straight into the object, so the scene is laid out again before the view
  // is asked to measure it.
  scene->relayoutObjects();
  view().refreshLayer(0);
  EXPECT_EQ(view().frameScrollMaximum(), visible / 2 + 2999);
  view().refreshAll();
  EXPECT_EQ(view().frameScrollMaximum(), visible / 2 + 999);
}

// The cases run in order and each starts from the first frame the one before it left. The frame
// passed in keeps its pixel column; with keepLeft it becomes the first frame instead.
TEST_F(TimelineUiTest, ZoomAtAFrameKeepsItsColumnUnlessTheViewMustBeClamped) {
  fillScene();
  view().setScrollPosition(0, 100);
  struct Case {
    int32_t zoom, frame;
    bool keepLeft;
    int32_t first;
  };
  // From first frame 100, frame 300 is at column 200. At two pixels a frame 100 frames fit before
  // it, so 200 comes first. After the third case the first frame is 250 and frame 300 is at column
  // 50; at ten pixels a frame that is 5 frames, so 295. At zoom 20 the whole scene fits in the
  // view and the position is clamped to 0.
  for (const Case& c : {Case{20000, 300, false, 200},
                        {10000, 300, false, 100},
                        {10000, 250, true, 250},
                        {100000, 300, false, 295},
                        {20, 250, false, 0}}) {
    Edit::FrameZoom zoom(c.zoom);
    view().setZoomAtFrame(zoom, c.frame, c.keepLeft);
    EXPECT_EQ(scene->zoom.value, c.zoom);
    EXPECT_EQ(view().zoomGauge.zoom.value, c.zoom);
    // The gauge lights the steps up to and including the current one, so step 0 already shows one
    // light.
    EXPECT_EQ(view().zoomGauge.litCount, Edit::FrameZoom::findZoomStep(c.zoom) + 1);
    EXPECT_EQ(scene->displayFrame, c.first) << c.zoom << " at " << c.frame;
  }
}

TEST_F(TimelineUiTest, AutoScrollAndFrameRangeSelection) {
  fillScene();
  view().setScrollPosition(0, 100);
  const int32_t w = view().layerObjects.controlRect.width;
  // The view moves by half the pointer's distance past the edge: 40 pixels outside at one pixel a
  // frame give 20 frames, forward to 120 or back to 80. Inside the area the position stays.
  EXPECT_EQ(view().getAutoScrollFrame(w + 40), 120);
  EXPECT_EQ(view().getAutoScrollFrame(-40), 80);
  EXPECT_EQ(view().getAutoScrollFrame(w / 2), 100);
  // At the end of the range a pointer 4000 pixels outside would ask for 2000 more frames; the
  // result stays at the last allowed position.
  view().setScrollPosition(0, view().frameScrollMaximum());
  EXPECT_EQ(view().getAutoScrollFrame(w + 4000), view().frameScrollMaximum() - view().visibleFrames());

  std::vector<std::pair<int32_t, int32_t>> heard;
  (*events)->frameSelectionListeners.add(nullptr, [&](int32_t s, int32_t e) { heard.emplace_back(s, e); });
  // A start of -1 beside a real end means the first frame, and an end of -1 beside a real start
  // means the last, 2999. Both -1 clear the range. The second and fifth calls repeat what is
  // already set, so three notices remain of five calls.
  view().setFrameRangeSelection(-1, 30);
  view().setFrameRangeSelection(0, 30);
  view().setFrameRangeSelection(50, -1);
  view().setFrameRangeSelection(-1, -1);
  view().setFrameRangeSelection(-1, -1);
  EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{0, 30}, {50, 2999}, {-1, -1}}))
      << "list 2 hears only of changes";
}

TEST_F(TimelineUiTest, ShiftMovesExtendTheSelectionFromTheAnchor) {
  ASSERT_TRUE(Input::available());
  fillScene();
  (*edit)->setCursorFrame(40);
  // A move without Shift sets the anchor, from which later Shift moves measure the range.
  EXPECT_EQ(scene->rangeAnchor, 40);
  // The key goes through the X server, so the test waits until the program sees it as down; a
  // cursor move before that would count as a plain one.
  Input::key(kShiftKeysym, true);
  ASSERT_TRUE(runUntil([&] { return (*mouse)->system().isKeyDown(Platform::VirtualKey::Shift); }));
  (*edit)->setCursorFrame(70);
  (*edit)->setCursorFrame(20);
  Input::key(kShiftKeysym, false);
  // The release is awaited as well, otherwise the move to 90 could still extend the range.
  ASSERT_TRUE(runUntil([&] { return !(*mouse)->system().isKeyDown(Platform::VirtualKey::Shift); }));
  // The first Shift move selects 40 to 70, the second crosses the anchor and gives 20 to 40: the
  // two ends are put in order and the earlier range is replaced.
  EXPECT_EQ(scene->rangeStart, 20);
  EXPECT_EQ(scene->rangeEnd, 40);
  EXPECT_EQ(scene->rangeAnchor, 40) << "the anchor stays while Shift is held";
  (*edit)->setCursorFrame(90);
  EXPECT_EQ(scene->rangeAnchor, 90);
  EXPECT_EQ(scene->rangeEnd, 40) << "a plain move leaves the selection";
}

TEST_F(TimelineUiTest, TheViewFollowsTheCursorAndPlaybackOverItsRightEdge) {
  fillScene();
  const int32_t visible = view().visibleFrames();
  // The frames drawn inside the area: the count holds one more, cut by the right edge.
  const int32_t width = view().layerObjects.controlRect.width;
  // Counts the frames whose left edge lies inside the area. In an area 800 pixels wide at one
  // pixel a frame these are 0 to 799, so drawn is 800 and also the number of the first frame
  // outside.
  int32_t drawn = 0;
  while (Component::TimeAxis::frameToX(drawn, 0, scene->zoom.value) < width) ++drawn;
  ASSERT_LT(drawn, visible);
  (*edit)->setCursorFrame(drawn);
  // With 800 drawn and 801 visible frames the first frame becomes 800 - 400 = 400.
  EXPECT_EQ(scene->displayFrame, drawn - visible / 2) << "centred on the cursor";
  (*edit)->setCursorFrame(scene->displayFrame + drawn - 1);
  EXPECT_EQ(scene->displayFrame, drawn - visible / 2) << "still inside: no scroll";
  (*edit)->setCursorFrame(5);
  // Centring on frame 5 would need a negative first frame, so the view stops at 0.
  EXPECT_EQ(scene->displayFrame, 0);

  // Playback turns pages: the first frame not drawn inside becomes the first.
  (*events)->videoRenderedListeners.fire(Render::RenderTaskType::EditPlayback, drawn - 1);
  // The last frame that is drawn inside does not turn the page yet; the next one does.
  EXPECT_EQ(scene->displayFrame, 0);
  (*events)->videoRenderedListeners.fire(Render::RenderTaskType::EditPlayback, drawn);
  EXPECT_EQ(scene->displayFrame, drawn);
  (*events)->videoRenderedListeners.fire(Render::RenderTaskType::ScenePlayback, 0);
  EXPECT_EQ(scene->displayFrame, drawn) << "only the edited scene's playback";
}

TEST_F(TimelineUiTest, LayerHeightsStepThroughTheMenuAndTheDefaultIsStoredAsZero) {
  // The fixture's style height is 32, and the neighbouring menu entries are 24 and 48.
  view().stepLayerHeight(1);
  EXPECT_EQ(view().currentLayerHeight(), 48);
  EXPECT_EQ(scene->displayLayerHeight, 48);
  EXPECT_EQ(view().layerHeader.layerHeight(), 48);
  // Five steps up from 48 pass the end of the list, so the height stays at its last entry.
  view().stepLayerHeight(5);
  EXPECT_EQ(view().currentLayerHeight(), 48);
  view().stepLayerHeight(-1);
  EXPECT_EQ(view().currentLayerHeight(), 32);
  // Zero in the scene means that the style decides, so returning to 32 stores 0 and not 32.
  EXPECT_EQ(scene->displayLayerHeight, 0) << "the style's default";
  view().setLayerHeight(0);
  EXPECT_EQ(view().currentLayerHeight(), 24) << "clamped to the smallest entry, never below 1";
  // A scene may hold a height that makes no sense; on reload a negative one is treated like 0 and
  // gives the default.
  scene->displayLayerHeight = -4;
  view().reloadScene();
  EXPECT_EQ(view().currentLayerHeight(), 32);
}

// ---- pixels ----

TEST_F(TimelineUiTest, TheRulerMarksTheSelectionInItsLowerHalf) {
  scene->rangeStart = 10;
  scene->rangeEnd = 20;
  // The cursor is put on frame 0 so that its own colour does not cover one of the sampled columns.
  scene->cursorFrame = 0;
  view().paint();
  const int32_t y = 20;  // lower half, above the minor ticks
  EXPECT_EQ(pixel(kHeader + 12, y), kRangeSelect);
  // Both ends belong to the selection: at one pixel a frame columns 10 and 20 are filled, 21 and 8
  // are not.
  EXPECT_EQ(pixel(kHeader + 10, y), kRangeSelect);
  EXPECT_EQ(pixel(kHeader + 20, y), kRangeSelect);
  EXPECT_EQ(pixel(kHeader + 21, y), kRangeOutside);
  EXPECT_EQ(pixel(kHeader + 8, y), kRangeOutside);
  EXPECT_EQ(pixel(kHeader + 305, y), kRangeOutside);
  EXPECT_EQ(pixel(kHeader + 300, y), PopupTest::kBorder) << "a major tick every hundred frames";
  EXPECT_EQ(pixel(kHeader + 95, 5), PopupTest::kBackground) << "the upper half is not filled";
  EXPECT_EQ(pixel(kHeader + 30, 28), PopupTest::kBorder) << "a minor tick every ten frames";
  EXPECT_EQ(pixel(kHeader + 35, 28), kRangeOutside);

  // Minus one in both ends means no selection. The ruler alone is painted again, and it has to
  // clear the fill it drew before.
  scene->rangeStart = scene->rangeEnd = -1;
  view().timeGauge.paint();
  EXPECT_EQ(pixel(kHeader + 12, y), PopupTest::kBackground) << "without a selection the lower half stays";
}

TEST_F(TimelineUiTest, TheCursorIsABandOrALineAtTheLargestZoom) {
  // Zoom 100000 is ten pixels a frame, so one frame is wide enough to show the band.
  view().applyFrameZoom(Edit::FrameZoom(100000));
  scene->cursorFrame = 3;  // x 30 .. 40
  view().timeGauge.paint();
  EXPECT_EQ(pixel(kHeader + 35, 21), kCursorWide);
  EXPECT_EQ(pixel(kHeader + 35, 28), kCursorWide);
  // With the option off the upper part shrinks to a line at the frame's left edge, x 30, while the
  // lowest rows keep the whole width of the frame.
  view().DisplayFrameCursorWide = 0;
  view().timeGauge.paint();
  EXPECT_EQ(pixel(kHeader + 30, 21), kCursor);
  EXPECT_EQ(pixel(kHeader + 35, 21), PopupTest::kBackground);
  EXPECT_EQ(pixel(kHeader + 35, 28), kCursorWide) << "the band below three quarters";
  // At one pixel a frame it is a line whatever the option says.
  view().DisplayFrameCursorWide = 1;
  view().applyFrameZoom(Edit::FrameZoom(10000));
  scene->cursorFrame = 55;
  view().timeGauge.paint();
  EXPECT_EQ(pixel(kHeader + 55, 21), kCursor);
  EXPECT_EQ(pixel(kHeader + 56, 21), PopupTest::kBackground);
}

TEST_F(TimelineUiTest, ALockedRowShowsThePadlockAndAHiddenOneItsColours) {
  // The rows are reached through the layers array below, so they have to exist before their flags
  // are set.
  scene->ensureLayer(3);
  scene->layers[1]->layer->lock = true;
  scene->layers[2]->layer->hide = true;
  // Long enough that the rows are not past the scene's end, where every row is dimmed.
  place(8, 0, 2999);
  view().refreshAll();
  view().paint();
  // Counts nearly white pixels in the 16 x 16 square at the right end of a header row. Each
  // channel must exceed 224, so pixels at smoothed edges still count while the row's own colours
  // do not.
  const auto whiteIn = [&](int32_t row) {
    int32_t count = 0;
    for (int32_t y = kGauge + row * kRow + 8; y < kGauge + row * kRow + 24; ++y) {
      for (int32_t x = kHeader - 17; x < kHeader - 1; ++x) {
        const uint32_t p = pixel(x, y);
        count += ((p >> 16) & 0xff) > 0xe0 && ((p >> 8) & 0xff) > 0xe0 && (p & 0xff) > 0xe0;
      }
    }
    return count;
  };
  EXPECT_GT(whiteIn(1), 10) << "the padlock at the right end";
  EXPECT_EQ(whiteIn(3), 0);
  // The cursor is on layer 0, whose header has a colour of its own; the sample is taken 4 pixels
  // below the row's top, clear of the border line.
  EXPECT_EQ(pixel(60, kGauge + 0 * kRow + 4), kLayerSelect) << "the cursor layer";
  EXPECT_EQ(pixel(60, kGauge + 2 * kRow + 4), kLayerDisable);
  EXPECT_EQ(pixel(60, kGauge + 3 * kRow + 4), kLayerHeader);
  EXPECT_EQ(pixel(0, kGauge + 3 * kRow + 4), PopupTest::kBorder) << "the frame of two pixels";
  EXPECT_EQ(pixel(kHeader + 50, kGauge + 2 * kRow + 4), kLayerDisable) << "the hidden row of the object area";
  EXPECT_EQ(pixel(kHeader + 50, kGauge + 3 * kRow + 4), kLayer);
  // A row owns the line at its top: the first pixel line of row 4 is border, the one above it
  // still belongs to row 3.
  EXPECT_EQ(pixel(kHeader + 50, kGauge + 4 * kRow), PopupTest::kBorder) << "the line along a row's top";
  EXPECT_EQ(pixel(kHeader + 50, kGauge + 4 * kRow - 1), kLayer);
}

// ---- the layer commands ----

TEST_F(TimelineUiTest, LayerCommandsAreOneUndoStepEachAndKeepANamedEmptyLayer) {
  const auto a = place(0, 0, 9);
  const auto b = place(1, 0, 9);
  scene->ensureLayer(6);
  // Layer 2 has a name and a lock but no object. A command that moved layers by their objects
  // alone would lose it.
  const std::shared_ptr<Edit::Layer> named = scene->layers[2]->layer;
  named->name = L"空";
  named->lock = true;
  Component::EditLayerHeaderControl& header = view().layerHeader;
  // Writes the five layers and the two objects' layers as one text, so a single comparison covers
  // everything a command may touch. L marks a lock, H a hidden layer, and a-1 an object that is no
  // longer in the scene.
  const auto state = [&] {
    std::wstring s;
    for (int32_t i = 0; i < 5; ++i) {
      const Edit::Layer& l = *scene->layerEntry(i).layer;
      s += std::to_wstring(i) + L":" + l.name + (l.lock ? L"L" : L"") + (l.hide ? L"H" : L"") + L" ";
    }
    return s + L"a" + std::to_wstring(a->layer) + L" b" + std::to_wstring(b->layer);
  };
  const std::wstring start = state();
  struct Step {
    std::function<void()> command;
    std::wstring after;
  };
  // Inserting at 1 pushes b to 2 and the named layer to 3. Deleting layer 0 takes a with it and
  // moves the rest up by one. The last command hides every row listed except 1, empty ones too.
  const Step steps[] = {
      {[&] { header.insertLayer(1); }, L"0: 1: 2: 3:空L 4: a0 b2"},
      {[&] { header.deleteLayer(0); }, L"0: 1: 2:空L 3: 4: a-1 b1"},
      {[&] { header.toggleOtherLayersVisible(1); }, L"0:H 1: 2:空LH 3:H 4:H a-1 b1"},
  };
  std::wstring before = start;
  // Each command is undone once and redone once. If it recorded two steps, one undo would give a
  // state between before and after. The redone state is where the next command starts.
  for (const Step& step : steps) {
    step.command();
    EXPECT_EQ(state(), step.after);
    (*undo)->undo();
    EXPECT_EQ(state(), before) << "undone: " << step.after;
    (*undo)->redo();
    EXPECT_EQ(state(), step.after) << "redone";
    before = step.after;
  }
}

TEST_F(TimelineUiTest, InsertingALayerWithTheLastOneInUseIsRefusedWithAMessage) {
  const auto a = place(0, 0, 9);
  // The object sits in the last layer there is, so shifting the layers down would leave it no
  // place.
  const auto last = place(Edit::Scene::kLayerLimit - 1, 0, 9);
  TestSupport::MessageBoxRecorder boxes;
  view().layerHeader.insertLayer(0);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "最後のレイヤーが使われているため、レイヤーを挿入できません");
  EXPECT_EQ(a->layer, 0);
  EXPECT_EQ(last->layer, Edit::Scene::kLayerLimit - 1);
  // The object must still be listed in its layer as well as carry the layer's number; a half-done
  // insertion could break one of the two.
  EXPECT_EQ(scene->layerEntry(Edit::Scene::kLayerLimit - 1).objects.size(), 1u);
  // Nothing was recorded: undo takes nothing back from the placed objects.
  (*undo)->undo();
  EXPECT_EQ(a->layer, 0);
  EXPECT_EQ(last->layer, Edit::Scene::kLayerLimit - 1);
}

// ---- XTest on the headers ----

TEST_F(TimelineUiTest, AHeaderClickHidesTheLayerAndCtrlClickSelectsItsObjects) {
  ASSERT_TRUE(Input::available());
  place(2, 0, 9);
  place(2, 20, 29);
  view().refreshAll();
  click(headerPoint(2));
  ASSERT_TRUE(runUntil([&] { return scene->layerEntry(2).layer->hide; }));
  EXPECT_EQ(scene->cursorLayer, 2);
  (*edit)->setCursorLayer(0);
  // The pointer leaves the header and the cursor goes to layer 0, because hover and cursor layer
  // have colours of their own that would hide the one tested here.
  moveTo(kHeader + 300, kGauge + 8 * kRow);
  EXPECT_TRUE(runUntil([&] { return shown(headerPoint(2).x, headerPoint(2).y) == kLayerDisable; }))
      << std::hex << shown(headerPoint(2).x, headerPoint(2).y);
  usleep(600000);  // no double click
  click(headerPoint(2));
  ASSERT_TRUE(runUntil([&] { return !scene->layerEntry(2).layer->hide; })) << "a second click shows it again";

  // Again longer than the double click time, so that the Ctrl+click counts as a single click.
  usleep(600000);
  Input::key(kControlKeysym, true);
  click(headerPoint(2));
  ASSERT_TRUE(runUntil([&] { return scene->selection.objects.size() == 2; }));
  EXPECT_FALSE(scene->layerEntry(2).layer->hide) << "Ctrl+click selects instead";
  // The header is registered to hear when the key goes up; that is what empties the selection at
  // the end.
  EXPECT_EQ((*mouse)->keyHoldTarget, &view().layerHeader);
  // A move after the click: once it has been handled, so has all that came before it.
  moveTo(headerPoint(2).x + 5, headerPoint(2).y);
  ASSERT_TRUE(pointerSeenAt(headerPoint(2).x + 5, headerPoint(2).y));
  EXPECT_EQ(scene->selection.objects.size(), 2u) << "kept while Ctrl is held";
  Input::key(kControlKeysym, false);
  EXPECT_TRUE(runUntil([&] { return scene->selection.objects.empty(); })) << "released with Ctrl";
}

TEST_F(TimelineUiTest, DraggingRowTwoToRowFiveReordersAndOneUndoRestores) {
  ASSERT_TRUE(Input::available());
  const auto two = place(2, 0, 9);
  place(3, 0, 9);
  place(5, 0, 9);
  // The flag travels with the layer, so it shows in the data and in the pixels which row the
  // dragged layer has reached.
  scene->layers[2]->layer->hide = true;
  view().refreshAll();
  const Platform::Point from = headerPoint(2);
  moveTo(from.x, from.y);
  // The extra pixel guarantees a motion event even if the pointer already stood on the first
  // point; the press follows once that motion has been seen.
  moveTo(from.x + 1, from.y);
  ASSERT_TRUE(pointerSeenAt(from.x + 1, from.y));
  Input::button(1, true);
  // The pointer goes row by row, aimed at 12 pixels below each row's top. Each pass waits until
  // the hidden layer has arrived in the row before moving on; row 2 is true at once.
  for (int32_t row = 2; row <= 5; ++row) {
    moveTo(from.x, kGauge + row * kRow + 12);
    usleep(20000);
    runUntil([&] { return scene->layerEntry(row).layer->hide; });
  }
  Input::button(1, false);
  // The press target is cleared when the release has been handled, and from then on the order of
  // the layers is final.
  ASSERT_TRUE(runUntil([&] { return !(*mouse)->pressTarget; }));
  EXPECT_EQ(two->layer, 5);
  EXPECT_TRUE(scene->layerEntry(5).layer->hide);
  EXPECT_FALSE(scene->layerEntry(2).layer->hide) << "layer 3 moved up to 2";
  (*edit)->setCursorLayer(0);
  moveTo(kHeader + 300, kGauge + 8 * kRow);
  EXPECT_TRUE(runUntil([&] { return shown(60, kGauge + 5 * kRow + 4) == kLayerDisable; }));
  EXPECT_EQ(shown(60, kGauge + 2 * kRow + 4), kLayerHeader);

  (*undo)->undo();
  // The drag passed through rows 3, 4 and 5, yet one undo brings the layer back from 5 to 2.
  EXPECT_EQ(two->layer, 2);
  EXPECT_TRUE(scene->layerEntry(2).layer->hide);
  EXPECT_TRUE(runUntil([&] { return shown(60, kGauge + 2 * kRow + 4) == kLayerDisable; }));
  EXPECT_EQ(shown(60, kGauge + 5 * kRow + 4), kLayerHeader);
}

TEST_F(TimelineUiTest, TheWheelScrollsOneLayerAndTheBarMovesUpKeepingThePositions) {
  ASSERT_TRUE(Input::available());
  fillScene();
  view().setScrollPosition(0, 200);
  const Platform::Point p = headerPoint(3);
  moveTo(p.x, p.y);
  moveTo(p.x + 1, p.y);
  ASSERT_TRUE(pointerSeenAt(p.x + 1, p.y));
  // X reports the wheel as buttons: 5 is a turn down, 4 a turn up, and each press and release is
  // one notch.
  Input::button(5, true);
  Input::button(5, false);
  ASSERT_TRUE(runUntil([&] { return scene->displayLayer == 1; }));
  Input::button(4, true);
  Input::button(4, false);
  ASSERT_TRUE(runUntil([&] { return scene->displayLayer == 0; }));
  // One more notch leaves layer 1 at the top, so the check after the bar has moved compares with a
  // position other than 0.
  Input::button(5, true);
  Input::button(5, false);
  ASSERT_TRUE(runUntil([&] { return scene->displayLayer == 1; }));

  const int32_t barTop = view().frameScrollBar.controlRect.top;
  Window::PopupMenu menu;
  view().appendWindowMenu(menu);
  int32_t optionsAt = -1;
  // The submenu is found by its caption, so the test does not depend on its place in the menu.
  for (int32_t i = 0; i < Platform::getMenuItemCount(menu.menu()); ++i) {
    std::wstring text;
    Platform::getMenuItemTextByPosition(menu.menu(), i, text);
    if (text == L"オプション") optionsAt = i;
  }
  ASSERT_GE(optionsAt, 0);
  const Platform::MenuHandle options = Platform::getSubMenu(menu.menu(), optionsAt);
  int32_t upId = 0;
  for (const auto& [id, command] : menu.commands) {
    std::wstring text;
    // The lookup is made in the options submenu, so an id that belongs to another part of the menu
    // does not match.
    if (Platform::getMenuItemText(options, static_cast<uint32_t>(id), text) && text == L"スクロールバーを上側に表示") {
      upId = id;
    }
  }
  ASSERT_NE(upId, 0);
  // The command is run directly; the menu is never opened on the screen here.
  menu.runCommand(upId);
  EXPECT_EQ(view().displayScrollBarUp, 1);
  EXPECT_EQ(view().frameScrollBar.controlRect.top, view().rect().top);
  EXPECT_LT(view().frameScrollBar.controlRect.top, barTop);
  // The ruler moves down by the bar's 20 pixels, now that the bar takes the window's top.
  EXPECT_EQ(view().timeGauge.controlRect.top, view().rect().top + 20);
  EXPECT_EQ(scene->displayLayer, 1);
  EXPECT_EQ(scene->displayFrame, 200);
}

TEST_F(TimelineUiTest, TheSceneSwitchMenuHasOneRadioItemPerScene) {
  ASSERT_TRUE(Input::available());
  std::vector<int32_t> switched;
  (*events)->sceneListeners.add(nullptr, [&](int32_t id) { switched.push_back(id); });
  Window::PopupMenu menu;
  view().fillSceneSelectMenu(menu);
  ASSERT_EQ(Platform::getMenuItemCount(menu.menu()), 1);
  // Both bits are compared, since an item can be checked without being drawn as a radio item.
  EXPECT_EQ(Platform::getMenuItemStateByPosition(menu.menu(), 0) & (Platform::MenuRadio | Platform::MenuChecked),
            Platform::MenuRadio | Platform::MenuChecked);
  const uint32_t id = static_cast<uint32_t>(menu.commands.begin()->first);
  int state = 0;
  // menu.show() returns when the menu has closed, and this condition is called again while it is
  // open. State 0 opens the menu, state 1 clicks the item once it has a rectangle, 2 waits, and 3
  // means that show() has returned. The state is set to 1 before the call, or the inner call would
  // open a second menu.
  const bool done = runUntil([&] {
    if (state == 0) {
      state = 1;
      const Platform::Point corner = screen(10, 10);
      Input::movePointer(corner.x, corner.y);
      menu.show();
      state = 3;
      return false;
    }
    if (state == 1) {
      Platform::Rect item{};
      if (!Window::popupMenuOpen || !Platform::getMenuItemRect(menu.menu(), id, item)) return false;
      Input::movePointer((item.left + item.right) / 2, (item.top + item.bottom) / 2);
      usleep(50000);
      Input::button(1, true);
      Input::button(1, false);
      state = 2;
      return false;
    }
    return state == 3 && !switched.empty();
  });
  ASSERT_TRUE(done);
  // One click gives exactly one notice, with the id of the only scene, 0.
  EXPECT_EQ(switched, std::vector<int32_t>{0});
}

// ---- what the general plug-ins reach ----

TEST_F(TimelineUiTest, ThePlugInsSeeTheObjectAreaAndThePointerAndReachTheScrollAndTheRange) {
  ASSERT_TRUE(Input::available());
  fillScene();
  Component::TimelinePluginAccess access;
  const Plugin::TimelineAccess::Geometry g = access.geometry();
  const Window::MouseRect& r = view().rect();
  EXPECT_EQ(g.areaLeft, r.left + kHeader);
  EXPECT_EQ(g.areaTop, r.top + kGauge);
  // The rectangle is the one the object area takes the mouse in.
  for (const auto& [x, y, inside] : {std::tuple{g.areaLeft, g.areaTop, true},
                                     {g.areaRight - 1, g.areaTop + 5, true},
                                     {g.areaLeft + 5, g.areaBottom - 1, true},
                                     {g.areaLeft - 1, g.areaTop, false},
                                     {g.areaRight, g.areaTop, false},
                                     {g.areaLeft, g.areaBottom, false}}) {
    // A hit test holds the dispatch as a message would; each one here is a message of its own.
    const Window::WindowMouse* hit = (*mouse)->hitTest(window, x, y);
    Window::WindowMouseService::mouseDispatchBusy = false;
    // Left and top edges are inside, right and bottom edges are outside: areaRight - 1 is the last
    // column that hits.
    EXPECT_EQ(hit == &view().layerObjects, inside) << x << "," << y;
  }
  EXPECT_EQ(g.layerHeight, kRow);
  EXPECT_EQ(g.layerCount, view().layerScrollMaximum());
  EXPECT_EQ(g.visibleLayers, view().visibleLayers());
  EXPECT_EQ(g.frameScrollRange, view().frameScrollMaximum());

  const Platform::Point over = screen(kHeader + 40, kGauge + kRow + 5);
  Input::movePointer(over.x, over.y);
  int32_t x = 0, y = 0;
  // The stored position may still be an older one, so the test waits for the expected x and not
  // just for any answer.
  EXPECT_TRUE(runUntil([&] { return access.lastMousePosition(x, y) && x == r.left + kHeader + 40; }));
  EXPECT_EQ(y, r.top + kGauge + kRow + 5);
  int32_t sx = over.x, sy = over.y;
  access.screenToClient(sx, sy);
  EXPECT_EQ(std::pair(sx, sy), std::pair(x, y));

  access.setScrollPosition(2, 300);
  EXPECT_EQ(scene->displayLayer, 2);
  EXPECT_EQ(scene->displayFrame, 300);
  int32_t heard = 0;
  (*events)->frameSelectionListeners.add(nullptr, [&](int32_t, int32_t) { ++heard; });
  // The ends arrive in reverse; 50 and 10 are stored as 10 and 50. The next call names the same
  // range in order and so counts as no change.
  access.setFrameRangeSelection(50, 10);
  EXPECT_EQ(std::pair(scene->rangeStart, scene->rangeEnd), std::pair(10, 50));
  access.setFrameRangeSelection(10, 50);
  EXPECT_EQ(heard, 1) << "no change, no notice";
  access.setFrameRangeSelection(-1, -1);
  EXPECT_EQ(std::pair(scene->rangeStart, scene->rangeEnd), std::pair(-1, -1));

  // Without the timeline window there is nothing to see or reach.
  timeline.reset();
  const Plugin::TimelineAccess::Geometry none = access.geometry();
  EXPECT_EQ(none.areaRight, 0);
  EXPECT_EQ(none.layerCount, 0);
  EXPECT_FALSE(access.lastMousePosition(x, y));
  // Without a window the call has no effect: the scene keeps frame 300 from the scroll above.
  access.setScrollPosition(0, 0);
  EXPECT_EQ(scene->displayFrame, 300);
}

}  // namespace
