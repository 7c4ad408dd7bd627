#pragma once

#include "ui/window/WindowMenuManager.h"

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

// The top menus whose items come with their own pieces; empty until then.
class EditMenu final : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void build() override {}
};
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
