#include "ui/settings/EffectSetting.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemControlFactory.h"
#include "effect/ItemControlSetup.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "platform/window/WindowTypes.h"
#include "project/EditCommandAttributes.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/UpdateSection.h"
#include "ui/control/ControlPaint.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/EffectItemFileControl.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/Icons.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

using Window::StyleBrushList;

bool isFilter(const Effect::EffectBase* effect) { return effect && effect->kind == Effect::EffectKind::Filter; }

// The chain entry before (-1) or after (+1) the effect; null at the ends or when it is not there.
const Effect::EffectBase* chainNeighbour(const Edit::Object& object, const Effect::EffectBase* effect, int step) {
  const auto& chain = object.effects;
  const auto it = std::find_if(chain.begin(), chain.end(), [&](const auto& e) { return e.get() == effect; });
  if (it == chain.end()) return nullptr;
  const auto index = static_cast<std::ptrdiff_t>(it - chain.begin()) + step;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(chain.size())) return nullptr;
  return chain[static_cast<size_t>(index)].get();
}

int32_t roundAway(double value) { return static_cast<int32_t>(std::lround(value)); }

// The file and folder items an effect names: their rows' hover hint is the effect's answer to the
// hover event of the item (its path). Other paths it names are not rows.
class HoverHintItems final : public Effect::FileCollector {
 public:
  HoverHintItems(SettingComponent& panel, EffectSetting& block) : panel_(panel), block_(block) {}
  void addFile(const std::wstring&) override {}
  void addFileItem(Effect::EffectItem& item) override {
    EffectItemBaseControl* row = panel_.findItemControl(block_, &item);
    if (row) EffectItemBaseControl::enableEffectTooltip(*row);
  }

 private:
  SettingComponent& panel_;
  EffectSetting& block_;
};

// The code a key has with the modifiers held, through the shortcut table when there is one.
int32_t keyCommand(uint32_t virtualKey) {
  if (const Window::ShortcutManager* shortcuts = Window::ShortcutManager::instance()) {
    return shortcuts->findCommandId(virtualKey);
  }
  auto code = static_cast<int32_t>(virtualKey);
  if (Window::WindowMouseService* mouse = Window::WindowMouseService::instance()) {
    Window::MouseSystem& system = mouse->system();
    if (system.isKeyDown(Platform::VirtualKey::Control)) code |= Window::KeyCode::Ctrl;
    if (system.isKeyDown(Platform::VirtualKey::Shift)) code |= Window::KeyCode::Shift;
    if (system.isKeyDown(Platform::VirtualKey::Menu)) code |= Window::KeyCode::Alt;
  }
  return code;
}

constexpr int32_t kDeleteKey = 46, kCopyKey = 0x4043, kPasteKey = 0x4056, kCutKey = 0x4058;

// What an effect adds to the rows of its items once the block has built them.
class BlockItemSetup final : public Effect::ItemControlSetup {
 public:
  explicit BlockItemSetup(EffectSetting& block) : block_(block) {}
  void setHoverCallback(Effect::EffectItem& item, std::function<void()> hover) override {
    if (EffectItemBaseControl* row = rowOf(item)) row->tooltipAction = std::move(hover);
  }
  void addButton(Effect::EffectItem& item, const std::wstring& text, std::function<void()> click) override {
    if (auto* row = dynamic_cast<EffectItemFileControl*>(rowOf(item))) row->addButton(text, std::move(click));
  }

 private:
  // The item's own row: a group label that stands for its effect names the same first item.
  EffectItemBaseControl* rowOf(const Effect::EffectItem& item) const {
    for (const std::shared_ptr<EffectItemBaseControl>& row : block_.itemControls) {
      if (row->getItem() == &item && !dynamic_cast<EffectItemGroupLabelControl*>(row.get())) return row.get();
    }
    return nullptr;
  }

  EffectSetting& block_;
};

}  // namespace

