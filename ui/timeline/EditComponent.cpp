/*
 * Runs the layer timeline window: it keeps scroll position, zoom, row height and cursor in step
 * with the current scene and repaints the parts that changed. The constructor builds the controls,
 * takes over the scene's stored view and then subscribes to the edit events. From then on, events
 * and scroll bars change the scene's view fields through the setScroll and apply methods, whose
 * results tell redraw how much to paint. Methods that need a scene do nothing without one, and
 * view state is updated even while the window is hidden, with only the painting left out.
 */
#include "ui/timeline/EditComponent.h"

#include <algorithm>
#include <optional>

#include "foundation/Exception.h"
#include "foundation/StyleValues.h"
#include "project/ModelLock.h"
#include "project/Scene.h"
#include "render/RenderTaskType.h"
#include "ui/timeline/TimeAxis.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"レイヤー編集";

int32_t requiredLayout(const char* key) { return Setting::SettingService::get().layoutSection.get(key).toInt(); }

// A row of no height would divide the layer arithmetic by zero: such a height counts as missing.
int32_t requiredPositiveLayout(const char* key) {
  const int32_t value = requiredLayout(key);
  if (value < 1) {
    throw System::makeException("System::IniFile::VALUE::toInt", "ini file parameter invalid format(int) or undefined.",
                                key);
  }
  return value;
}

}  // namespace

// Each option ties a config key to the address of a field and gives its default. The keys are
// matched to stored settings, so their spelling has to stay, including the lower-case start of
// displayScrollBarUp.
EditComponent::Options::Options(EditComponent& c)
    : displayLayerRange(config, "DisplayLayerRange", &c.DisplayLayerRange, 1),
      tempoGrid(config, "TempoGrid", &c.TempoGrid, 0),
      showMoveObjectTime(config, "ShowMoveObjectTime", &c.ShowMoveObjectTime, 1),
      layerWheelMode(config, "LayerWheelMode", &c.LayerWheelMode, 0),
      displayObjectNameFromHead(config, "DisplayObjectNameFromHead", &c.DisplayObjectNameFromHead, 0),
      displayWaveform(config, "DisplayWaveform", &c.DisplayWaveform, 1),
      hideObjectNameWaveform(config, "HideObjectNameWaveform", &c.HideObjectNameWaveform, 0),
      displayAbsoluteWaveform(config, "DisplayAbsoluteWaveform", &c.DisplayAbsoluteWaveform, 0),
      displayScrollBarUp(config, "displayScrollBarUp", &c.displayScrollBarUp, 0),
      separateVideoAudio(config, "SeparateVideoAudio", &c.SeparateVideoAudio, 0),
      displayFrameCursorWide(config, "DisplayFrameCursorWide", &c.DisplayFrameCursorWide, 1),
      zoomFrameByCursorFrame(config, "ZoomFrameByCursorFrame", &c.ZoomFrameByCursorFrame, 1),
      binding(config, *file) {}

