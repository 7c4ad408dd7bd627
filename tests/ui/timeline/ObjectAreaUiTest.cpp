// The timeline's object area docked in a real main window under Xvfb: the hit tests on fixture
// scenes, and its pixels in the back buffer (objects, section marks, the tempo grid, the focus
// frame, the cursor, a waveform and the playback marker), with one colour per object type.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/AudioBuffer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/ui/timeline/TimelineTestSupport.h"

namespace {

using namespace TimelineTest;
using Component::EditLayerObjectControl;

// An audio input whose sound is a constant band of levels 56..200, one point per frame from the
// object's start.
class WaveEffect final : public ProjectTest::TestEffect {
 public:
  explicit WaveEffect(const ProjectTest::EffectSpec& s) : TestEffect(s) {
    wave->data.allocMemory(2 * kPoints);
    wave->data.setSize(2 * kPoints);
    auto* bytes = static_cast<uint8_t*>(wave->data.data());
    for (int32_t i = 0; i < kPoints; ++i) {
      bytes[i * 2] = 56;
      bytes[i * 2 + 1] = 200;
    }
    wave->pairCount = kPoints;
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<WaveEffect>(spec); }
  std::shared_ptr<Media::WaveformBuffer> getWaveform(Effect::EffectContext&) override { return wave; }
  float getWaveformPosition(Effect::EffectContext& context) override {
    return static_cast<float>(context.time - context.object->start);
  }

  static constexpr int32_t kPoints = 1000;
  std::shared_ptr<Media::WaveformBuffer> wave = std::make_shared<Media::WaveformBuffer>();
};

class ObjectAreaUiTest : public TimelineFixture {
 protected:
  void SetUp() override {
    TimelineFixture::SetUp();
    registry.prototypes[L"波形"] = std::make_shared<WaveEffect>(ProjectTest::EffectSpec{L"波形", 1, 2, 2});
  }