void EffectSettingSelect::releaseSelection() {
  const Effect::EffectBase* effect = selectedEffect;
  if (!effect) return;
  selectedEffect = nullptr;
  SettingComponent* panel = SettingComponent::instance();
  if (!panel) return;
  for (const std::unique_ptr<EffectSetting>& block : panel->effectSettings) {
    if (block->effect.get() == effect && block->selected) {
      block->selected = false;
      block->paint();
    }
  }
}

// ---- construction ----

EffectSetting::EffectSetting(Window::WindowControlList& parent, SettingComponent& panel,
                             std::shared_ptr<Effect::EffectBase> effect)
    : EffectSetting(parent, panel, std::move(effect), nullptr) {}

EffectSetting::EffectSetting(Window::WindowControlList& parent, SettingComponent& panel,
                             std::shared_ptr<Effect::EffectBase> input, std::shared_ptr<Effect::EffectBase> output)
    : WindowControlRenderTarget(parent, 0, 0, 0, 0),
      panel(panel),
      effect(std::move(input)),
      outputEffect(std::move(output)),
      itemHeight(panel.itemHeight),
      controls(parent.window, *parent.target, priority, &controlRect, &visibleRect),
      headerArea(controls, 0, 0, 0, itemHeight + 4),
      separator(headerArea, 0, 0, 0, 2),
      header(headerArea, *this) {
  wantsContextMenu = true;
  wantsDrop = true;
  separator.fillBrush = StyleBrushList::Background;
  Control::removeFromMouse(separator);
  effect->updateItemState();
  if (outputEffect) outputEffect->updateItemState();
  setupHeader();
  createItemControls();
  effect->setupSettingControls(*this);
}

EffectSetting::~EffectSetting() {
  if (selected && selectedEffect == effect.get()) selectedEffect = nullptr;
  // The rows live in this block's list; they go before it.
  itemControls.clear();
}

bool EffectSetting::isFirst() const {
  return !panel.effectSettings.empty() && panel.effectSettings.front().get() == this;
}

int32_t EffectSetting::index() const {
  const auto& blocks = panel.effectSettings;
  const auto it = std::find_if(blocks.begin(), blocks.end(), [this](const auto& b) { return b.get() == this; });
  return it == blocks.end() ? -1 : static_cast<int32_t>(it - blocks.begin());
}

void EffectSetting::leaveMouse() {
  Control::removeFromMouse(*this);
  for (Window::WindowControl* control : controls.controls) Control::removeFromMouse(*control);
  for (Window::WindowControl* control : header.children.controls) Control::removeFromMouse(*control);
  for (const std::shared_ptr<EffectItemBaseControl>& row : itemControls) row->leaveMouse();
}

// ---- rows ----

void EffectSetting::retireItemControls() {
  rowsStale = true;
  panel.retireRows(itemControls);
}

void EffectSetting::createItemControls() {
  rowsStale = false;
  panel.retireRows(itemControls);
  editFocusGroup = std::make_shared<Control::EditFocusGroup::Members>();
  inCollapsedGroup = false;
  if (effect->items.empty() && !combined()) {
    header.collapseButton.icon = &Media::Icons::Dot;
    Control::removeFromMouse(header.collapseButton);
    return;
  }
  if (effect->hidden) {
    header.collapseButton.icon = &Media::Icons::Play;
    return;
  }
  header.collapseButton.icon = &Media::Icons::TriangleDown;
  if (combined()) {
    addGroupLabel(outputEffect, nullptr);
    for (Effect::EffectItem* item : outputEffect->items) addItemControl(outputEffect, *item);
    addGroupLabel(effect, nullptr);
  }
  for (Effect::EffectItem* item : effect->items) addItemControl(effect, *item);
  HoverHintItems hints(panel, *this);
  effect->collectFiles(hints);
  BlockItemSetup setup(*this);
  effect->setupItemControl(setup);
  if (combined()) outputEffect->setupItemControl(setup);
}

