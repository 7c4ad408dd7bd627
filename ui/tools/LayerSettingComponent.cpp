/*
 * Shows the offsets, volume, balance and lock of one layer and writes changes back to it as undo
 * steps. Changes of the focused layer, scene or project, the layer header's menu and the showing
 * of the window lead to updateTargetLayer, which chooses the layer and loads the controls from it.
 * In the other direction a slider gesture runs through beginSlide, slide and endSlide, in that
 * order, and the lock button through toggleLock. Both ways record the layer for undo before they
 * change it.
 */
#include "ui/tools/LayerSettingComponent.h"

#include <algorithm>
#include <cmath>

#include "foundation/StyleValues.h"
#include "foundation/TranslateService.h"
#include "platform/window/Menu.h"
#include "project/LayerEntry.h"
#include "project/Scene.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/timeline/EditLayerHeaderControl.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"レイヤー設定";
// Indexed by Row, like the ranges below and the values in updateTargetLayer; a new row needs its
// entry at the same position in each, and a case in slide.
constexpr const wchar_t* kLabels[] = {L"X", L"Y", L"音量", L"左右"};
// Initial value, minimum, maximum and step of each row.
constexpr double kRanges[][4] = {
    {0, -10000, 10000, 1}, {0, -10000, 10000, 1}, {100, 0, 1000, 0.1}, {0, -100, 100, 0.1}};

int32_t layoutValue(const char* key) { return Setting::SettingService::get().layoutSection.get(key).toInt(); }

std::wstring labelText(const wchar_t* text) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Effect, text);
}

// The layer the window falls back to: the cursor layer, clamped into the scene's layers.
std::shared_ptr<Edit::Layer> cursorLayer(const Edit::Scene& scene) {
  // With no layers the upper bound of the clamp would be -1, below its lower bound, so the empty
  // entry's layer is used instead. In a scene of five layers a cursor of 7 gives layer 4 and a
  // cursor of -1 gives layer 0.
  if (scene.layers.empty()) return Edit::LayerEntry::emptyEntry().layer;
  const int32_t index = std::clamp(scene.cursorLayer, 0, static_cast<int32_t>(scene.layers.size()) - 1);
  return scene.layers[static_cast<size_t>(index)]->layer;
}

}  // namespace

// The setting writes straight into the component's field, with 0 as default. The member order
// matters: config and file are built before the binding that takes them, and options_ comes after
// the field it refers to.
LayerSettingComponent::Options::Options(LayerSettingComponent& c)
    : clickLayerChangeTarget(config, "ClickLayerChangeTarget", &c.ClickLayerChangeTarget, 0), binding(config, *file) {}