  EditLayerObjectControl& area() { return view().layerObjects; }
  // A pixel of the object area in its own coordinates.
  uint32_t at(int32_t x, int32_t y) { return pixel(kHeader + x, kGauge + y); }
  std::shared_ptr<Edit::Object> make(int32_t layer, int32_t start, int32_t end, const wchar_t* effect = L"図形") {
    std::shared_ptr<Edit::Object> object = scene->createObject(effect, layer, start, end);
    scene->relayoutObjects();
    return object;
  }
  // The view at a zoom with frame `first` at the left edge, painted.
  void show(int32_t zoom, int32_t first = 0) {
    if (scene->lastFrame < 99999) make(90, 0, 99999);  // room to scroll, far below the rows looked at
    view().refreshAll();
    view().setZoomAtFrame(Edit::FrameZoom(zoom), first, true);
    ASSERT_EQ(scene->zoom.value, zoom);
    ASSERT_EQ(scene->displayFrame, first);
    view().paint();
  }
  // The tempo grid on, at 120 beats a minute and four to a bar over 30 frames a second.
  void useTempoGrid(float offset) {
    view().TempoGrid = 1;
    scene->videoRate = 30;
    scene->videoScale = 1;
    scene->tempoBpm = 120;
    scene->tempoBeat = 4;
    scene->tempoOffset = offset;
  }
  // How many pixels of column x in row `row`, from y0 to the row's bottom, have the colour.
  int32_t countInColumn(int32_t x, int32_t row, uint32_t colour, int32_t y0 = 1) {
    int32_t n = 0;
    for (int32_t y = y0; y < kRow; ++y) n += at(x, row * kRow + y) == colour;
    return n;
  }
};

// ---- hit tests ----

TEST_F(ObjectAreaUiTest, HitTestsTakeTheNearestEdgeWithinEightPixels) {
  const auto a = make(0, 100, 199);
  const auto b = make(0, 200, 299);
  const auto tie = make(1, 100, 109);
  const auto gapA = make(2, 100, 199);
  const auto gapB = make(2, 201, 300);
  const auto pointed = make(3, 100, 199);
  pointed->sectionOffsets = {5, 50};
  const auto locked = make(4, 100, 199);
  scene->layers[4]->layer->lock = true;
  show(10000);
  using Part = EditLayerObjectControl::HitPart;
  struct Case {
    int32_t layer, x;
    const std::shared_ptr<Edit::Object>* object;  // null: nothing hit
    int32_t part, index;
  };
  const Case cases[] = {
      {0, 92, &a, Part::StartEdge, -1},  // 8 pixels left of the start
      {0, 91, nullptr, 0, 0},            // 9 pixels left: nothing
      {0, 150, &a, Part::Body, -1},
      {0, 195, &a, Part::EndEdge, -1},
      {0, 199, &a, Part::EndEdge, -1},  // a's end lies nearer than b's start
      {0, 200, &b, Part::StartEdge, -1},
      {1, 105, &tie, Part::EndEdge, -1},  // as near to both edges: the end edge
      {1, 104, &tie, Part::StartEdge, -1},
      {2, 200, &gapA, Part::EndEdge, -1},  // both one frame away: the earlier object
      {3, 102, &pointed, Part::StartEdge, -1},
      {3, 103, &pointed, Part::SectionPoint, 1},  // the point is strictly nearer than the edge
      {3, 104, &pointed, Part::SectionPoint, 1},
      {3, 146, &pointed, Part::SectionPoint, 2},
      {3, 130, &pointed, Part::Body, -1},
      {4, 100, &locked, Part::Body, -1},  // a locked layer has no edges
      {4, 199, &locked, Part::Body, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer " << c.layer << " x " << c.x);
    const std::shared_ptr<Edit::Object> hit = area().hitObject(c.x, c.layer * kRow + 20);
    if (!c.object) {
      EXPECT_EQ(hit, nullptr);
      continue;
    }
    ASSERT_EQ(hit, *c.object);
    const EditLayerObjectControl::Hit part = area().hitPart(*hit, c.x);
    EXPECT_EQ(part.part, c.part);
    EXPECT_EQ(part.index, c.index);
  }
  EXPECT_EQ(area().hitSection(*pointed, 130), -1);
  EXPECT_EQ(area().hitSection(*a, 150), -1) << "no points";
  EXPECT_EQ(area().hitObject(150, -1), nullptr) << "above the rows";
  EXPECT_EQ(area().hitObject(150, 95 * kRow), nullptr) << "past the scene's layers";
}

// ---- pixels ----

TEST_F(ObjectAreaUiTest, AFrameNarrowerThanAPixelIsDrawnOnePixelWideAndTheNextObjectAfterIt) {
  make(0, 1000, 1000);                     // columns 2..2 at zoom 20
  make(0, 1001, 1200, L"シーンチェンジ");  // wholly inside column 2: not drawn
  make(0, 1201, 3000, L"音声ファイル");    // from column 2 on: drawn from column 3
  show(20);
  const int32_t y = 20;
  EXPECT_EQ(at(2, y), kVideo);
  EXPECT_EQ(at(3, y), kAudio);
  EXPECT_EQ(at(5, y), kAudio);
  for (int32_t x = 0; x < 12; ++x) EXPECT_NE(at(x, y), kControl) << x;
  EXPECT_NE(at(6, y), kAudio) << "the audio object ends at column 6";
}

TEST_F(ObjectAreaUiTest, ObjectsAreFilledBelowTheTopStripAndSelectedOnesInTheirSelectedColour) {
  const auto plain = make(1, 100, 199);
  const auto chosen = make(1, 300, 399, L"音声ファイル");
  scene->selection.add(*scene, chosen);
  show(10000);
  const int32_t top = kRow;  // row 1
  EXPECT_EQ(at(150, top + 7), kLayer) << "the top strip (section size 6) shows the row";
  EXPECT_EQ(at(150, top + 8), kVideo);
  EXPECT_EQ(at(150, top + kRow - 1), kVideo);
  EXPECT_EQ(at(350, top + 20), kAudioSelect);
  EXPECT_EQ(at(250, top + 20), kLayer);
  EXPECT_EQ(at(250, top), PopupTest::kBorder) << "the line along the row's top";
  static_cast<void>(plain);
}

TEST_F(ObjectAreaUiTest, ABodysGradientShowsTheSameColumnsWhereverTheViewCutsIt) {
  // A filter object keeps the style's gradient of two colours. 100 columns at zoom 10000; a name
  // without ink leaves the body's pixels alone.
  const auto object = make(1, 1000, 1099, L"ぼかし");
  object->name = L" ";
  const int32_t bodyTop = kRow + area().sectionSize() + 2;  // row 1
  const auto columns = [&](int32_t x0, int32_t count, int32_t y) {
    std::vector<uint32_t> out;
    for (int32_t x = x0; x < x0 + count; ++x) out.push_back(at(x, y));
    return out;
  };
  show(10000, 900);
  const std::vector<uint32_t> whole = columns(100, 100, bodyTop);
  ASSERT_NE(whole.front(), whole.back()) << "a gradient across the body";
  EXPECT_NE(at(99, bodyTop), whole.front()) << "the body begins at column 100";
  EXPECT_NE(at(200, bodyTop), whole.back()) << "and ends at column 199";
  EXPECT_EQ(at(150, bodyTop - 1), kLayer) << "the top strip";
  for (int32_t y = bodyTop + 1; y < 2 * kRow; ++y) {
    EXPECT_EQ(columns(100, 100, y), whole) << "row " << y << ": one colour a column down to the row's last";
  }
  // Each channel of two colours at most one level apart: cairo's fill of a body cut on its left
  // begins its colours afresh at the cut.
  const auto near = [](uint32_t a, uint32_t b) {
    for (const int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 1) return false;
    }
    return true;
  };
  const int32_t w = area().visibleRect.width;
  struct Case {
    const char* name;
    int32_t first;                 // the view's first frame
    int32_t step;                  // a scroll after it, painting only the columns it uncovers
    int32_t firstColumn, skipped;  // where the body's columns show, how many are cut off on its left
  };
  const Case cases[] = {
      {"cut by the area's left edge", 1050, 0, 0, 50},
      {"cut by the area's right edge", 1030 - w, 0, w - 30, 0},
      {"uncovered at the area's right edge by a scroll", 1010 - w, 20, w - 30, 0},
      {"uncovered at the area's left edge by a scroll", 1060, -11, 0, 49},
  };
  for (const Case& c : cases) {
    show(10000, c.first);
    if (c.step != 0) {
      view().setScrollFrame(c.first + c.step, false);
      ASSERT_TRUE(area().paintScrolled()) << c.name;
    }
    const int32_t shown = std::min(100 - c.skipped, w - c.firstColumn);
    for (const int32_t y : {bodyTop, 2 * kRow - 1}) {
      const std::vector<uint32_t> cut = columns(c.firstColumn, shown, y);
      for (int32_t i = 0; i < shown; ++i) {
        EXPECT_TRUE(near(cut[static_cast<size_t>(i)], whole[static_cast<size_t>(c.skipped + i)]))
            << c.name << ", column " << c.skipped + i << " of the body, row " << y << std::hex << ": 0x"
            << cut[static_cast<size_t>(i)] << " for 0x" << whole[static_cast<size_t>(c.skipped + i)];
      }
    }
  }
}

TEST_F(ObjectAreaUiTest, ASectionPointIsATriangleInTheTopStrip) {
  const auto object = make(1, 100, 199);
  object->sectionOffsets = {50};
  show(10000);
  // The point's frame 150 has its centre at column 150: corners (144, 2), (157, 2), (150.5, 8).
  const int32_t top = kRow;
  EXPECT_EQ(at(150, top + 3), kSection);
  EXPECT_EQ(at(146, top + 2), kSection);
  EXPECT_EQ(at(154, top + 2), kSection);
  EXPECT_EQ(at(150, top + 6), kSection) << "towards its tip";
  EXPECT_EQ(at(140, top + 3), kLayer);
  EXPECT_EQ(at(146, top + 6), kLayer) << "outside the slope";
  EXPECT_EQ(at(160, top + 3), kLayer);
}

TEST_F(ObjectAreaUiTest, TheTempoGridShowsBeatsBarsOrNothingByTheZoom) {
  useTempoGrid(0);
  // 120 beats a minute at 30 frames: a beat every 15 frames, a bar every 60.
  struct Case {
    int32_t zoom;
    int32_t x;
    uint32_t colour;  // 0: no grid line in the column
  };
  for (const Case& c : {Case{10000, 15, kGuide},
                        {10000, 30, kGuide},
                        {10000, 60, PopupTest::kBorder},
                        {10000, 20, 0},
                        {3000, 18, PopupTest::kBorder},
                        {3000, 36, PopupTest::kBorder},
                        {3000, 5, 0},
                        {500, 3, 0},
                        {500, 6, 0}}) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " x " << c.x);
    show(c.zoom);
    if (c.colour) {
      const int32_t n = countInColumn(c.x, 2, c.colour, 2);
      EXPECT_GT(n, 4) << "a dashed line";
      EXPECT_LT(n, kRow - 2) << "with gaps";
    } else {
      EXPECT_EQ(countInColumn(c.x, 2, kGuide, 2) + countInColumn(c.x, 2, PopupTest::kBorder, 2), 0);
    }
  }
  if (HasFailure()) return;
  // At 500 nothing lies more than 5 pixels apart: no line anywhere in the row.
  show(500);
  int32_t lines = 0;
  for (int32_t x = 2; x < 400; ++x)
    lines += countInColumn(x, 2, kGuide, 2) + countInColumn(x, 2, PopupTest::kBorder, 2);
  EXPECT_EQ(lines, 0);
}

