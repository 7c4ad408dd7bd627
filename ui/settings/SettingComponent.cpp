/*
 * Keeps the panel in step with the focus object: listeners and hooks report a new object, frame or
 * edit, and the panel recomputes its section point, refreshes or rebuilds its effect blocks, lays
 * them out, clamps the scroll position and paints. A full build runs in a fixed order, since each
 * step uses the last one's result: section index, blocks, layout, scroll range, paint. Replaced
 * blocks and rows wait in the retired lists until runPendingRebuild frees them, and schedule folds
 * all requests made before that into a single task. The rest of the code forwards input to
 * scrolling and picks the row class for each kind of item.
 */
#include "ui/settings/SettingComponent.h"

#include <algorithm>
#include <optional>

#include "effect/EffectBase.h"
#include "foundation/StyleValues.h"
#include "project/EditHooks.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "ui/control/SliderInputControl.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/EffectItemButtonControl.h"
#include "ui/settings/EffectItemCheckButtonControl.h"
#include "ui/settings/EffectItemCheckControl.h"
#include "ui/settings/EffectItemCheckSectionControl.h"
#include "ui/settings/EffectItemColorControl.h"
#include "ui/settings/EffectItemComboFileControl.h"
#include "ui/settings/EffectItemFileControl.h"
#include "ui/settings/EffectItemFontSelectControl.h"
#include "ui/settings/EffectItemIntegerControl.h"
#include "ui/settings/EffectItemMaskSelectControl.h"
#include "ui/settings/EffectItemMediaFileControl.h"
#include "ui/settings/EffectItemNumberControl.h"
#include "ui/settings/EffectItemSceneControl.h"
#include "ui/settings/EffectItemSelectButtonControl.h"
#include "ui/settings/EffectItemSelectControl.h"
#include "ui/settings/EffectItemTextControl.h"
#include "ui/settings/SettingAxis.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"オブジェクト設定";

int32_t requiredLayout(const char* key) { return Setting::SettingService::get().layoutSection.get(key).toInt(); }

::Control::SliderSettings& sliders() { return ::Control::SliderSettings::shared(); }

}  // namespace

// Each entry ties a key to the address of the variable that holds the option, with its default.
// Members initialise in declaration order, so config exists before the entries and binding comes
// after all of them; a new entry must be declared between the two.
SettingComponent::Options::Options(SettingComponent& c)
    : sectionViewMode(config, "SectionViewMode", &c.SectionViewMode, 2),
      slideMouseHidden(config, "SlideMouseHidden", &sliders().slideMouseHidden, 0),
      sliderButtonHidden(config, "SliderButtonHidden", &sliders().sliderButtonHidden, 0),
      sliderCursorHidden(config, "SliderCursorHidden", &sliders().sliderCursorHidden, 0),
      sliderMoveMode(config, "SliderMoveMode", &sliders().sliderMoveMode, 1),
      sliderMoveRatio(config, "SliderMoveRatio", &sliders().sliderMoveRatio, 100),
      sliderButtonStep(config, "SliderButtonStep", &sliders().sliderButtonStep, 0.001f),
      sliderWheelStep(config, "SliderWheelStep", &sliders().sliderWheelStep, 1.0f),
      displayPositionByFrame(config, "DisplayPositionByFrame", &c.DisplayPositionByFrame, 0),
      sliderDirectMove(config, "SliderDirectMove", &sliders().sliderDirectMove, 0),
      sliderThumb(config, "SliderThumb", &sliders().sliderThumb, 0),
      visibleSubGroupLabel(config, "VisibleSubGroupLabel", &c.VisibleSubGroupLabel, 1),
      binding(config, *file) {}

