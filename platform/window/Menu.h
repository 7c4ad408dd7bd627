#pragma once

#include <cstdint>
#include <string>

#include "platform/window/WindowTypes.h"

// Menu bars and their drop-down menus. Items carry command ids; choosing an item sends Command
// (wParam = the id) to the window whose bar holds it, and a drop-down that opens sends
// InitMenuPopup (wParam = the menu) first. Texts mark their access key with "&" ("&File").
// Lookups by id search the menu and its sub-menus, first match first.
// Threads: UI thread only.
namespace Platform {

class Menu;
using MenuHandle = Menu*;

MenuHandle createMenuBar();
MenuHandle createPopupMenu();
// A menu placed in a bar or another menu goes with it; a free one must be destroyed.
bool destroyMenu(MenuHandle menu);

enum MenuFlags : uint32_t { MenuGrayed = 0x1, MenuChecked = 0x8, MenuSeparator = 0x800 };
bool appendMenuItem(MenuHandle menu, uint32_t id, const std::wstring& text, uint32_t flags);
// The sub-menu belongs to the menu from now on.
bool appendSubMenu(MenuHandle menu, MenuHandle subMenu, const std::wstring& text, uint32_t flags);
bool removeAllMenuItems(MenuHandle menu);
int32_t getMenuItemCount(MenuHandle menu);
// The sub-menu at a position, or null.
MenuHandle getSubMenu(MenuHandle menu, int32_t position);

bool enableMenuItem(MenuHandle menu, uint32_t id, bool enabled);
// By position in the menu itself (the top menus of a bar).
bool enableMenuItemByPosition(MenuHandle menu, int32_t position, bool enabled);
bool checkMenuItem(MenuHandle menu, uint32_t id, bool checked);
bool setMenuItemText(MenuHandle menu, uint32_t id, const std::wstring& text);
// -1 when the id is not in the menu.
int32_t getMenuItemState(MenuHandle menu, uint32_t id);

// Shows the bar above the window's client area (null takes it away).
bool setWindowMenu(WindowHandle window, MenuHandle menuBar);
MenuHandle getWindowMenu(WindowHandle window);

// Chooses an item as the user would (its drop-down opening first); false for a grayed item.
bool activateMenuItem(MenuHandle menu, uint32_t id);

}  // namespace Platform
