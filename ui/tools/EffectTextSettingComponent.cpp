/*
 * Follows the focused object and hands its text item to the editor control while the window is
 * visible. Focus and scene events go through followFocus, and becoming visible goes through
 * setVisible; both end in updateTarget, which fills the editor or empties it through clearTarget.
 * The editor's own fields hold the target, so this class keeps no second copy of it. A hook
 * refreshes the same target after changes made elsewhere, and the destructor takes that hook and
 * the menu callbacks back.
 */
#include "ui/tools/EffectTextSettingComponent.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "foundation/StyleValues.h"
#include "platform/window/Menu.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/menu/MainMenus.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"テキスト編集";
constexpr wchar_t kTextEffect[] = L"テキスト";
constexpr uint8_t kTextItemType = 7;
constexpr int32_t kInset = 8;

}  // namespace

// The config item keeps the address of the component's own field. options_ is declared last, so
// the field already has its default when this runs.
EffectTextSettingComponent::Options::Options(EffectTextSettingComponent& c)
    : showWindowFocusTextObject(config, "ShowWindowFocusTextObject", &c.ShowWindowFocusTextObject, 0),
      binding(config, *file) {}

EffectTextSettingComponent::EffectTextSettingComponent()
    : WindowClientRenderTarget(kTitle, "Window.setting.text", {0.5f, 0.7f, 0.8f, 1.0f, 3, false},
                               Window::WindowKind::Detachable),
      controls(*this),
      caption(controls, Setting::Style::SettingItemHeight, kTitle, &bitmaps[Window::StyleBitmapList::LetterT], false),
      container(controls, kInset, Setting::Style::SettingItemHeight + kInset, -kInset, -kInset),
      editor(container, 0, -Setting::Style::ScrollBarSize),
      scrollBar(container, editor, -Setting::Style::ScrollBarSize, Setting::Style::ScrollBarSize),
      options_(*this) {
  wantsWheel = true;
  Control::IconButtonControl* menuButton = caption.addIconButton(&Media::Icons::Grid);
  menuButton->onClick = [this](Control::ButtonControl&) { Control::showClientWindowMenu(*this, nullptr); };

  eventService->focusObjectListeners.add(this, [this](Event::EventService::ObjectRef object) { followFocus(object); });
  // Without a current scene the object is null, which empties a visible editor.
  eventService->sceneListeners.add(this, [this](int32_t) {
    const std::shared_ptr<Edit::Scene>& scene = editService->currentScene;
    followFocus(scene ? scene->focusObject() : nullptr);
  });
  // This callback and the menu callbacks below capture this, so the destructor has to empty them.
  Edit::ScopeHooks::instance().updateTextSetting = [this] { refresh(); };

  Menu::EditMenu::ObjectTextEditor& menu = Menu::EditMenu::textEditor();
  menu.findTextItem = [](Edit::Object& object) { return findTextItem(object) != nullptr; };
  menu.isHidden = [this] { return hidden(); };
  menu.show = [this] { windowService.switchClientVisible(this); };
  menu.focusEditControl = [this] {
    // Without a target the editor is disabled and must not take the focus.
    if (!editor.enabled) return;
    editor.takeFocus();
    editor.restartCaret();
    editor.updateImePosition();
    editor.paint();
  };
}

EffectTextSettingComponent::~EffectTextSettingComponent() {
  Menu::EditMenu::textEditor() = {};
  Edit::ScopeHooks::instance().updateTextSetting = nullptr;
}

// Only the first effect counts: a text effect further down the list gives null, as do an object
// without effects and a missing registry.
Effect::EffectItemText* EffectTextSettingComponent::findTextItem(const Edit::Object& object) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry || object.effects.empty()) return nullptr;
  const Effect::EffectBase& first = *object.effects.front();
  try {
    if (!registry->findEffect(kTextEffect).isDefineOf(first)) return nullptr;
  } catch (const std::exception&) {
    return nullptr;  // no text effect registered
  }
  // The first item of this type decides. If it turns out to be of another class, the cast gives
  // null and no later item is tried.
  for (Effect::EffectItem* item : first.items) {
    if (item->type == kTextItemType) return dynamic_cast<Effect::EffectItemText*>(item);
  }
  return nullptr;
}

// The item is a raw pointer out of the effect's list, so object and effect are returned with it as
// shared owners.
EffectTextSettingComponent::TextItem EffectTextSettingComponent::findTextItem(
    const std::shared_ptr<Edit::Object>& object) {
  if (!object) return {};
  Effect::EffectItemText* item = findTextItem(*object);
  if (!item) return {};
  return {object, object->effects.front(), item};
}

void EffectTextSettingComponent::resetView() {
  editor.updateTextLayout();
  editor.updateScroll();
  editor.paint();
}