void EffectSetting::addGroupLabel(std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem* item) {
  if (!panel.VisibleSubGroupLabel) return;
  if (!item) {
    if (owner->items.empty() || owner->items.front()->type == 203) return;
    auto row = std::make_shared<EffectItemGroupLabelControl>(controls, *this, owner, nullptr);
    inCollapsedGroup = row->collapsed();
    itemControls.push_back(std::move(row));
    return;
  }
  if (item->label.empty()) {
    inCollapsedGroup = false;
    return;
  }
  auto row = std::make_shared<EffectItemGroupLabelControl>(controls, *this, owner, item);
  inCollapsedGroup = row->collapsed();
  itemControls.push_back(std::move(row));
}

void EffectSetting::addItemControl(std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem& item) {
  if (item.type == 203) {
    addGroupLabel(owner, &item);
    return;
  }
  if (inCollapsedGroup) return;
  panel.buildingBlock = this;
  panel.buildingEffect = &owner;
  std::shared_ptr<EffectItemBaseControl> row = item.createControl(panel);
  panel.buildingBlock = nullptr;
  panel.buildingEffect = nullptr;
  if (row) itemControls.push_back(std::move(row));
}

// ---- paint and layout ----

void EffectSetting::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  Control::fillControl(*this, brushes[selected ? StyleBrushList::GroupingSelect : StyleBrushList::Grouping]);
  Window::WindowControl::paintChildren(controls);
  if (selected) {
    drawRectangle(0, 0, controlRect.width, controlRect.height, brushes[StyleBrushList::BorderFocus], 2.0f);
  }
}

void EffectSetting::resize() { Window::WindowControl::layoutChildren(controls); }

// ---- selection and reorder ----

bool EffectSetting::movable() const {
  if (!panel.targetObject || !isFilter(effect.get())) return false;
  return isFilter(chainNeighbour(*panel.targetObject, effect.get(), -1)) ||
         isFilter(chainNeighbour(*panel.targetObject, effect.get(), 1));
}

void EffectSetting::pressFrom(Window::WindowMouse& source) {
  if (!panel.targetObject) return;
  reorderedInPress_ = false;
  if (source.service && source.area) {
    // Drag moves then report window client points.
    source.service->beginDrag(
        -source.area->left, -source.area->top,
        movable() ? &Window::WindowMouseService::CursorSystem32652 : &Window::WindowMouseService::CursorNo);
  }
  if (selected && selectedEffect == effect.get()) return;
  releaseSelection();
  selectedEffect = effect.get();
  selected = true;
  paint();
}

void EffectSetting::onLeftDown(int32_t, int32_t) { pressFrom(*this); }

void EffectSetting::onDragMove(int32_t x, int32_t y) {
  (void)x;
  if (!selected || !panel.targetObject) return;
  const Window::MouseRect& r = panel.rect();
  const int32_t py = y - r.top;
  const double ratio =
      Setting::SettingService::instance() ? Setting::SettingService::instance()->DragAutoScrollRatio : 50;
  if (py < panel.headerHeight) {
    panel.scrollTo(panel.scrollPosition() + roundAway((py - panel.headerHeight) * ratio / 100.0));
  } else if (py > r.height) {
    panel.scrollTo(panel.scrollPosition() + roundAway((py - r.height) * ratio / 100.0));
  }
  const int32_t dy = y - controlRect.top;
  if (dy < 0) {
    dragUp(dy);
  } else {
    dragDown(dy);
  }
}

void EffectSetting::dragUp(int32_t dy) {
  const int32_t i = index();
  if (!panel.targetObject || i < 1) return;
  const int32_t h = anchorH, previous = panel.effectSettings[static_cast<size_t>(i) - 1]->anchorH;
  const int32_t threshold = std::min((h - previous) / 2, 0) - 4;
  if (dy >= threshold || !isFilter(effect.get())) return;
  if (!isFilter(chainNeighbour(*panel.targetObject, effect.get(), -1))) return;
  moveInChain(true);
}