LayerSettingComponent::LayerSettingComponent()
    : WindowClientRenderTarget(kTitle, "Window.layer.setting", {0.8f, 0.7f, 1.0f, 1.0f, 1, false},
                               Window::WindowKind::Detachable),
      controls(*this),
      caption(controls, Setting::Style::SettingItemHeight, kTitle, nullptr, false),
      lockButton(nullptr),
      separator(controls, 0, Setting::Style::SettingItemHeight, 0, 2),
      body(controls, layoutValue("SettingItemMarginWidth"),
           layoutValue("SettingItemMarginWidth") + Setting::Style::SettingItemHeight + 2,
           -layoutValue("SettingItemMarginWidth"), -layoutValue("SettingItemMarginWidth")),
      options_(*this) {
  const int32_t margin = layoutValue("SettingItemMarginWidth");
  const int32_t labelWidth = layoutValue("SettingItemHeaderWidth");
  const int32_t itemHeight = Setting::Style::SettingItemHeight;
  const int32_t pitch = itemHeight + 2;
  separator.fillBrush = Window::StyleBrushList::Background;

  Control::IconButtonControl* menuButton = caption.addIconButton(&Media::Icons::Grid);
  menuButton->onClick = [this](Control::ButtonControl&) { Control::showClientWindowMenu(*this, nullptr); };
  // The caption creates the button, so the pointer starts as null and is set here, before any
  // listener that reaches updateTargetLayer is added.
  lockButton = caption.addCheckBitmapButton();
  lockButton->setOnChange([this](Control::CheckButtonControl&) { toggleLock(); });

  for (size_t r = 0; r < RowCount; ++r) {
    const int32_t y = static_cast<int32_t>(r) * pitch;
    labels[r] = std::make_unique<Control::TextControl>(body, 0, y, labelWidth, itemHeight, labelText(kLabels[r]), 1);
    sliders[r] = std::make_unique<Control::SliderInputControl>(body, labelWidth + margin, y, itemHeight);
    Control::SliderInputControl& slider = *sliders[r];
    slider.setRange(kRanges[r][0], kRanges[r][1], kRanges[r][2], kRanges[r][3]);
    slider.applySharedOptions();
    // The three callbacks bracket one drag: the first opens the undo group, the second writes each
    // intermediate value, the last closes the group.
    slider.onBeginChange = [this](Control::SliderInputControl&) { beginSlide(); };
    // The row is copied into the lambda because the loop variable is gone by the time the slider
    // moves.
    slider.onChange = [this, row = static_cast<Row>(r)](Control::SliderInputControl& s) { slide(row, s.getValue()); };
    slider.onEndChange = [this](Control::SliderInputControl&) { endSlide(); };
  }

  // With the option off, a newly focused layer leaves the target alone and the window is just
  // redrawn.
  eventService->focusLayerListeners.add(this, [this](int32_t) {
    if (ClickLayerChangeTarget == 1) updateTargetLayer(true);
    repaint();
  });
  // Forced, so that the window follows the cursor layer of the scene now current.
  eventService->sceneListeners.add(this, [this](int32_t) {
    updateTargetLayer(true);
    repaint();
  });
  // Unforced: the shown layer stays as long as it is still in the scene, but its name, lock and
  // values are loaded again.
  eventService->projectListeners.add(this, [this] {
    updateTargetLayer(false);
    repaint();
  });
  // The layer header's menu has set the cursor layer before it opens the window.
  EditLayerHeaderControl::openLayerSettings() = [this](int32_t) {
    // A hidden window ignores updateTargetLayer, so it is made visible first and followShown does
    // the retargeting.
    if (hidden()) {
      windowService.switchClientVisible(this);
      return;
    }
    updateTargetLayer(true);
    repaint();
  };
}

LayerSettingComponent::~LayerSettingComponent() { EditLayerHeaderControl::openLayerSettings() = nullptr; }

void LayerSettingComponent::updateTargetLayer(bool force) {
  if (hidden()) return;
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  const int32_t index = target_ ? target_->number : -1;
  // The number alone is not enough, since another layer may now stand at that index; the pointers
  // are compared too. If the target has number 3 and three layers remain, 3 >= 3 already counts as
  // gone.
  const bool gone = !target_ || index < 0 || index >= static_cast<int32_t>(scene->layers.size()) ||
                    scene->layers[static_cast<size_t>(index)]->layer != target_;
  if (force || gone) target_ = cursorLayer(*scene);
  lockButton->checked = target_->lock;
  caption.setTitle(editService->getLayerName(target_->number));
  const double values[RowCount] = {static_cast<double>(target_->x), static_cast<double>(target_->y), target_->volume,
                                   target_->balance};
  for (size_t r = 0; r < RowCount; ++r) sliders[r]->setValue(values[r]);
}

// The layer is recorded before the first slide changes it, so undo returns to the values from
// before the gesture. Without an undo service no gesture starts, and slide then leaves the layer
// untouched.
void LayerSettingComponent::beginSlide() {
  if (!target_ || !undoService) return;
  undoService->beginGroup();
  undoService->pushLayerUpdate(target_);
  sliding_ = true;
}

