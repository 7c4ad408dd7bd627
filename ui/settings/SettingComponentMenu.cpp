// The settings panel's background menu and its window menu of options.
#include "ui/settings/SettingComponent.h"

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "platform/window/Menu.h"
#include "project/Object.h"
#include "ui/control/SliderInputControl.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/SliderSettingDialog.h"
#include "ui/window/PopupMenu.h"

namespace Component {

namespace {

// Sub-menus are looked up by position, and a negative position means that sub is not an entry of
// parent, in which case nothing is greyed.
void greySubMenu(Window::BaseMenu& parent, const Window::BaseMenu& sub) {
  const int32_t position = parent.getSubMenuPosition(sub);
  if (position >= 0) Platform::enableMenuItemByPosition(parent.menu(), position, false);
}

}  // namespace

void SettingComponent::onContextMenu(int32_t, int32_t) {
  if (!targetObject) return;
  Window::PopupMenu menu;
  {
    Window::BaseMenu add(menu, L"フィルタ効果を追加");
    Menu::buildFilterEffectMenu(add, targetObject, Menu::filterKindCode(*targetObject),
                                static_cast<uint8_t>(objectMediaCode()), nullptr);
    // Whether any effect fits the object is known only after the build, so the empty check has to
    // follow it. An empty sub-menu stays visible but cannot be opened.
    if (Platform::getMenuItemCount(add.menu()) == 0) greySubMenu(menu, add);
  }
  const Window::MenuItem paste = menu.insertItem(L"貼り付け", [this] { pasteClipboard(nullptr); });
  if (effectClipboard.empty()) Platform::enableMenuItem(paste.menu, static_cast<uint32_t>(paste.id), false);
  menu.insertSeparator();
  menu.insertItem(L"全ての項目を折りたたみ/展開", [this] { toggleCollapseAll(); });
  menu.insertSeparator();
  appendWindowMenu(menu);
  menu.show();
}

// SettingHeaderGaugeControl::showMenu calls this too, so an option added here appears in the
// gauge's menu as well as in the panel's.
void SettingComponent::appendWindowMenu(Window::BaseMenu& menu) {
  {
    Window::BaseMenu options(menu, L"オプション");
    fillWindowOptions(options);
  }
  WindowClient::appendWindowMenu(menu);
}

void SettingComponent::fillWindowOptions(Window::BaseMenu& options) {
  {
    Window::BaseMenu sections(options, L"区間表示");
    // The number is the stored mode, not the row's position: the second row stores 2 and the third
    // stores 1. Reordering the rows is harmless, but renumbering them breaks the tests for mode 2
    // in the gauge.
    for (const auto& [text, mode] : {std::pair{L"区間表示しない", 0}, {L"区間表示する", 2}, {L"2点間のみ表示", 1}}) {
      Window::MenuItem item = sections.insertItem(text, [this, mode = mode] {
        SectionViewMode = mode;
        applyOptionChange();
        // No single object changed, so null is sent. The timeline's listener ignores the argument
        // and refreshes everything.
        eventService->objectListeners.fire(nullptr);
      });
      if (SectionViewMode == mode) Platform::setMenuItemRadio(item.menu, static_cast<uint32_t>(item.id));
    }
  }
  options.insertSeparator();
  options.insertItem(L"スライダーの移動量の設定", [this] {
    if (showSliderDialog()) applyOptionChange();
  });
  options.insertSeparator();
  ::Control::SliderSettings& s = ::Control::SliderSettings::shared();
  // checkedWhenZero marks fields that store the opposite of their menu text, such as a "hidden"
  // flag behind a "show" entry.
  struct Toggle {
    const wchar_t* text;
    int32_t* value;
    bool checkedWhenZero;
  };
  for (const Toggle& t : {Toggle{L"スライダーをクリックした位置に移動", &s.sliderDirectMove, false},
                          {L"スライダーのつまみを表示", &s.sliderThumb, false},
                          {L"スライダーの増減ボタンを表示", &s.sliderButtonHidden, true},
                          {L"スライダーの値の位置を表示", &s.sliderCursorHidden, true},
                          {L"スライド時にマウスを移動しない", &s.slideMouseHidden, false},
                          {L"再生位置をフレーム番号で表示", &DisplayPositionByFrame, false},
                          {L"サブグループ項目を表示", &VisibleSubGroupLabel, false}}) {
    // The pointer is copied into the callback because t refers to a list that is gone once the
    // loop ends, while the callback runs later.
    Window::MenuItem item = options.insertItem(t.text, [this, value = t.value] {
      *value = *value ? 0 : 1;
      applyOptionChange();
    });
    // For sliderButtonHidden at 0 this reads false != true, so the entry "show the buttons" is
    // checked; at 1 it is not.
    if ((*t.value != 0) != t.checkedWhenZero) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
}

// The section index is refreshed before the rebuild is requested, so the rebuild starts from the
// section under the cursor.
void SettingComponent::applyOptionChange() {
  updateSectionIndex(sceneCursorFrame());
  requestRebuild();
}

Effect::EffectPresetManager& SettingComponent::presetManager() {
  // Built on first use and kept, so later calls return the same manager.
  if (!presetManager_) presetManager_.emplace(Effect::EffectService::get(), presetPopup_);
  return *presetManager_;
}

bool SettingComponent::showSliderDialog() {
  Dialog::SliderSettingDialog dialog;
  return dialog.show(::Control::SliderSettings::shared());
}

}  // namespace Component