void EffectSetting::dragDown(int32_t dy) {
  const int32_t i = index();
  if (!panel.targetObject || i < 0 || i + 1 >= static_cast<int32_t>(panel.effectSettings.size())) return;
  const int32_t h = anchorH, next = panel.effectSettings[static_cast<size_t>(i) + 1]->anchorH;
  const int32_t threshold = std::min(next, (h + next) / 2) + 4;
  if (dy <= threshold || !isFilter(effect.get())) return;
  if (!isFilter(chainNeighbour(*panel.targetObject, effect.get(), 1))) return;
  moveInChain(false);
}

void EffectSetting::moveInChain(bool up) {
  const std::shared_ptr<Edit::Object> object = panel.targetObject;
  Edit::EditService& edit = Edit::EditService::get();
  {
    // No refreshes: the panel moves its own blocks, and the others hear of the new order once the
    // drag ends. The undo group stays open over the whole drag.
    Edit::UpdateSection scope = edit.beginEdit();
    if (!reorderUndoOpen) {
      Undo::UndoService::get().beginGroup();
      reorderUndoOpen = true;
      Undo::UndoService::get().pushObjectEffect(object);
    }
    if (up) {
      object->moveEffectUp(effect.get());
    } else {
      object->moveEffectDown(effect.get());
    }
    reorderedInPress_ = true;
    auto& blocks = panel.effectSettings;
    const auto i = static_cast<size_t>(index());
    std::swap(blocks[i], blocks[up ? i - 1 : i + 1]);
  }
  panel.layoutEffectSettings();
  panel.resize();
  panel.paint();
}

void EffectSetting::endDrag() {
  if (reorderUndoOpen) {
    reorderUndoOpen = false;
    Undo::UndoService::get().commit();
    Event::EventService::get().objectListeners.fire(nullptr);
  }
  releaseSelection();
}

void EffectSetting::onLeftUp(int32_t, int32_t) { endDrag(); }
void EffectSetting::onPressCancelled() { endDrag(); }
void EffectSetting::onDragInterrupted() { endDrag(); }

bool EffectSetting::onDragKey(uint32_t virtualKey) {
  if (!panel.targetObject || reorderedInPress_) return false;
  const int32_t command = keyCommand(virtualKey);
  if (command != kDeleteKey && command != kCopyKey && command != kPasteKey && command != kCutKey) return false;
  // The press ends before the command runs: the drag's end releases the selection.
  if (service && service->pressTarget) {
    Window::WindowMouse* holder = service->pressTarget;
    service->pressTarget = nullptr;
    service->dragging = false;
    holder->pressed = false;
    service->system().releaseCapture();
  }
  endDrag();
  runKeyCommand(command);
  return true;
}

void EffectSetting::runKeyCommand(int32_t command) {
  if (!panel.targetObject) return;
  switch (command) {
    case kDeleteKey:
      if (!isFirst()) Edit::EditCommand::removeEffect(panel.targetObject, effect.get());
      break;
    case kCopyKey:
      if (!isFirst()) copyEffect();
      break;
    case kPasteKey:
      if (!panel.effectClipboard.empty()) pasteEffect(effect.get());
      break;
    case kCutKey:
      if (!isFirst()) cutEffect();
      break;
    default: break;
  }
}

// ---- files ----

EffectItemBaseControl* EffectSetting::dropTarget(const Window::DropRequest& request) {
  if (request.files.empty()) return nullptr;
  for (const std::shared_ptr<EffectItemBaseControl>& row : itemControls) {
    const Effect::EffectItem* item = row->getItem();
    if (!item || (item->type != 9 && item->type != 15 && item->type != 17 && item->type != 22)) continue;
    return effect->acceptDropFile(request.files.front()) ? row.get() : nullptr;
  }
  return nullptr;
}

bool EffectSetting::onDragOver(int32_t, int32_t, Window::DropRequest& request) {
  request.accepted = dropTarget(request) != nullptr;
  if (request.accepted) Control::showCursorToolTip(L"ファイルを設定");
  return request.accepted;
}

bool EffectSetting::onDrop(int32_t, int32_t, Window::DropRequest& request) {
  EffectItemBaseControl* row = dropTarget(request);
  request.accepted = row != nullptr;
  if (row) row->updateFile(request.files.front());
  return request.accepted;
}

}  // namespace Component
