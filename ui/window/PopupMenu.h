#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window/Menu.h"
#include "platform/window/WindowTypes.h"

namespace Window {

class PopupMenu;
class WindowMenuManager;

// Where the last popup menu opened (screen), and whether one is tracked or its command runs.
// Dialogs opened from a popup command open at the point; hover highlights stay while it is set.
inline bool popupMenuOpen = false;
inline Platform::Point popupMenuPoint;
// The popup menu being tracked, null when none is.
inline Platform::MenuHandle popupMenuTracked = nullptr;

// One item of a menu: the menu that holds it and its command id. An item of the main menu bar
// also knows its top menu's built-in label and its manager, which keep its conditions and shortcut.
struct MenuItem {
  Platform::MenuHandle menu = nullptr;
  int32_t id = 0;
  const wchar_t* label = nullptr;
  WindowMenuManager* manager = nullptr;

  // A checked item shows a bullet instead of a check mark.
  MenuItem& setRadioCheck();

  // Main menu bar items only. A second condition for the same id is ignored.
  MenuItem& setEnableCondition(std::function<bool()> condition);
  MenuItem& setCheckCondition(std::function<bool()> condition);
  // Registers the item with the shortcut manager under its name, with defaultCode as its key.
  MenuItem& setShortcut(int32_t defaultCode);
  // The top menu's label, ":" and the item's text as shown (both in the current language).
  std::wstring getShortcutName() const;
};

// One item of a menu built from a table: its text, whether it can be chosen now, its command and
// whether it shows checked. An entry without text is a separator.
struct MenuEntry {
  const wchar_t* text = nullptr;
  bool enabled = true;
  std::function<void()> command;
  bool checked = false;
};

// A menu or sub-menu whose items run functions. The functions live in the root popup menu; a
// sub-menu object may go right after use, since its parent owns the toolkit's menu.
// UI thread only.
class BaseMenu {
 public:
  // A sub-menu appended to parent under text (translated through the "Menu" table).
  BaseMenu(const BaseMenu& parent, const wchar_t* text);
  virtual ~BaseMenu() = default;
  BaseMenu(const BaseMenu&) = delete;
  BaseMenu& operator=(const BaseMenu&) = delete;

  // Appends a string item (text translated) whose choice runs function.
  MenuItem insertItem(const wchar_t* text, std::function<void()> function);
  void insertSeparator();
  // Appends the entries in order: the unavailable ones grayed, the checked ones with their mark.
  void insertEntries(const std::vector<MenuEntry>& entries);
  // The position of the item that carries subMenu in this menu, -1 when none does.
  int32_t getSubMenuPosition(const BaseMenu& subMenu) const;

  Platform::MenuHandle menu() const { return menu_; }
  PopupMenu& root() const { return *root_; }

 protected:
  BaseMenu(PopupMenu* root, Platform::MenuHandle menu) : root_(root), menu_(menu) {}

  PopupMenu* root_;
  Platform::MenuHandle menu_;
};

// A context menu: built in the handler that opens it, shown once at the pointer, destroyed when
// the handler returns. It owns the commands of itself and all its sub-menus, with ids from 40000
// that are never reused within one root. The functions may capture what they act on by pointer:
// it must outlive show().
class PopupMenu : public BaseMenu {
 public:
  static constexpr int32_t kFirstCommandId = 40000;

  PopupMenu();
  ~PopupMenu() override;

  // Stores the function under the next id and returns the id.
  int32_t addCommand(std::function<void()> function);
  // Runs the command of an id; one without a command does nothing.
  void runCommand(int32_t id);

  // Shows the menu at the pointer until it closes; afterTracking (may be empty) runs then, chosen
  // or not; the chosen command runs after it.
  void show(const std::function<void()>& afterTracking = {});

  std::unordered_map<int32_t, std::function<void()>> commands;

 protected:
  // The root of a menu bar.
  explicit PopupMenu(Platform::MenuHandle bar);
};

// The text translated through the "Menu" table while a language file is active.
const wchar_t* translateMenuText(const wchar_t* text);

}  // namespace Window
