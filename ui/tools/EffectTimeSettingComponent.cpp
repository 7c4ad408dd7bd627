/*
 * Connects one number item's time curve to a curve editor and keeps that link valid while the
 * project changes. A target, made of object, effect and item, reaches the editor from the focus
 * object, from the target menu or from a caller of setTargetItem, and the caption is rebuilt from
 * the editor's target after it changes. The editor's target is the shared state: the titles, menus
 * and refresh read it instead of keeping their own copy. Listeners for focus, cursor and scene
 * changes and one update hook drive the window from outside. Presets travel both ways, from the
 * registry's list into the editor and from the editor's points into a file.
 */
#include "ui/tools/EffectTimeSettingComponent.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/MovementParamsManager.h"
#include "effect/TextTranslator.h"
#include "foundation/File.h"
#include "foundation/MessageBox.h"
#include "foundation/StyleValues.h"
#include "platform/window/Menu.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/dialog/InputDialogs.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"時間制御編集";
constexpr wchar_t kCaption[] = L"時間制御";

std::wstring itemLabel(const Effect::EffectItem& item, const Effect::EffectBase& effect) {
  return Effect::translateName(item.label, effect.name);
}

// A hint under the pointer for three seconds.
void showHint(const wchar_t* text) { Window::ToolTips::showAtCursor(text, Window::ToolTips::kBelowWindowTimeout); }

}  // namespace

// ---- the targets ----

Effect::EffectItemNumber* TimeCurveTarget::asTimeCurveItem(Effect::EffectItem* item) {
  // The type range is tested first, so null and items outside 1 to 4 leave before the cast. The
  // cast can still give null, which the next line turns into a null result as well.
  if (!item || item->type < 1 || item->type > 4) return nullptr;
  auto* number = dynamic_cast<Effect::EffectItemNumber*>(item);
  // The flag belongs to the movement the item has now, so the same item can stop qualifying when
  // its movement is changed; refresh tests the flag again for that reason.
  return number && number->movement->usesTimeCurve ? number : nullptr;
}

// Gives an empty string unless object, effect and item are set. Only the name before the bracket
// is taken from the first effect for an output; the item labels are still translated with the
// item's own effect.
std::wstring TimeCurveTarget::getLabel() const {
  if (!object || !effect || !item) return {};
  Effect::EffectBase& named =
      effect->kind == Effect::EffectKind::Output && !object->effects.empty() ? *object->effects.front() : *effect;
  std::wstring label = named.getDisplayName() + L" [";
  const Effect::EffectItemNumberGroup* group = item->group;
  // Unlinked groups and items without a group take the single label below.
  if (group && group->linked && !group->members.empty()) {
    const auto& members = group->members;
    const auto at = std::find(members.begin(), members.end(), item);
    // The rotation starts at the item itself: with members X, Y, Z and item Y, first is 1 and the
    // indices run 1, 2, 0, giving "Y,Z,X". An item not found among the members starts at 0, the
    // group's own order.
    const size_t first = at == members.end() ? 0 : static_cast<size_t>(at - members.begin());
    for (size_t k = 0; k < members.size(); ++k) {
      if (k > 0) label += L",";
      label += itemLabel(*members[(first + k) % members.size()], *effect);
    }
  } else {
    label += itemLabel(*item, *effect);
  }
  return label + L"]";
}

// A null object gives an empty list. The targets share ownership of object and effect, while the
// item is a plain pointer.
std::vector<TimeCurveTarget> TimeCurveTarget::collect(const std::shared_ptr<Edit::Object>& object) {
  std::vector<TimeCurveTarget> targets;
  if (!object) return targets;
  for (const std::shared_ptr<Effect::EffectBase>& effect : object->effects) {
    for (Effect::EffectItem* candidate : effect->items) {
      Effect::EffectItemNumber* item = asTimeCurveItem(candidate);
      if (!item) continue;
      const Effect::EffectItemNumberGroup* group = item->group;
      // Linked members share one menu entry, whose label names them together. Of linked X, Y, Z
      // only X passes; a linked group with a single member, or an unlinked one, is not filtered
      // here.
      if (group && group->linked && group->members.size() >= 2 && group->members.front() != item) continue;
      targets.push_back({object, effect, item});
    }
  }
  return targets;
}