// The initialisers depend on the declaration order in the class: the three sizes come before the
// controls that use them, and viewport before viewportList, which keeps pointers to its
// rectangles.
SettingComponent::SettingComponent()
    : WindowClientRenderTarget(kTitle, "Window.setting", {0.8f, 0.3f, 1.0f, 0.7f, 1, true},
                               Window::WindowKind::Detachable),
      headerHeight(requiredLayout("SettingHeaderHeight")),
      scrollBarSize(Setting::Style::ScrollBarSize),
      itemHeight(requiredLayout("SettingItemHeight")),
      options_(*this),
      controls(*this),
      viewport(controls, 0, headerHeight, -scrollBarSize, 0),
      viewportList(window, targetWindow(), priority, &viewport.controlRect, &viewport.visibleRect),
      header(controls, *this, 0, 0, -scrollBarSize, headerHeight),
      scrollBar(controls, -scrollBarSize, 0, scrollBarSize, 0) {
  wantsRightButton = true;
  wantsWheel = true;
  // One step is two rows, counting the same 2 pixel gap as the row step in updateScrollRange: an
  // itemHeight of 20 gives 44.
  scrollBar.step = 2 * (itemHeight + 2);
  scrollBar.onScroll = [this](::Control::ScrollBarControl&, int32_t start) { scrollTo(start); };

  // These hooks capture this in process-wide objects, so each one set here has to be cleared again
  // in the destructor.
  Edit::ScopeHooks& scopeHooks = Edit::ScopeHooks::instance();
  scopeHooks.resetSectionGauge = [this] { resetSectionGauge(); };
  scopeHooks.resetSettingPanel = [this] { resetSettingPanel(); };
  scopeHooks.updateSettingValues = [this] { updateSettingValues(); };
  Edit::EditHooks& editHooks = Edit::EditHooks::instance();
  editHooks.settingPanelSection = [this] { return shownPoint; };
  editHooks.showSettingFrame = [this](int32_t frame) { updateFrame(frame); };
  subscribe();
}

SettingComponent::~SettingComponent() {
  // The hooks go first, so that nothing released further down can be reached through them.
  Edit::ScopeHooks& scopeHooks = Edit::ScopeHooks::instance();
  scopeHooks.resetSectionGauge = nullptr;
  scopeHooks.resetSettingPanel = nullptr;
  scopeHooks.updateSettingValues = nullptr;
  Edit::EditHooks& editHooks = Edit::EditHooks::instance();
  editHooks.settingPanelSection = nullptr;
  editHooks.showSettingFrame = nullptr;
  Edit::publishPanelSection({});
  if (EffectSettingSelect::selectedEffect) EffectSettingSelect::selectedEffect = nullptr;
  // Rows before the blocks whose lists hold them, the blocks before the panel's lists.
  retiredRows_.clear();
  effectSettings.clear();
  retiredBlocks_.clear();
  targetObject.reset();
  effectClipboard.clear();
}

void SettingComponent::subscribe() {
  eventService->cursorFrameListeners.add(this, [this](int32_t frame) {
    updateCursorFrame(frame);
    notifySectionIndex();
  });
  eventService->focusObjectListeners.add(this, [this](const std::shared_ptr<Edit::Object>& object) {
    setTargetObject(object);
    notifySectionIndex();
  });
  eventService->objectListeners.add(this,
                                    [this](const std::shared_ptr<Edit::Object>& object) { onObjectChanged(object); });
  eventService->sceneListeners.add(this, [this](int32_t) {
    Edit::Scene* s = editService->currentScene.get();
    setTargetObject(s ? s->focusObject() : nullptr);
    // setTargetObject returns early when the focus object is unchanged, so the cursor frame is
    // applied separately; otherwise the panel would keep the values of the earlier frame.
    updateCursorFrame(sceneCursorFrame());
    notifySectionIndex();
  });
}

void SettingComponent::recreateClient() {
  // The new panel is reached through get() and not through this, because the call replaces the
  // instance this function was invoked on.
  System::Singleton<SettingComponent>::recreateInstance();
  get().setVisible(true);
}

int32_t SettingComponent::sceneCursorFrame() const {
  const Edit::Scene* s = editService->currentScene.get();
  return s ? s->cursorFrame : 0;
}