TEST_F(ObjectAreaUiTest, ATempoThatCannotPlaceLinesDrawsNoGridAndZeroBeatsDrawNoBars) {
  view().TempoGrid = 1;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t rate;
    float bpm;
    int32_t beats;
    float offset;
  };
  for (const Case& c : {Case{30, 0.0f, 4, 0},
                        {30, -120.0f, 4, 0},
                        {30, nan, 4, 0},
                        {30, inf, 4, 0},
                        {0, 120.0f, 4, 0},
                        {-30, 120.0f, 4, 0},
                        {30, 120.0f, 4, nan},
                        {30, 120.0f, 4, inf}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.bpm << " " << c.beats << " " << c.offset);
    scene->videoRate = c.rate;
    scene->tempoBpm = c.bpm;
    scene->tempoBeat = c.beats;
    scene->tempoOffset = c.offset;
    show(10000);
    int32_t lines = 0;
    for (int32_t x = 2; x < 200; ++x) {
      lines += countInColumn(x, 2, kGuide, 2) + countInColumn(x, 2, PopupTest::kBorder, 2);
    }
    EXPECT_EQ(lines, 0);
  }
  scene->videoRate = 30;
  scene->tempoBpm = 120;
  scene->tempoBeat = 0;
  scene->tempoOffset = 0;
  show(10000);
  EXPECT_GT(countInColumn(60, 2, kGuide, 2), 4) << "with no beats to a bar every line is a beat";
  EXPECT_EQ(countInColumn(60, 2, PopupTest::kBorder, 2), 0);
}