// ---- the window ----

EffectTimeSettingComponent::Options::Options(EffectTimeSettingComponent& c)
    : displaySectionPosition(config, "DisplaySectionPosition", &c.DisplaySectionPosition, 1),
      displaySectionTime(config, "DisplaySectionTime", &c.DisplaySectionTime, 1),
      showWindowTargetMovement(config, "ShowWindowTargetMovement", &c.ShowWindowTargetMovement, 1),
      binding(config, *file) {}

// Docked at the bottom right of the text window's place, so that the two never cover each other.
EffectTimeSettingComponent::EffectTimeSettingComponent()
    : WindowClientRenderTarget(kTitle, "Window.setting.time", {0.8f, 0.7f, 1.0f, 1.0f, 3, false},
                               Window::WindowKind::Detachable),
      controls(*this),
      caption(controls, Setting::Style::SettingItemHeight, kCaption, &bitmaps[Window::StyleBitmapList::Clock], false),
      editor(controls, Setting::Style::SettingItemHeight, *this),
      options_(*this) {
  Control::IconButtonControl* presets = caption.addIconButton(&Media::Icons::List);
  presets->toolTipText = L"制御点のプリセットを読込";
  presets->onClick = [this](Control::ButtonControl&) { showPresetMenu(); };
  Control::IconButtonControl* menuButton = caption.addIconButton(&Media::Icons::Grid);
  menuButton->onClick = [this](Control::ButtonControl&) { Control::showClientWindowMenu(*this, nullptr); };
  caption.onClick = [this](WindowTitleControl&) { showTargetMenu(); };

  // The listeners are registered under this window's pointer as their key.
  eventService->focusObjectListeners.add(this,
                                         [this](Event::EventService::ObjectRef object) { selectFocusTarget(object); });
  eventService->cursorFrameListeners.add(this, [this](int32_t frame) { editor.updateCursorPosition(frame); });
  // A scene change can alter both the focus and the cursor, so both are taken over here. Without a
  // current scene the target is cleared and the cursor position is left as it was.
  eventService->sceneListeners.add(this, [this](int32_t) {
    const std::shared_ptr<Edit::Scene>& scene = editService->currentScene;
    selectFocusTarget(scene ? scene->focusObject() : nullptr);
    if (scene) editor.updateCursorPosition(scene->cursorFrame);
  });
  // The hook is one slot, not a listener list, so assigning it replaces what was there.
  Edit::ScopeHooks::instance().updateTimeSetting = [this](const std::shared_ptr<Edit::Object>& target) {
    refresh(target);
  };
}

// The hook's lambda captures this, so it must be emptied before the object is gone; a later update
// scope would otherwise call into a destroyed window.
EffectTimeSettingComponent::~EffectTimeSettingComponent() { Edit::ScopeHooks::instance().updateTimeSetting = nullptr; }

// The editor must have the target before updateTitle, which reads it back from there. Unlike
// setTargetItem, this does not show a hidden window.
void EffectTimeSettingComponent::takeTarget(const TimeCurveTarget& target) {
  editor.setTarget(target.object, target.effect, target.item);
  updateTitle();
  repaintSettingPanel();
}

void EffectTimeSettingComponent::repaintSettingPanel() {
  if (SettingComponent* panel = SettingComponent::instance()) panel->paint();
}

// The effect is found by comparing item pointers, so the item must be the object's own instance
// and not an equal copy. The target is set before the window is shown, and a window already
// visible is not switched.
void EffectTimeSettingComponent::setTargetItem(const std::shared_ptr<Edit::Object>& object,
                                               Effect::EffectItemNumber& item) {
  if (!object) return;
  for (const std::shared_ptr<Effect::EffectBase>& effect : object->effects) {
    if (std::find(effect->items.begin(), effect->items.end(), &item) == effect->items.end()) continue;
    editor.setTarget(object, effect, &item);
    updateTitle();
    if (hidden()) windowService.switchClientVisible(this);
    repaintSettingPanel();
    return;
  }
}

