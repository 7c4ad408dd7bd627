#include "ui/settings/EffectItemBaseControl.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "foundation/TranslateService.h"
#include "project/EditCommandSelection.h"
#include "project/Object.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"
#include "ui/control/ControlPaint.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/Icons.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

int32_t requiredLayout(const char* key) { return Setting::SettingService::get().layoutSection.get(key).toInt(); }

}  // namespace

bool isCollapsedItem(const Effect::EffectItem& item) {
  if (const auto* label = dynamic_cast<const Effect::EffectItemGroupLabel*>(&item)) return label->folded;
  return item.hidden;
}

void setCollapsedItem(Effect::EffectItem& item, bool collapsed) {
  if (auto* label = dynamic_cast<Effect::EffectItemGroupLabel*>(&item)) {
    label->folded = collapsed;
  } else {
    item.hidden = collapsed;
  }
}

int32_t EffectItemBaseControl::rowHeight() { return requiredLayout("SettingItemHeight") + 2; }
int32_t EffectItemBaseControl::squareSize() { return requiredLayout("SettingItemHeight"); }

EffectItemBaseControl::EffectItemBaseControl(Window::WindowControlList& parent,
                                             std::shared_ptr<Effect::EffectBase>& effect, int32_t height)
    : WindowControlRenderTarget(parent, 0, 0, 0, height),
      effect(effect),
      panel(SettingComponent::get()),
      headerWidth(requiredLayout("SettingItemHeaderWidth")),
      marginWidth(requiredLayout("SettingItemMarginWidth")),
      children(parent.window, *parent.target, priority, &controlRect, &visibleRect),
      valueArea(children, marginWidth, 0, -marginWidth, -2) {
  Window::WindowControl::layoutChildren(children);
}

EffectItemBaseControl::~EffectItemBaseControl() = default;

void EffectItemBaseControl::updateFile(const std::wstring&) {
  throw System::makeException("Component::EffectItemBaseControl::updateFile", "not implement.");
}

void EffectItemBaseControl::leaveMouse() {
  Control::removeFromMouse(*this);
  for (Window::WindowControl* control : children.controls) Control::removeFromMouse(*control);
}

void EffectItemBaseControl::updateLayout() {
  Window::WindowControl::updateLayout();
  const int32_t left = controlRect.left, w = controlRect.width;
  setRect(left + static_cast<int32_t>(static_cast<float>(w) * startFraction), controlRect.top,
          left + static_cast<int32_t>(static_cast<float>(w) * endFraction), controlRect.top + controlRect.height);
  Window::WindowControl::layoutChildren(children);
}

void EffectItemBaseControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  if (rowAction && hovered) EffectSettingHeader::drawBackground(*this, effect.get());
  Window::WindowControl::paintChildren(children);
}

void EffectItemBaseControl::onMouseEnter() {
  if (rowAction) paint();
}

void EffectItemBaseControl::onMouseLeave() {
  if (rowAction) paint();
}

void EffectItemBaseControl::onLeftDown(int32_t, int32_t) {
  if (!rowAction) return;
  if (service) {
    pressed = true;
    service->dragging = true;
    service->dragStarted = true;
  }
  // Copied: the action may replace this row's actions.
  const std::function<void()> action = rowAction;
  action();
}

void EffectItemBaseControl::onHover() {
  if (tooltipAction) {
    const std::function<void()> action = tooltipAction;
    action();
  }
}

void EffectItemBaseControl::enableEffectTooltip(EffectItemBaseControl& control) {
  control.tooltipAction = [&control] {
    Effect::EffectItem* item = control.getItem();
    if (!item || !control.effect) return;
    Effect::EffectItemEvent event;
    event.kind = Effect::ItemEventKind::FileHover;
    event.item = item;
    control.effect->onItemEvent(event);
  };
}

void EffectItemBaseControl::writeValue(Effect::EffectItem& item, const std::function<void()>& set,
                                       const WriteOptions& options, const std::function<void()>& copy) {
  const std::shared_ptr<Edit::Object> object = panel.targetObject;
  const std::shared_ptr<Effect::EffectBase> changed = effect;
  if (!object || !changed || !editService->currentScene) return;
  Edit::UpdateSection scope = editService->beginEdit();
  scope.target = object;
  scope.notifyObjectChanged = true;
  scope.updateTimeSetting = true;
  scope.resetSettingPanel = options.rebuildPanel;
  scope.updateSettingValue = options.updateValues;
  scope.updateColorSetting = options.updateColor;
  scope.updateTextSetting = options.updateText;
  scope.relayout = options.relayout;
  if (options.pushUndo) {
    scope.beginUndo();
    Undo::UndoService::get().pushEffectUpdate(changed);
  }
  set();
  if (options.notify) Effect::EffectBase::notifyItemEvent(item, scope, object, changed);
  if (options.copyToSelection) {
    if (copy) {
      copy();
    } else {
      Edit::EditCommand::carryItemChange(*object, *changed, item);
    }
  }
  if (options.reload) reloadValue();
}

void EffectItemBaseControl::setUpSlider(Control::SliderInputControl& slider) {
  slider.applySharedOptions();
  joinEditFocusGroup(slider.sliderEdit);
}

void EffectItemBaseControl::joinEditFocusGroup(Control::EditFocusGroup& edit) {
  if (panel.buildingBlock) edit.setGroup(panel.buildingBlock->editFocusGroup);
}

int32_t EffectItemBaseControl::itemIndex(const Effect::EffectItem& item) const {
  if (!effect) return -1;
  const auto& items = effect->items;
  const auto at = std::find(items.begin(), items.end(), &item);
  return at == items.end() ? -1 : static_cast<int32_t>(at - items.begin());
}

// ---- the group label row ----

EffectItemGroupLabelControl::EffectItemGroupLabelControl(Window::WindowControlList& parent, EffectSetting& block,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem* group)
    : EffectItemBaseControl(parent, effect, rowHeight()),
      iconButton(valueArea, 0, 0, squareSize(), 0),
      label(valueArea, squareSize() + 2, 0, 0, 0, L"", 0),
      block_(block),
      group_(group ? group : (effect->items.empty() ? nullptr : effect->items.front())) {
  label.textFormat = Control::ControlFont::kControlSmall;
  const Effect::EffectItem* named = group ? group : nullptr;
  if (named && named->type == 203) {
    label.text = named->label;
    if (Translate::TranslateService* translate = Translate::TranslateService::instance();
        translate && Translate::TranslateService::isActive()) {
      label.text = translate->translate(named->label.c_str(), effect->name);
    }
  } else {
    label.text = effect->getDisplayName();
  }
  iconButton.icon = collapsed() ? &Media::Icons::ChevronRight : &Media::Icons::ChevronDown;
  iconButton.iconBrush = Window::StyleBrushList::Text;
  iconButton.onClick = [this](Control::ButtonControl&) { toggleCollapsed(); };
  rowAction = [this] { toggleCollapsed(); };
  Window::WindowControl::layoutChildren(children);
}

bool EffectItemGroupLabelControl::collapsed() const { return group_ && isCollapsedItem(*group_); }

void EffectItemGroupLabelControl::toggleCollapsed() {
  if (!group_) return;
  setCollapsedItem(*group_, !collapsed());
  panel.requestRowRebuild(block_);
}

}  // namespace Component