TEST_F(ObjectAreaUiTest, TheFocusObjectHasADashedFrameAndTheCursorABandOverTheRow) {
  const auto object = make(1, 100, 199);
  scene->setFocusObject(object);
  (*events)->focusObjectListeners.fire(object);
  scene->cursorFrame = 30;
  view().DisplayFrameCursorWide = 1;
  show(10000);
  // The frame's top edge, two pixels wide around y 8.5, covers row 8 of the row.
  int32_t on = 0, off = 0;
  for (int32_t x = 104; x < 196; ++x) {
    const uint32_t p = at(x, kRow + 8);
    on += p == kBorderSelect;
    off += p == kVideo;
  }
  EXPECT_GT(on, 20) << "dashes";
  EXPECT_GT(off, 20) << "and gaps";
  show(50000);  // five pixels a frame
  for (int32_t row : {0, 1, 2}) {
    EXPECT_EQ(at(152, row * kRow + 10), kCursorWide) << "the cursor band, frame 30 at columns 150..154";
    EXPECT_EQ(at(150, row * kRow + 1), kCursorWide);
    EXPECT_EQ(at(150, row * kRow), PopupTest::kBorder) << "the row's top line stays";
    EXPECT_NE(at(155, row * kRow + 10), kCursorWide);
  }
  // Selected, the object loses its frame.
  scene->selection.add(*scene, object);
  show(10000);
  EXPECT_EQ(at(150, kRow + 8), kVideoSelect);
}