int32_t SettingComponent::objectMediaCode() const {
  if (!targetObject || targetObject->effects.empty()) return 0;
  const Effect::EffectBase& first = *targetObject->effects[0];
  if (first.kind == Effect::EffectKind::Input && first.flag == Effect::EffectMenuClass::VideoAudio &&
      targetObject->effects.size() >= 2) {
    return static_cast<int32_t>(targetObject->effects[1]->media);
  }
  return static_cast<int32_t>(first.flag);
}

// ---- the shown object ----

void SettingComponent::setTargetObject(const std::shared_ptr<Edit::Object>& object) {
  // An unchanged object is left alone, so callers may pass the focus object freely without losing
  // the existing blocks or the scroll position.
  if (object == targetObject) return;
  targetObject.reset();
  // The height is cleared before the range is updated: with no content the largest position is 0,
  // and the new object starts at the top.
  contentHeight = 0;
  retireBlocks();
  updateScrollRange(0);
  // The cursor moved unseen while no object was shown.
  header.gauge.cursorFrame = sceneCursorFrame();
  if (object) {
    targetObject = object;
    // The section point is set before the rows are built, and the layout is done before the scroll
    // range, which is computed from contentHeight.
    updateSectionIndex(sceneCursorFrame());
    createEffectSettings();
    layoutEffectSettings();
    updateScrollRange(0);
  }
  // Built now: a block rebuild still pending has nothing left to do.
  if (rebuildTask_ == RebuildTask::Blocks) rebuildTask_ = RebuildTask::None;
  resize();
  if (hidden() || !getTarget()) {
    header.updateTarget();
    return;
  }
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  header.updateTarget();
  paint();
}

void SettingComponent::updateSectionIndex(int32_t frame) {
  if (!targetObject) return;
  const SettingAxis::SectionIndex index = SettingAxis::sectionIndexAt(
      targetObject->start, targetObject->end, targetObject->sectionOffsets, frame, SectionViewMode);
  // The count is at least 1 after this, so 0 is free to serve as the stale mark that
  // resetSectionGauge sets and onObjectChanged tests.
  sectionCount = index.count;
  shownPoint = index.shown;
  nearestPoint = index.nearest;
}

void SettingComponent::createEffectSettings() {
  retireBlocks();
  if (!targetObject) return;
  const Edit::Object::EffectChain& chain = targetObject->effects;
  for (size_t i = 0; i < chain.size(); ++i) {
    const std::shared_ptr<Effect::EffectBase>& e = chain[i];
    // An Output gets no block of its own; it is shown only as the second half of a block whose
    // Input stands directly before it. A chain of Input, Output and one other effect therefore
    // gives two blocks.
    if (e->kind == Effect::EffectKind::Output) continue;
    if (e->kind == Effect::EffectKind::Input && i + 1 < chain.size() &&
        chain[i + 1]->kind == Effect::EffectKind::Output) {
      effectSettings.push_back(std::make_unique<EffectSetting>(viewportList, *this, e, chain[i + 1]));
      ++i;
    } else {
      effectSettings.push_back(std::make_unique<EffectSetting>(viewportList, *this, e));
    }
  }
}

void SettingComponent::layoutEffectSettings() {
  int32_t y = 0;
  for (const std::unique_ptr<EffectSetting>& block : effectSettings) {
    int32_t h = block->headerHeight();
    // A collapsed block takes up its header height only, and its rows keep whatever anchors they
    // had.
    if (!block->effect->hidden) {
      for (const std::shared_ptr<EffectItemBaseControl>& row : block->itemControls) {
        row->anchorX = 0;
        row->anchorY = h;
        // Row positions count from the top of the block. With a header of 24 and two rows of
        // height 22 ending at 0.5 and 1.0, both rows sit at 24 and the block is 46 high, as the
        // row that reaches the right edge adds the height of the line.
        row->anchorW = 0;
        // Rows that end before the right edge share their line with the row after them.
        if (row->endFraction >= 1.0f) h += row->anchorH;
      }
    }
    block->anchorX = 0;
    block->anchorY = y;
    block->anchorW = 0;
    block->anchorH = h;
    y += h;
  }
  contentHeight = y;
}