// Only one effect is searched, unlike collect, which goes through the whole chain; later effects
// are reached through the target menu. A hidden window lets its target go here.
void EffectTimeSettingComponent::selectFocusTarget(const std::shared_ptr<Edit::Object>& object) {
  // The caption is redrawn only when clearTarget reports true, so repeated calls without a target
  // cost no repaint.
  const auto clear = [this] {
    if (editor.clearTarget()) updateTitle();
  };
  if (hidden() || !object || object->effects.empty()) return clear();
  // The input's parameters sit in its output's block, so an input is searched in the effect after it.
  size_t index = 0;
  // For a chain of input, output, filter the search looks at index 1, the output. An input alone
  // leaves index 1 out of range and clears the target.
  if (object->effects.front()->kind == Effect::EffectKind::Input) index = 1;
  if (index >= object->effects.size()) return clear();
  const std::shared_ptr<Effect::EffectBase>& effect = object->effects[index];
  for (Effect::EffectItem* candidate : effect->items) {
    if (Effect::EffectItemNumber* item = TimeCurveTarget::asTimeCurveItem(candidate)) {
      return takeTarget({object, effect, item});
    }
  }
  clear();
}

// Without a target the caption's own updateTitle sets the text; with one it is the target's label,
// a space and the translated movement name.
void EffectTimeSettingComponent::updateTitle() {
  if (!editor.targetItem) {
    caption.updateTitle();
  } else {
    const TimeCurveTarget target{editor.targetObject, editor.targetEffect, editor.targetItem};
    const Effect::MovementBase& movement = *editor.targetItem->movement;
    caption.setTitle(target.getLabel() + L" " + Effect::translateName(movement.name, movement.name));
  }
  caption.paint();
}

void EffectTimeSettingComponent::refresh(const std::shared_ptr<Edit::Object>& target) {
  // An empty target means any object may have changed, so the editor's target is checked whichever
  // it is; a named object that is not the editor's is ignored.
  if (target && (!editor.targetItem || target != editor.targetObject)) return;
  if (!editor.targetItem) return;
  const std::shared_ptr<Edit::Object>& object = editor.targetObject;
  const auto& effects = object->effects;
  // The order of the tests matters: the item's movement is read only after the object has proved
  // to be on a layer and to still hold the effect. A negative layer counts as gone.
  const bool gone = object->layer < 0 ||
                    std::find(effects.begin(), effects.end(), editor.targetEffect) == effects.end() ||
                    !editor.targetItem->movement->usesTimeCurve;
  if (gone) {
    if (editor.clearTarget()) updateTitle();
    return;
  }
  // Reloads the points from the item, which holds the current curve after a change made elsewhere,
  // such as a changed movement or value.
  editor.setControlPoints(editor.targetItem->timeCurve);
  editor.paint();
  updateTitle();
}

void EffectTimeSettingComponent::showTargetMenu() {
  const std::shared_ptr<Edit::Scene>& scene = editService->currentScene;
  const std::shared_ptr<Edit::Object> focus = scene ? scene->focusObject() : nullptr;
  if (!focus) return showHint(L"設定対象のオブジェクトをフォーカスすると表示されます");
  // The list comes from the focus object, which need not be the object being edited; in that case
  // no entry gets the check mark.
  const std::vector<TimeCurveTarget> targets = TimeCurveTarget::collect(focus);
  if (targets.empty()) return showHint(L"時間制御の設定対象の項目がありません");
  Window::PopupMenu menu;
  fillTargetMenu(menu, targets);
  menu.show();
}