void LayerSettingComponent::slide(Row row, double value) {
  // sliding_ is true only between beginSlide and endSlide, so a value that arrives outside a
  // gesture cannot write to the layer.
  if (!target_ || !sliding_ || !editService->currentScene) return;
  // Each step has its own edit section, which lasts to the end of the function. It begins no undo
  // step, since the group opened by beginSlide spans the whole drag.
  Edit::UpdateSection scope = editService->beginEdit();
  scope.notifyObjectChanged = true;
  scope.notifyChanged = true;
  scope.updateTimeSetting = true;
  switch (row) {
    // The offsets are whole numbers, and lround rounds halves away from zero: -2.5 becomes -3.
    case RowX: target_->x = static_cast<int32_t>(std::lround(value)); break;
    case RowY: target_->y = static_cast<int32_t>(std::lround(value)); break;
    case RowVolume: target_->volume = static_cast<float>(value); break;
    case RowBalance: target_->balance = static_cast<float>(value); break;
    case RowCount: break;
  }
}

void LayerSettingComponent::endSlide() {
  // An end without a beginning must not commit, because no group was opened here.
  if (!sliding_) return;
  sliding_ = false;
  if (undoService) undoService->commit();
}

void LayerSettingComponent::toggleLock() {
  // The lock belongs to the layer the window shows, which need not be the cursor layer.
  if (!target_ || !editService->currentScene || target_->number < 0) {
    // The lock stays as it is, so the button is set back to the layer's own state.
    if (target_) lockButton->checked = target_->lock;
    return;
  }
  Edit::UpdateSection scope = editService->beginEdit();
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.notifyChanged = true;
  scope.beginUndo();
  // Recorded before the flip below; the other way round undo would bring back the new lock state.
  if (undoService) undoService->pushLayerUpdate(target_);
  target_->lock = !target_->lock;
}

void LayerSettingComponent::repaint() { paint(); }

void LayerSettingComponent::paint() {
  if (hidden() || !getTarget()) return;
  // Set before the children are painted, since the button draws with these two bitmaps.
  lockButton->checkedBitmap = &bitmaps[Window::StyleBitmapList::LockClosed];
  lockButton->uncheckedBitmap = &bitmaps[Window::StyleBitmapList::LockOpen];
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  fillArea(brushes[Window::StyleBrushList::Grouping]);
  Window::WindowControl::paintChildren(controls);
}

void LayerSettingComponent::resize() {
  Window::WindowControl::layoutChildren(controls);
  // A change of visibility that did not come through setVisible is noticed here.
  followShown();
}

void LayerSettingComponent::setVisible(bool visible) {
  // The base class goes first, because followShown compares hidden() with the state it remembered.
  WindowClientRenderTarget::setVisible(visible);
  followShown();
}

// Showing the window, through the window menu or the display menu, retargets it.
void LayerSettingComponent::followShown() {
  // wasHidden_ starts as true, so the first showing differs from it and retargets. Later calls
  // with the window still visible return here, which keeps a plain resize from changing the
  // target.
  if (hidden() == wasHidden_) return;
  wasHidden_ = hidden();
  if (!wasHidden_) updateTargetLayer(true);
}

void LayerSettingComponent::appendWindowMenu(Window::BaseMenu& menu) {
  {
    Window::BaseMenu options(menu, L"オプション");
    const Window::MenuItem item = options.insertItem(L"レイヤー選択時に設定対象レイヤーを変更", [this] {
      // Any stored value other than 1 counts as off and turns into 1. The target itself does not
      // move until the next layer is focused.
      ClickLayerChangeTarget = ClickLayerChangeTarget == 1 ? 0 : 1;
    });
    if (ClickLayerChangeTarget == 1) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
  WindowClientRenderTarget::appendWindowMenu(menu);
}

void LayerSettingComponent::recreateClient() {
  // The new window starts without a target; showing it makes followShown pick the cursor layer, so
  // the previous target is not carried over.
  System::Singleton<LayerSettingComponent>::recreateInstance();
  get().setVisible(true);
}

}  // namespace Component