void SettingComponent::updateScrollRange(int32_t position) {
  const int32_t height = rect().height;
  const int32_t margin = SettingAxis::scrollMargin(height, itemHeight + 2);
  // With height 600, itemHeight 20, headerHeight 40 and contentHeight 1000, the margin is 75 and
  // maxPosition is 1000 + 40 + 75 - 600 = 515. It is never negative, which std::clamp needs for a
  // valid range.
  const int32_t maxPosition = SettingAxis::maxScrollPosition(contentHeight, headerHeight, margin, height);
  position = std::clamp(position, 0, maxPosition);
  const int32_t sum = contentHeight + margin;
  scrollBar.minimum = std::min(sum, 0);
  scrollBar.maximum = std::max(sum, 0);
  // The view is the height below the header. In the example above the lowest position shows 515 to
  // 1075, which ends exactly at the maximum of 1000 + 75.
  scrollBar.setViewRange(position, position + height - headerHeight);
  // The new offset has to be in place before the list is laid out, or the blocks would be arranged
  // for the previous position.
  viewportList.scrollY = position;
  Window::WindowControl::layoutChildren(viewportList);
}

void SettingComponent::scrollTo(int32_t position) {
  // The range is updated even while the window is hidden, so the position is already right when it
  // is painted next.
  updateScrollRange(position);
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  // The header does not scroll and is left out here; only the area below the blocks, the bar and
  // the blocks themselves are drawn again.
  paintBlankArea();
  scrollBar.paint();
  for (const std::unique_ptr<EffectSetting>& block : effectSettings) block->paint();
}