// A hidden window is treated as if no text object had the focus. When object, effect and item are
// all unchanged, the text, caret, selection and scroll position stay, so a repeated focus event
// does not throw the user back to the start.
void EffectTextSettingComponent::updateTarget(const std::shared_ptr<Edit::Object>& object) {
  const TextItem found = hidden() ? TextItem{} : findTextItem(object);
  if (!found.item) return clearTarget();
  if (found.object != editor.object || found.effect != editor.effect || found.item != editor.item) {
    editor.object = found.object;
    editor.effect = found.effect;
    editor.item = found.item;
    editor.text = found.item->text;
    editor.cursor = editor.anchor = 0;
    editor.selectStart = editor.selectEnd = 0;
    editor.scrollX = editor.scrollY = 0;
    editor.enabled = true;
    resetView();
  }
  caption.setTitle(caption.title);
  caption.paint();
}

void EffectTextSettingComponent::clearTarget() {
  // Read before the reset, so that the caption is redrawn only when a target was really lost.
  const bool had = editor.item != nullptr;
  editor.object.reset();
  editor.effect.reset();
  editor.item = nullptr;
  editor.text.clear();
  editor.cursor = editor.anchor = 0;
  editor.selectStart = editor.selectEnd = 0;
  editor.scrollX = editor.scrollY = 0;
  // The focus is given up while the editor is still enabled, so that a disabled editor does not go
  // on holding it.
  if (editor.focused && editor.service) editor.service->releaseFocus(nullptr);
  editor.enabled = false;
  resetView();
  if (!had) return;
  caption.updateTitle();
  caption.paint();
}

void EffectTextSettingComponent::refresh() {
  if (!editor.item) return;
  const auto& effects = editor.object->effects;
  // A negative layer means the object is no longer placed in the project. The effect can also be
  // removed by itself while its object stays.
  if (editor.object->layer < 0 || std::find(effects.begin(), effects.end(), editor.effect) == effects.end()) {
    return clearTarget();
  }
  editor.text = editor.item->text;
  // The new text may be shorter. With a length of 4, a caret at 7 moves to 4; a selection of 2 to
  // 6 is dropped, while one of 1 to 3 is kept.
  editor.cursor = std::min(editor.cursor, editor.length());
  editor.anchor = std::min(editor.anchor, editor.length());
  if (editor.selectEnd > editor.length()) editor.selectStart = editor.selectEnd = 0;
  resetView();
}

// While hidden, nothing is loaded here: the window is at most asked to appear, and setVisible
// takes the target.
void EffectTextSettingComponent::followFocus(const std::shared_ptr<Edit::Object>& object) {
  if (!hidden()) return updateTarget(object);
  if (ShowWindowFocusTextObject != 0 && object && findTextItem(*object)) windowService.switchClientVisible(this);
}

// The base class goes first, because hidden() is asked for the new state right after.
void EffectTextSettingComponent::setVisible(bool visible) {
  WindowClientRenderTarget::setVisible(visible);
  if (hidden()) return clearTarget();
  const std::shared_ptr<Edit::Scene>& scene = editService->currentScene;
  updateTarget(scene ? scene->focusObject() : nullptr);
}

// The inner block ends the submenu's life before the base class adds its own entries.
void EffectTextSettingComponent::appendWindowMenu(Window::BaseMenu& menu) {
  {
    Window::BaseMenu options(menu, L"オプション");
    const Window::MenuItem item = options.insertItem(L"テキストオブジェクトのフォーカス時にウィンドウを表示", [this] {
      ShowWindowFocusTextObject = ShowWindowFocusTextObject != 0 ? 0 : 1;
    });
    if (ShowWindowFocusTextObject != 0) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
  WindowClientRenderTarget::appendWindowMenu(menu);
}

// Turns window coordinates into those of the scroll bar. With the window's left at 100, the bar's
// left at 380 and x at 290, the bar gets 10.
void EffectTextSettingComponent::onWheel(int32_t x, int32_t y, int32_t delta) {
  scrollBar.onWheel(x + rect().left - scrollBar.visibleRect.left, y + rect().top - scrollBar.visibleRect.top, delta);
}

void EffectTextSettingComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  fillArea(brushes[Window::StyleBrushList::Background]);
  Window::WindowControl::paintChildren(controls);
}

// The controls get their new rectangles first, since the text is then laid out again inside the
// editor.
void EffectTextSettingComponent::resize() {
  Window::WindowControl::layoutChildren(controls);
  resetView();
}

// The replacement may destroy this object, so the next line reaches the window through get() and
// touches no member.
void EffectTextSettingComponent::recreateClient() {
  System::Singleton<EffectTextSettingComponent>::recreateInstance();
  get().setVisible(true);
}

}  // namespace Component
