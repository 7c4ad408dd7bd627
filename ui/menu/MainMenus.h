#pragma once

#include <functional>

#include "ui/window/WindowMenuManager.h"

namespace Edit {
class Object;
}

namespace Menu {

// Fills one top menu of the main menu bar. build appends the items in table order, each with its
// command and its default key registered with the shortcut manager; it runs at start-up and again
// after every language change, on the same object. UI thread only.
class MenuBase {
 public:
  explicit MenuBase(Window::WindowMenu& target) : target(&target) {}
  virtual ~MenuBase() = default;
  MenuBase(const MenuBase&) = delete;
  MenuBase& operator=(const MenuBase&) = delete;

  virtual void build() = 0;

  Window::WindowMenu* target;
};

// "ファイル": the project's life cycle.
class FileMenu final : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void build() override;
};

// "編集": so far the general plug-ins' entries ("プラグイン", when they registered any) and the
// text command.
class EditMenu final : public MenuBase {
 public:
  // The text setting window as the text command reaches it; the window fills it while it exists.
  struct ObjectTextEditor {
    std::function<bool(Edit::Object& object)> findTextItem;  // whether the object has a text to edit
    std::function<bool()> isHidden;
    std::function<void()> show;
    // The edit control's caret shown and blinking, the keyboard focus and the input method moved to
    // it, and a repaint.
    std::function<void()> focusEditControl;
  };

  using MenuBase::MenuBase;
  void build() override;

  static ObjectTextEditor& textEditor();
  // "テキストを編集": the one selected object, else the focus object, becomes the focus object and
  // its text is edited in the text setting window. Two or more selected objects change nothing; an
  // object without a text only loses the selection.
  static void editObjectText();
};

// The top menus whose items come with their own pieces; empty until then.
class DisplayMenu final : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void build() override {}
};
class SettingMenu final : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void build() override {}
};
class EtcMenu final : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void build() override {}
};

// The general plug-ins' "インポート" and "エクスポート" sub-menus (each only when it has entries).
void addCommonPluginImportExport(Window::WindowMenu& menu);

// The five main menus, made and built in bar order right after the window components exist, and
// rebuilt in the same order after a language change. Needs the window service's menu bar.
class MainMenus {
 public:
  MainMenus();
  MainMenus(const MainMenus&) = delete;
  MainMenus& operator=(const MainMenus&) = delete;

  // Builds the five menus again in order.
  void build();
  // After a language change: the bar emptied and retitled, the five builds, the layout, playback
  // stopped and one update scope that refreshes every window.
  void rebuild();

  FileMenu file;
  EditMenu edit;
  DisplayMenu display;
  SettingMenu setting;
  EtcMenu etc;
};

}  // namespace Menu