TEST_F(ObjectAreaUiTest, AnObjectWithSoundShowsItsWaveformUnderTheName) {
  make(1, 100, 899, L"波形");
  show(10000);
  // Levels 200 and 56 of 256 over the body's 24 rows: y 32 - 18.75 .. 32 - 5.25.
  const int32_t top = kRow, x = 500;
  EXPECT_EQ(at(x, top + 20), kWaveDim);
  EXPECT_EQ(at(x, top + 14), kWaveDim);
  EXPECT_EQ(at(x, top + 25), kWaveDim);
  EXPECT_EQ(at(x, top + 12), kAudio);
  EXPECT_EQ(at(x, top + 28), kAudio);
  view().DisplayWaveform = 0;
  view().paint();
  EXPECT_EQ(at(x, top + 20), kAudio) << "the option hides it";
}

TEST_F(ObjectAreaUiTest, ThePlaybackMarkerIsDrawnAndErasedBackToTheSamePixels) {
  make(1, 0, 499);
  show(10000);
  const int32_t x = 123;
  std::vector<uint32_t> before;
  for (int32_t y = 0; y < 4 * kRow; ++y) before.push_back(at(x, y));
  scene->playFrame = 123;
  area().drawPlayerCursor();
  for (int32_t y = 0; y < 4 * kRow; ++y) ASSERT_EQ(at(x, y), kPlayer) << y;
  EXPECT_EQ(at(x + 1, kRow + 20), kVideo) << "one pixel wide";
  area().drawGuideLine(300);
  for (int32_t y = 0; y < 4 * kRow; ++y) ASSERT_EQ(at(x, y), before[static_cast<size_t>(y)]) << y;
  EXPECT_EQ(at(300, kRow + 20), kGuide) << "the guide line replaced the marker";
  area().restoreOverlay();
  EXPECT_EQ(at(300, kRow + 20), kVideo);
}

// ---- scrolling ----

TEST_F(ObjectAreaUiTest, AScrollOfWholePixelsMovesThePixelsAndPaintsWhatAFullRepaintPaints) {
  // Named objects with points back to back, a waveform, a layer range reaching the row below,
  // runs of one-frame objects narrower than a pixel at the smaller zooms, the tempo grid, the
  // cursor one frame left of the first view, a hovered and a focused object.
  std::vector<std::shared_ptr<Edit::Object>> named;
  for (int32_t i = 0; i < 40; ++i) {
    named.push_back(scene->createObject(L"図形", 0, i * 150, i * 150 + 149));
    named.back()->name = L"オブジェクト " + std::to_wstring(i);
    named.back()->sectionOffsets = {20, 75};
  }
  scene->createObject(L"波形", 1, 1040, 1900);
  const auto control = scene->createObject(L"時間制御(オブジェクト)", 2, 300, 2999);
  for (int32_t f = 0; f < 6000; f += 7) scene->createObject(L"図形", 4, f, f);
  for (int32_t f = 0; f < 6000; f += 90) scene->createObject(L"図形", 5, f, f + 44);
  scene->relayoutObjects();
  ASSERT_TRUE(control->layerRange);
  useTempoGrid(0.1f);
  scene->cursorFrame = 999;
  scene->setFocusObject(named[8]);
  (*events)->focusObjectListeners.fire(named[8]);

  const auto areaPixels = [&] {
    const Window::MouseRect& v = area().visibleRect;
    const Platform::Draw::PixelRows rows = Platform::windowSurface(window)->backBuffer().pixels();
    std::vector<uint32_t> out;
    for (int32_t y = v.top; y < v.top + v.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(rows.data + static_cast<ptrdiff_t>(y) * rows.stride);
      out.insert(out.end(), row + v.left, row + v.left + v.width);
    }
    return out;
  };
  struct Case {
    int32_t zoom, first;
    std::vector<int32_t> steps;
    bool moved;  // whether the steps are whole pixels
  };
  const Case cases[] = {
      {10000, 1000, {100, -100, 37, -1, 1, -250}, true},
      {10000, 1000, {4000}, false},  // further than the area is wide
      {20000, 500, {3, -5, 1}, true},
      {30000, 1050, {1, -2}, true},
      {500, 0, {20, 200, -40, 1000}, true},
      {1500, 2000, {20, -60}, true},
      {3000, 1000, {1, 7}, false},
  };
  for (const Case& c : cases) {
    show(c.zoom, c.first);
    area().onMouseMove(60, 20);  // over an object of row 0 that the steps take past the left edge
    ASSERT_NE(area().hoverTarget().object, nullptr) << c.zoom;
    for (const int32_t step : c.steps) {
      const int32_t target = scene->displayFrame + step;
      // The playback marker is in the pixels before the step and must not be moved along.
      scene->playFrame = scene->displayFrame + 50;
      area().drawPlayerCursor();
      view().setScrollFrame(target, false);
      ASSERT_EQ(scene->displayFrame, target);
      EXPECT_EQ(area().paintScrolled(), c.moved) << c.zoom << " by " << step;
      const std::vector<uint32_t> scrolled = areaPixels();
      area().paint();
      const std::vector<uint32_t> full = areaPixels();
      ASSERT_EQ(scrolled.size(), full.size());
      size_t wrong = 0, first = 0;
      for (size_t i = 0; i < full.size(); ++i) {
        if (scrolled[i] != full[i] && wrong++ == 0) first = i;
      }

      const auto width = static_cast<size_t>(area().visibleRect.width);
      EXPECT_EQ(wrong, 0u) << "zoom " << c.zoom << ", step " << step << " to " << target << ": first at x "
                           << first % width << ", y " << first / width << std::hex << ": 0x" << scrolled[first]
                           << " for 0x" << full[first];
    }
  }
}