EditComponent::EditComponent()
    : WindowClientRenderTarget(kTitle, "Window.edit", {0.2f, 0.7f, 0.5f, 1.0f, 3, true},
                               Window::WindowKind::Detachable),
      timeGaugeHeight(requiredLayout("TimeGaugeHeight")),
      layerHeaderWidth(requiredLayout("LayerHeaderWidth")),
      defaultLayerHeight(requiredPositiveLayout("LayerHeight")),
      scrollBarSize(Setting::Style::ScrollBarSize),
      options_(*this),
      heightMenu_(LayerHeightMenu::load(Setting::SettingService::get().layoutSection.section(), defaultLayerHeight)),
      layerHeight_(defaultLayerHeight),
      controls(*this),
      root(controls, 0, 0, -scrollBarSize, -scrollBarSize),
      gaugeRow(root, 0, 0, 0, timeGaugeHeight),
      layerArea(root, 0, timeGaugeHeight, 0, 0),
      bottomBar(controls, 0, -scrollBarSize, -scrollBarSize, 0),
      layerScrollBar(controls, -scrollBarSize, 0, scrollBarSize, 0),
      corner(gaugeRow, 0, 0, layerHeaderWidth, 0),
      sceneButton(corner, 0, 2, -3, -4),
      timeGauge(gaugeRow, *this, layerHeaderWidth, 0, 0, 0),
      layerHeader(layerArea, *this, 0, 0, layerHeaderWidth, 0),
      layerObjects(layerArea, *this, layerHeaderWidth, 0, 0, 0),
      zoomGauge(bottomBar, 0, 0, layerHeaderWidth, 0),
      frameScrollBar(bottomBar, layerHeaderWidth, -scrollBarSize, 0, scrollBarSize) {
  zoomGauge.zoom = Edit::FrameZoom(10000);
  zoomGauge.zoom.setLimiter(&Edit::FrameZoom::defaultLimit);
  // The step index counts from 0, so one is added to light at least the first mark.
  zoomGauge.litCount = Edit::FrameZoom::findZoomStep(zoomGauge.zoom.value) + 1;
  corner.fillBrush = Window::StyleBrushList::Background;

  layerScrollBar.onScroll = [this](Control::ScrollBarControl&, int32_t start) {
    if (Edit::Scene* s = scene()) {
      // The last allowed top row leaves a full page visible: 20 rows with 8 visible allow 0 to 12.
      // When everything fits, the outer max gives 0, so the bounds stay in order.
      setScrollPosition(std::clamp(start, 0, std::max(layerScrollMax_ - visibleLayers_, 0)), s->displayFrame);
    }
  };
  frameScrollBar.onScroll = [this](Control::ScrollBarControl&, int32_t start) {
    if (Edit::Scene* s = scene()) {
      setScrollPosition(s->displayLayer, std::clamp(start, 0, std::max(frameScrollMax_ - visibleFrames_, 0)));
    }
  };
  zoomGauge.onChange = [this](Control::ZoomGaugeControl&, const Edit::FrameZoom& zoom) {
    // The zoom is centred on the cursor frame.
    if (Edit::Scene* s = scene()) setZoomAtFrame(zoom, s->cursorFrame, false);
  };
  if (Edit::Scene* s = scene()) sceneButton.text = s->name;
  sceneButton.onClick = [this](Control::ButtonControl&) { showSceneSelectMenu(); };

  layerHeader.setLayerHeight(defaultLayerHeight);
  layerObjects.setLayerHeight(defaultLayerHeight);
  timeGauge.objectArea = &layerObjects;
  // Only the named row is redrawn, in the object area and in the header, inside one scope so that
  // both halves appear together.
  layerHeader.onHoverChanged = [this](int32_t layer) {
    if (hidden() || !getTarget()) return;
    const Window::MouseRect& r = rect();
    DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
    layerObjects.drawLayer(layer);
    layerHeader.drawLayer(layer);
  };
  // The scene's stored view replaces the defaults set above. This needs the gauges and rows to
  // exist already.
  if (Edit::Scene* s = scene()) {
    applyFrameZoom(s->zoom);
    applyLayerHeight(s->displayLayerHeight > 0 ? s->displayLayerHeight : defaultLayerHeight);
  }
  // The listeners scroll and paint the controls, so they are added only after these are set up.
  subscribe();
  updateScrollBarLayout();
}

EditComponent::~EditComponent() = default;

void EditComponent::subscribe() {
  eventService->cursorFrameListeners.add(this, [this](int32_t frame) { onCursorFrameChanged(frame); });
  eventService->focusLayerListeners.add(this, [this](int32_t layer) { onCursorLayerChanged(layer); });
  // The object is ignored on purpose: senders may pass null, and a change can affect more than one
  // row.
  eventService->objectListeners.add(this, [this](const std::shared_ptr<Edit::Object>&) { refreshAll(); });
  eventService->sceneListeners.add(this, [this](int32_t) { reloadScene(); });
  eventService->videoRenderedListeners.add(this, [this](Render::RenderTaskType type, int32_t frame) {
    if (type == Render::RenderTaskType::EditPlayback) onPlaybackFrame(frame);
  });
  eventService->playbackListeners.add(this, [this](Render::RenderTaskType type, bool playing) {
    if (type == Render::RenderTaskType::EditPlayback && !playing) layerObjects.paint();
  });
}

void EditComponent::recreateClient() {
  // This replaces the instance, so the next call asks get() again instead of using a reference
  // from before.
  System::Singleton<EditComponent>::recreateInstance();
  get().setVisible(true);
}

void EditComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  // The square between the two bars belongs to no control.
  fillArea(brushes[Window::StyleBrushList::Background]);
  Window::WindowControl::paintChildren(controls);
}

void EditComponent::resize() {
  // The scene's own positions are passed back in, so that they are checked against the new size
  // without asking for a move.
  if (Edit::Scene* s = scene()) {
    setScrollLayer(s->displayLayer, true);
    setScrollFrame(s->displayFrame, true);
    applyFrameZoom(s->zoom);
  }
  Window::WindowControl::layoutChildren(controls);
}

// Paints the least that the flags allow. A row is used only when nothing but objects changed:
// refreshLayer(3) without a scroll ends in drawLayer(3), while row -1 paints the whole area.
void EditComponent::redraw(bool objectsChanged, bool layerScrollChanged, bool frameScrollChanged,
                           bool cursorFrameChanged, int32_t row) {
  Edit::Scene* s = scene();
  // Kept outside the block so that the scope stays open until the function ends and the separate
  // paints form one drawing pass.
  std::optional<DrawScope> scope;
  if (!hidden() && getTarget()) {
    const Window::MouseRect& r = rect();
    scope.emplace(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  }
  if (layerScrollChanged) {
    layerScrollBar.paint();
    layerHeader.paint();
    if (s) paintedCursorLayer_ = s->cursorLayer;
    // A vertical scroll moves all rows, so drawing a single row would leave the others in their
    // old places.
    objectsChanged = true;
    row = -1;
  }
  if (frameScrollChanged || cursorFrameChanged) {
    frameScrollBar.paint();
    timeGauge.paint();
    if (s) paintedCursorFrame_ = s->cursorFrame;
    // The cheaper paintScrolled is used only for a purely horizontal scroll; a moved cursor or
    // changed objects need a full paint.
    if (cursorFrameChanged || objectsChanged) {
      layerObjects.paint();
    } else {
      layerObjects.paintScrolled();
    }
  } else if (objectsChanged) {
    if (row < 0) {
      layerObjects.paint();
    } else {
      layerObjects.drawLayer(row);
    }
  }
}

void EditComponent::refreshAll() {
  Edit::Scene* s = scene();
  if (!s) return;
  setScrollLayer(s->displayLayer, true);
  setScrollFrame(s->displayFrame, true);
  // Deleting objects can shorten the scene and leave the cursor behind its end: with a last frame
  // of 200, a cursor at 250 moves to 200. A negative last frame counts as 0.
  const int32_t cursor = std::clamp(s->cursorFrame, 0, std::max(s->lastFrame, 0));
  if (cursor != s->cursorFrame) {
    s->cursorFrame = cursor;
    updateRangeByCursor(cursor);
  }
  redraw(true, true, true, true);
}

void EditComponent::refreshLayer(int32_t row) {
  Edit::Scene* s = scene();
  if (!s) return;
  // The current positions are passed in again because the edit may have changed the scroll limits.
  // If that moves the view, redraw paints more than the one row.
  const bool layerChanged = setScrollLayer(s->displayLayer, false);
  const bool frameChanged = setScrollFrame(s->displayFrame, false);
  redraw(true, layerChanged, frameChanged, false, row);
}

// Applies scroll and cursor together so that they cost one repaint, and returns false without
// painting when nothing changed.
bool EditComponent::setScrollAndCursor(int32_t layer, int32_t frame, int32_t cursorFrame, int32_t cursorLayer) {
  Edit::Scene* s = scene();
  if (!s) return false;
  const bool layerChanged = setScrollLayer(layer, false);
  const bool frameChanged = setScrollFrame(frame, false);
  const int32_t cursor = std::clamp(cursorFrame, 0, std::max(s->lastFrame, 0));
  const bool cursorChanged = cursor != s->cursorFrame;
  if (cursorChanged) {
    s->cursorFrame = cursor;
    updateRangeByCursor(cursor);
  }
  // A negative layer means that the cursor layer stays as it is; the service is then not called at
  // all.
  const bool cursorLayerChanged = cursorLayer >= 0 && editService->setCursorLayer(cursorLayer);
  if (!layerChanged && !frameChanged && !cursorChanged && !cursorLayerChanged) return false;
  // A new cursor layer is passed as a layer scroll because that path repaints the layer header.
  redraw(true, layerChanged || cursorLayerChanged, frameChanged, cursorChanged);
  return true;
}

void EditComponent::stepLayerHeight(int32_t steps) {
  // An empty result means there is no height to step to, and the view stays as it is.
  if (const std::optional<int32_t> height = heightMenu_.step(layerHeight_, steps)) setLayerHeight(*height);
}

void EditComponent::setLayerHeight(int32_t height) {
  // Heights chosen by the user are limited here; applyLayerHeight accepts other heights, such as
  // those stored in a scene, as long as they are at least 1.
  applyLayerHeight(heightMenu_.clamp(height));
  paint();
}

void EditComponent::applyLayerHeight(int32_t height) {
  // Keeps the row height from reaching zero, by which the layer arithmetic divides.
  if (height < 1) height = defaultLayerHeight;
  layerHeight_ = height;
  if (Edit::Scene* s = scene()) {
    // The default is stored as 0, so such a scene follows the layout's default even if that
    // changes later. Readers have to turn 0 back into defaultLayerHeight, as reloadScene does.
    s->displayLayerHeight = height == defaultLayerHeight ? 0 : height;
    setScrollLayer(s->displayLayer, false);
  }
  layerHeader.setLayerHeight(height);
  layerObjects.setLayerHeight(height);
}

void EditComponent::ensureLayers() {
  Edit::Scene* s = scene();
  if (!s) return;
  // The row with index layerScrollMax_ must exist, hence >=: with 100 layers, 0 to 99, a maximum
  // of 100 still needs one more.
  auto needed = [&] { return layerScrollMax_ >= static_cast<int32_t>(s->layers.size()); };
  // A paint inside an open scope (a question asked during a command) cannot open another one; the
  // missing rows then show the default layer settings until the next paint.
  if (!needed() || Edit::ModelLock::threadDepth() > 0) return;
  Edit::UpdateSection scope(editService->currentScene, &editService->modelLock);
  // Checked again under the lock, since the layers may have grown between the first test and this
  // point. The highest index requested is one below the layer limit.
  if (needed()) s->ensureLayer(std::min(layerScrollMax_, Edit::Scene::kLayerLimit - 1));
}

void EditComponent::reloadScene() {
  Edit::Scene* s = scene();
  if (!s) return;
  // Zoom and row height come before the scroll positions, because they decide how many frames and
  // rows fit in the view.
  applyFrameZoom(s->zoom);
  applyLayerHeight(s->displayLayerHeight > 0 ? s->displayLayerHeight : defaultLayerHeight);
  setScrollLayer(s->displayLayer, true);
  setScrollFrame(s->displayFrame, true);
  sceneButton.text = s->name;
  // A range begun in the previous scene must not continue here, so its anchor restarts at this
  // scene's cursor.
  s->rangeAnchor = s->cursorFrame;
  // Only painting is skipped for a hidden window; the state above is already that of the new
  // scene.
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  zoomGauge.paint();
  frameScrollBar.paint();
  layerScrollBar.paint();
  timeGauge.paint();
  layerHeader.paint();
  layerObjects.paint();
  sceneButton.paint();
}

// Changes the anchors only, so a layout pass has to follow before the controls move. With the bar
// on top, root starts one bar thickness lower; otherwise it ends one bar thickness earlier.
void EditComponent::updateScrollBarLayout() {
  const int32_t sb = scrollBarSize;
  if (displayScrollBarUp) {
    root.anchorX = 0, root.anchorY = sb, root.anchorW = -sb, root.anchorH = 0;
    bottomBar.anchorX = 0, bottomBar.anchorY = 0, bottomBar.anchorW = -sb, bottomBar.anchorH = sb;
  } else {
    root.anchorX = 0, root.anchorY = 0, root.anchorW = -sb, root.anchorH = -sb;
    bottomBar.anchorX = 0, bottomBar.anchorY = -sb, bottomBar.anchorW = -sb, bottomBar.anchorH = 0;
  }
}

void EditComponent::relayoutAndPaint() {
  updateScrollBarLayout();
  // The order matters: resize turns the new anchors into positions, and paint then draws the
  // controls there.
  resize();
  paint();
}

}  // namespace Component