void EffectTimeSettingComponent::fillTargetMenu(Window::BaseMenu& menu, const std::vector<TimeCurveTarget>& targets) {
  for (const TimeCurveTarget& target : targets) {
    const std::wstring label = target.getLabel();
    // The lambda holds its own copy of the target, since the list belongs to the caller, and that
    // copy keeps object and effect alive as long as the entry exists.
    Window::MenuItem item = menu.insertItem(label.c_str(), [this, target] { takeTarget(target); });
    item.setRadioCheck();
    if (target.item == editor.targetItem) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
}

void EffectTimeSettingComponent::showPresetMenu() {
  if (!editor.targetItem) return showHint(L"時間制御の設定対象を選択すると表示されます");
  Window::PopupMenu menu;
  fillPresetMenu(menu);
  menu.show();
}

void EffectTimeSettingComponent::fillPresetMenu(Window::BaseMenu& menu) {
  if (Effect::EffectService* registry = Effect::EffectService::instance()) {
    // One cache serves the whole loop, so that presets with the same label can share a submenu.
    Menu::CategoryCache categories;
    for (Effect::MovementParamsDefine* preset : registry->movementParams().getMovementParamsList()) {
      if (preset->hide != 0) continue;
      Window::BaseMenu& parent = Menu::findOrCreateCategoryMenu(Menu::translateLabel(preset->label), menu, categories);
      const std::wstring name = preset->getDisplayName();
      // The points are copied into the lambda, so the entry does not depend on the preset object
      // after the menu is filled. Choosing one goes through commitControlPoints, not the
      // setControlPoints that refresh uses to load.
      parent.insertItem(name.c_str(), [this, values = preset->values] { editor.commitControlPoints(values); });
    }
  }
  menu.insertSeparator();
  menu.insertItem(L"現在の設定でプリセットを作成", [this] { createPreset(); });
}

// The loop repeats only when overwriting is declined: the dialog then opens again so another name
// can be given. Cancelling returns at once, without reloading the presets.
void EffectTimeSettingComponent::createPreset() {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return;
  Effect::MovementParamsManager& presets = registry->movementParams();
  const std::vector<std::wstring> labels = presets.getMovementParamsLabels();
  for (;;) {
    Dialog::InputNameLabelFolderDialog dialog(L"プリセットを作成 - 時間制御");
    if (!dialog.show(L"プリセット名", presetName_, presetLabel_, labels)) return;
    std::wstring path;
    try {
      // The name must stay a file of the preset folder: one with a separator or a dot is refused.
      path = Effect::MovementParamsManager::getUserPresetPath(presetName_);
    } catch (const std::exception&) {
      Dialog::showError(L"プリセットの保存に失敗しました");
      break;
    }
    // The question is asked only if the file exists; a new name goes straight to saving.
    if (System::File::exists(path) && !Dialog::showConfirm(L"同名のプリセットが存在しています\n上書きしますか？"))
      continue;
    try {
      Effect::MovementParamsDefine::saveMovementParamsFile(path, editor.getControlPoints());
    } catch (const std::exception&) {
      Dialog::showError(L"プリセットの保存に失敗しました");
    }
    break;
  }
  // Saving receives only the path and the points, so the label is put on the loaded entry
  // afterwards. The lookup can return null, hence the test.
  presets.loadMovementParams();
  if (Effect::MovementParamsDefine* made = presets.findMovementParams(presetName_)) made->label = presetLabel_;
}

void EffectTimeSettingComponent::appendWindowMenu(Window::BaseMenu& menu) {
  const auto toggle = [&](Window::BaseMenu& where, const wchar_t* text, int32_t& value, bool repaint) {
    // value refers to a member of the window, not to a local, so capturing it by reference stays
    // valid after toggle has returned. The menu is built anew from the value, which is why the
    // click does not touch the check mark.
    const Window::MenuItem item = where.insertItem(text, [this, &value, repaint] {
      // Anything other than 1 counts as off: 1 becomes 0, while 0 or a stray 2 becomes 1.
      value = value == 1 ? 0 : 1;
      if (repaint) editor.paint();
    });
    if (value == 1) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  };
  toggle(menu, L"中間点の位置を表示", DisplaySectionPosition, true);
  toggle(menu, L"中間点の時間を表示", DisplaySectionTime, true);
  menu.insertSeparator();
  {
    Window::BaseMenu options(menu, L"オプション");
    toggle(options, L"時間制御の設定対象へ変更した時にウィンドウを表示", ShowWindowTargetMovement, false);
  }
  // The base class adds its entries last, so they stand below the window's own.
  WindowClientRenderTarget::appendWindowMenu(menu);
}

void EffectTimeSettingComponent::paint() {
  // Nothing is drawn while hidden or without a render target.
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  // The scope must outlive the painting of the children, so it stays a named local until the
  // function ends.
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  Window::WindowControl::paintChildren(controls);
}

void EffectTimeSettingComponent::resize() { Window::WindowControl::layoutChildren(controls); }

void EffectTimeSettingComponent::recreateClient() {
  // The singleton's instance is replaced here, so the next call goes through get() to reach the
  // new window; members of this object must not be used from here on.
  System::Singleton<EffectTimeSettingComponent>::recreateInstance();
  get().setVisible(true);
}

}  // namespace Component