// ---- selection commands, wheel, hints and drops ----

TEST_F(ObjectAreaUiTest, TheSelectionCommandsPickByTheCursorAndSkipLockedLayers) {
  const auto early = make(0, 0, 49);
  const auto across = make(1, 40, 80);
  const auto late = make(2, 60, 99);
  const auto locked = make(3, 60, 99);
  scene->layers[3]->layer->lock = true;
  scene->cursorFrame = 50;
  struct Case {
    void (Component::EditLayerObjectControl::*command)();
    std::vector<const Edit::Object*> selected;
  };
  const Case cases[] = {
      {&Component::EditLayerObjectControl::selectAllObjects, {early.get(), across.get(), late.get()}},
      {&Component::EditLayerObjectControl::selectObjectsStartingAfterCursor, {late.get()}},
      {&Component::EditLayerObjectControl::selectObjectsEndingBeforeCursor, {early.get()}},
      {&Component::EditLayerObjectControl::selectObjectsAtCursor, {across.get()}},
  };
  int32_t heard = 0;
  (*events)->selectionListeners.add(nullptr, [&] { ++heard; });
  for (const Case& c : cases) {
    scene->selection.clear();
    heard = 0;
    (area().*c.command)();
    std::vector<const Edit::Object*> got;
    for (const auto& o : scene->selection.objects) got.push_back(o.get());
    EXPECT_EQ(got, c.selected);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(locked->selected);
  }
  (*mouse)->keyHoldTarget = nullptr;
}

TEST_F(ObjectAreaUiTest, TheWheelScrollsFramesOrLayersByTheModeAndCtrlZooms) {
  show(10000, 1000);
  struct Case {
    int32_t mode, delta;
    int32_t frame, layer;
  };
  for (const Case& c : {Case{0, -120, 1100, 0}, {0, 120, 1000, 0}, {1, -120, 1000, 1}, {1, 120, 1000, 0}}) {
    view().LayerWheelMode = c.mode;
    area().onWheel(50, 50, c.delta);
    EXPECT_EQ(scene->displayFrame, c.frame) << c.mode << " " << c.delta;
    EXPECT_EQ(scene->displayLayer, c.layer) << c.mode << " " << c.delta;
  }
  Input::key(kControlKeysym, true);
  runUntil([&] { return (*mouse)->system().isKeyDown(Platform::VirtualKey::Control); });
  area().onWheel(50, 50, 120);
  EXPECT_EQ(scene->zoom.value, Edit::FrameZoom::stepZoom(10000, 1));
  Input::key(kControlKeysym, false);
}