void SettingComponent::openDrawScope(std::optional<DrawScope>& scope) {
  // The optional stays empty when nothing can be drawn. Otherwise the scope lasts as long as the
  // caller's variable, so several paint calls share it.
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  scope.emplace(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
}

void SettingComponent::paintBlankArea() {
  const int32_t height = rect().height;
  // This is the first pixel below the last block: a header of 40, content of 300 and position 100
  // give 240. The strip of the scroll bar is left out of the fill.
  const int32_t top = headerHeight + contentHeight - scrollPosition();
  if (top >= height) return;
  fillRectangle(0, static_cast<float>(top), static_cast<float>(rect().width - scrollBarSize),
                static_cast<float>(height), brushes[Window::StyleBrushList::Background]);
}

void SettingComponent::updateCursorFrame(int32_t frame) {
  if (!targetObject) return;
  std::optional<DrawScope> scope;
  openDrawScope(scope);
  // The index is updated before the rows, so that a row reading shownPoint while it refreshes gets
  // the point of this frame.
  updateSectionIndex(frame);
  updateItemValues();
  header.gauge.cursorFrame = frame;
  header.gauge.paint();
}

void SettingComponent::updateFrame(int32_t frame) {
  if (!targetObject) return;
  const int32_t before = nearestPoint;
  {
    // The inner block closes the drawing scope before any listener is called, so their work does
    // not run inside this window's drawing.
    std::optional<DrawScope> scope;
    openDrawScope(scope);
    updateSectionIndex(frame);
    updateItemValues();
    // The gauge keeps the scene's own cursor, since the frame passed in only selects the values to
    // show.
    header.gauge.cursorFrame = sceneCursorFrame();
    header.gauge.paint();
  }
  notifySectionIndex();
  // The edit listeners hear of a move to another nearest point only, whereas the section index is
  // published on every call.
  if (nearestPoint != before) eventService->sectionEditListeners.fire(nearestPoint);
}

void SettingComponent::updateItemValues() {
  for (const std::unique_ptr<EffectSetting>& block : effectSettings) {
    for (const std::shared_ptr<EffectItemBaseControl>& row : block->itemControls) row->updateSection();
  }
}

void SettingComponent::notifySectionIndex() {
  // Without an object, serial 0 and point -1 are published, so a reader can tell that no section
  // is shown.
  Edit::publishPanelSection({targetObject ? targetObject->serial : 0, targetObject ? shownPoint : -1});
  eventService->sectionShowListeners.fire(shownPoint);
}

EffectItemBaseControl* SettingComponent::findItemControl(EffectSetting& block, const Effect::EffectItem* item) const {
  for (const std::shared_ptr<EffectItemBaseControl>& row : block.itemControls) {
    // Items are matched by address, not by value. The returned pointer does not own the row and
    // must not be kept past a rebuild.
    if (row->getItem() == item) return row.get();
  }
  return nullptr;
}

void SettingComponent::onObjectChanged(const std::shared_ptr<Edit::Object>& object) {
  // A null object stands for a change that is not tied to one object, so it refreshes the panel as
  // well; a change to some other object only reaches the notification at the end.
  if (targetObject && (!object || object == targetObject)) {
    // Layer -1 marks an object that the panel must let go of; rebuildAll applies the same test.
    if (targetObject->layer == -1) {
      setTargetObject(nullptr);
    } else if (rebuildTask_ != RebuildTask::Blocks) {
      if (effectSettings.empty()) {
        updateSectionIndex(sceneCursorFrame());
        createEffectSettings();
        layoutEffectSettings();
        resize();
      }
      std::optional<DrawScope> scope;
      openDrawScope(scope);
      // A count of 0 means the section points were reset, so the index and the row values are
      // computed again before painting.
      if (sectionCount == 0) {
        updateSectionIndex(sceneCursorFrame());
        updateItemValues();
      }
      header.updateTarget();
      paint();
    }
  }
  notifySectionIndex();
}

void SettingComponent::toggleCollapseAll() {
  if (!targetObject) return;
  const bool allCollapsed =
      std::all_of(targetObject->effects.begin(), targetObject->effects.end(), [](const auto& e) { return e->hidden; });
  // One expanded effect is enough to collapse them all; only when every effect is already
  // collapsed does the call expand them. With hidden flags true, false, true the first call sets
  // all to true and the next sets all to false.
  for (const std::shared_ptr<Effect::EffectBase>& e : targetObject->effects) e->hidden = !allCollapsed;
  for (const std::unique_ptr<EffectSetting>& block : effectSettings) requestRowRebuild(*block);
}

// ---- the update scope's refreshes ----

void SettingComponent::resetSettingPanel() {
  retireBlocks();
  schedule(RebuildTask::Blocks);
}

void SettingComponent::updateSettingValues() {
  // Pending blocks will read the current values when they are built, so there is nothing to
  // refresh until then.
  if (!targetObject || rebuildTask_ == RebuildTask::Blocks) return;
  for (const std::unique_ptr<EffectSetting>& block : effectSettings) {
    block->header.enableCheck.checked = !block->effect->disabled;
    block->header.lockCheck.checked = block->effect->locked;
    for (const std::shared_ptr<EffectItemBaseControl>& row : block->itemControls) row->reloadValue();
  }
}

// ---- deferred rebuilds ----

void SettingComponent::retireBlocks() {
  if (EffectSettingSelect::selectedEffect) {
    for (const std::unique_ptr<EffectSetting>& block : effectSettings) {
      // The selection is shared outside the panel, so it is cleared when its block goes; a
      // selection that belongs to no block here stays.
      if (block->selected) EffectSettingSelect::selectedEffect = nullptr;
    }
  }
  for (std::unique_ptr<EffectSetting>& block : effectSettings) {
    block->leaveMouse();
    // The list holds plain pointers, so the block is taken out before its ownership moves to the
    // retired list; layout and painting no longer meet it while it waits to be freed.
    std::erase(viewportList.controls, block.get());
    retiredBlocks_.push_back(std::move(block));
  }
  effectSettings.clear();
  // None asks for no rebuild, but it makes sure that a task is posted to free the retired blocks.
  // A stronger request already pending is kept.
  if (!retiredBlocks_.empty()) schedule(RebuildTask::None);
}

void SettingComponent::retireRows(std::vector<std::shared_ptr<EffectItemBaseControl>>& rows) {
  for (std::shared_ptr<EffectItemBaseControl>& row : rows) {
    row->leaveMouse();
    // The row is hidden because it stays in the list of its block until it is destroyed.
    row->visible = false;
    retiredRows_.push_back(std::move(row));
  }
  rows.clear();
  if (!retiredRows_.empty()) schedule(RebuildTask::None);
}

void SettingComponent::requestRebuild() {
  retireBlocks();
  schedule(RebuildTask::Blocks);
}

void SettingComponent::requestRowRebuild(EffectSetting& block) {
  // Only this block is rebuilt later: runPendingRebuild creates rows just for blocks marked
  // rowsStale, and several requests share one task.
  block.retireItemControls();
  schedule(RebuildTask::Rows);
}

void SettingComponent::schedule(RebuildTask task) {
  // This relies on the enum order None, Rows, Blocks. Rows followed by Blocks becomes Blocks, and
  // a later None or Rows does not weaken it, since a full rebuild covers the rows too.
  rebuildTask_ = std::max(rebuildTask_, task);
  if (taskPosted_) return;
  taskPosted_ = true;
  // The posted task may outlive the panel. The weak pointer expires together with alive_, so the
  // task then does nothing instead of using a dangling this.
  const std::weak_ptr<int> alive = alive_;
  const bool posted = Event::EventService::runOnUiThread([this, alive] {
    if (alive.lock()) runPendingRebuild();
  });
  // Without a loop that takes tasks there is no input either: the rebuild runs at once.
  if (!posted) runPendingRebuild();
}

void SettingComponent::runPendingRebuild() {
  // Both fields are reset before the work starts, so a request made during the rebuild posts a new
  // task and is not lost or cleared at the end.
  taskPosted_ = false;
  const RebuildTask task = rebuildTask_;
  rebuildTask_ = RebuildTask::None;
  // Rows first: a retired row leaves the list of its block, which may be retired too.
  retiredRows_.clear();
  retiredBlocks_.clear();
  if (task == RebuildTask::Blocks) {
    rebuildAll();
  } else if (task == RebuildTask::Rows) {
    for (const std::unique_ptr<EffectSetting>& block : effectSettings) {
      if (block->rowsStale) block->createItemControls();
    }
    // New rows can change the height of a block, so every block is placed again, and resize then
    // clamps the scroll position to the new content.
    layoutEffectSettings();
    resize();
    paint();
  }
  // The rebuild itself retires nothing that a handler still uses; what it left goes now.
  retiredRows_.clear();
  retiredBlocks_.clear();
}

void SettingComponent::rebuildAll() {
  if (targetObject && targetObject->layer == -1) {
    setTargetObject(nullptr);
  } else if (targetObject) {
    updateSectionIndex(sceneCursorFrame());
    createEffectSettings();
    layoutEffectSettings();
    resize();
    std::optional<DrawScope> scope;
    openDrawScope(scope);
    header.updateTarget();
    paint();
  } else {
    paint();
  }
  // The drawing scope above has already closed here, so listeners are notified with the new blocks
  // in place and outside this window's drawing.
  notifySectionIndex();
}

// ---- window ----

void SettingComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  paintBlankArea();
  Window::WindowControl::paintChildren(controls);
  // The blocks belong to viewportList and not to controls, so they need this separate pass.
  for (const std::unique_ptr<EffectSetting>& block : effectSettings) block->paint();
}