TEST_F(ObjectAreaUiTest, TheHintNamesTheEffectTheObjectAndItsTimes) {
  const auto object = make(1, 90, 189);  // 3 seconds in, 100 frames long at 30 a second
  show(10000);
  area().onMouseMove(150, kRow + 20);
  ASSERT_EQ(area().hoverTarget().object, object);
  EXPECT_EQ(area().hoverText(), L"図形\n00:00:03.00 ( 00:03.33 )");
  object->name = L"空";
  EXPECT_EQ(area().hoverText(), L"図形 : 空\n00:00:03.00 ( 00:03.33 )");
  area().onMouseLeave();
  EXPECT_EQ(area().hoverText(), L"");
}

TEST_F(ObjectAreaUiTest, DroppedFilesGoOneLayerEachIntoFreeFramesAndAnUnknownOneStopsWithANotice) {
  show(10000);
  const auto blocker = make(3, 195, 260);
  TestSupport::MessageBoxRecorder boxes;
  Window::DropRequest request;
  request.files = {L"/tmp/a.svg", L"/tmp/b.mp4", L"/tmp/c.wav"};
  // Frame 200 at x 200, row 2; the snap finds nothing nearer than the blocker's start 195 (5 frames).
  EXPECT_TRUE(area().onDrop(230, 2 * kRow + 10, request));
  ASSERT_EQ(scene->layerEntry(2).objects.size(), 1u);
  ASSERT_EQ(scene->layerEntry(4).objects.size(), 1u);
  EXPECT_EQ(scene->layerEntry(2).objects[0]->start, 230);
  EXPECT_EQ(scene->layerEntry(4).objects[0]->start, 230);
  ASSERT_EQ(scene->layerEntry(3).objects.size(), 2u);
  const auto& placed = scene->layerEntry(3).objects[1];
  EXPECT_EQ(placed->start, 261) << "after the object it would have overlapped";
  EXPECT_EQ(std::wstring(placed->effects.front()->name), L"動画ファイル");

  request.files = {L"/tmp/d.svg", L"/tmp/e.xyz", L"/tmp/f.svg"};
  EXPECT_FALSE(area().onDrop(500, 6 * kRow + 10, request));
  EXPECT_EQ(scene->layerEntry(6).objects.size(), 1u) << "what came before stays";
  EXPECT_TRUE(scene->layerEntry(8).objects.empty()) << "the rest is not dropped";
  runUntil([&] { return !boxes.requests.empty(); });
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("このファイルには対応していません"), std::string::npos);
  static_cast<void>(blocker);
}

}  // namespace

// ---- the view following the cursor ----

namespace {

class CursorFollowUiTest : public ObjectAreaFixture {};

// One pixel a frame: the ruler clicked at the area's last column puts the cursor on the last frame
// drawn and the view stays; the next frame would be drawn at x = width, outside, and the view
// follows it, as playback does.
TEST_F(CursorFollowUiTest, TheViewFollowsOnceTheCursorIsNoLongerDrawnInsideTheArea) {
  const int32_t width = area().controlRect.width;
  const int32_t visible = view().visibleFrames();
  ASSERT_GT(width, 100);
  ASSERT_EQ(scene->displayFrame, 0);
  moveTo(kHeader + width - 1, kGauge / 2);
  settle();
  Input::button(1, true);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return scene->cursorFrame == width - 1; })) << "cursor " << scene->cursorFrame;
  EXPECT_EQ(scene->displayFrame, 0) << "the last drawn frame needs no scroll";
  (*edit)->setCursorFrame(width);
  EXPECT_EQ(scene->displayFrame, width - visible / 2) << "centred on a cursor past the area";

  (*edit)->setCursorFrame(0);
  ASSERT_EQ(scene->displayFrame, 0);
  (*events)->videoRenderedListeners.fire(Render::RenderTaskType::EditPlayback, width - 1);
  EXPECT_EQ(scene->displayFrame, 0);
  (*events)->videoRenderedListeners.fire(Render::RenderTaskType::EditPlayback, width);
  EXPECT_EQ(scene->displayFrame, width) << "the page turns at the first frame not drawn";
}

}  // namespace