void SettingComponent::resize() {
  // The viewport gets its rectangle here first, because updateScrollRange lays out the blocks
  // against it.
  Window::WindowControl::layoutChildren(controls);
  updateScrollRange(scrollPosition());
}

void SettingComponent::setVisible(bool visible) {
  WindowClient::setVisible(visible);
  Edit::Scene* s = editService->currentScene.get();
  // The focus object is read again on showing and on hiding alike, since it may have changed in
  // the meantime.
  setTargetObject(s ? s->focusObject() : nullptr);
}

void SettingComponent::onRightDown(int32_t x, int32_t y) {
  // The position at the press is the fixed base of the drag, so each move is computed from it and
  // rounding or clamping does not add up.
  dragScrollStart = scrollPosition();
  if (service) service->beginDrag(x, y, &Window::WindowMouseService::CursorSizeAll);
}

// The y is used as the distance from the press: a start of 120 and y 30 scroll to 90, so the
// content follows the mouse. updateScrollRange clamps the result.
void SettingComponent::onDragMove(int32_t, int32_t y) { scrollTo(dragScrollStart - y); }

void SettingComponent::onWheel(int32_t x, int32_t y, int32_t delta) { scrollBar.onWheel(x, y, delta); }

// ---- rows ----

SettingComponent::Control SettingComponent::createIntegerControl(Effect::EffectItemInteger& item) {
  // The row is placed in buildingBlock, so these factories are meant to be called while a block is
  // building its rows.
  return makeItemRow<EffectItemIntegerControl>(*this, item);
}
SettingComponent::Control SettingComponent::createLayerRangeControl(Effect::EffectItemInteger& item) {
  // The item has the same type as for an integer row, so the factory called, not the item's type,
  // decides the row class; createSceneControl works the same way.
  return makeItemRow<EffectItemLayerRangeControl>(*this, item);
}
SettingComponent::Control SettingComponent::createCheckControl(Effect::EffectItemCheck& item) {
  return makeItemRow<EffectItemCheckControl>(*this, item);
}
SettingComponent::Control SettingComponent::createCheckButtonControl(Effect::EffectItemCheckButton& item) {
  return makeItemRow<EffectItemCheckButtonControl>(*this, item);
}
SettingComponent::Control SettingComponent::createCheckSectionControl(Effect::EffectItemCheckSection& item) {
  return makeItemRow<EffectItemCheckSectionControl>(*this, item);
}
SettingComponent::Control SettingComponent::createTextControl(Effect::EffectItemText& item) {
  return makeItemRow<EffectItemTextControl>(*this, item);
}
SettingComponent::Control SettingComponent::createStringControl(Effect::EffectItemString& item) {
  return makeItemRow<EffectItemStringControl>(*this, item);
}
SettingComponent::Control SettingComponent::createFileControl(Effect::EffectItemFile& item) {
  return makeItemRow<EffectItemFileControl>(*this, item);
}
SettingComponent::Control SettingComponent::createFolderControl(Effect::EffectItemFolder& item) {
  return makeItemRow<EffectItemFolderControl>(*this, item);
}
SettingComponent::Control SettingComponent::createColorControl(Effect::EffectItemColor& item) {
  return makeItemRow<EffectItemColorControl>(*this, item);
}
SettingComponent::Control SettingComponent::createSelectControl(Effect::EffectItemSelect& item) {
  return makeItemRow<EffectItemSelectControl>(*this, item);
}
SettingComponent::Control SettingComponent::createSelectButtonControl(Effect::EffectItemSelectButton& item) {
  return makeItemRow<EffectItemSelectButtonControl>(*this, item);
}
SettingComponent::Control SettingComponent::createButtonControl(Effect::EffectItemButton& item) {
  return makeItemRow<EffectItemButtonControl>(*this, item);
}
SettingComponent::Control SettingComponent::createNumberControl(Effect::EffectItemNumber& item) {
  return makeItemRow<EffectItemNumberControl>(*this, item);
}
SettingComponent::Control SettingComponent::createSceneControl(Effect::EffectItemInteger& item) {
  return makeItemRow<EffectItemSceneControl>(*this, item);
}
SettingComponent::Control SettingComponent::createComboFileControl(Effect::EffectItemComboFile& item) {
  return makeItemRow<EffectItemComboFileControl>(*this, item);
}
SettingComponent::Control SettingComponent::createMaskSelectControl(Effect::EffectItemMaskSelect& item) {
  return makeItemRow<EffectItemMaskSelectControl>(*this, item);
}
SettingComponent::Control SettingComponent::createMediaFileControl(Effect::EffectItemMediaFile& item) {
  return makeItemRow<EffectItemMediaFileControl>(*this, item);
}
SettingComponent::Control SettingComponent::createFontSelectControl(Effect::EffectItemFontSelect& item) {
  return makeItemRow<EffectItemFontSelectControl>(*this, item);
}

}  // namespace Component
