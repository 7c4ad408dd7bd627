#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/WindowTypes.h"

// Menu bars and their drop-down menus. Items carry command ids; choosing an item sends Command
// (wParam = the id) to the window whose bar holds it, and a drop-down that opens sends
// InitMenuPopup (wParam = the menu) first. Texts mark their access key with "&" ("&File").
// Lookups by id search the menu and its sub-menus, first match first. A tab in an item text
// starts its key text, shown right-aligned in a column of its own.
// Threads: UI thread only.
namespace Platform {

class Menu;
using MenuHandle = Menu*;

MenuHandle createMenuBar();
MenuHandle createPopupMenu();
// A menu placed in a bar or another menu goes with it; a free one must be destroyed.
bool destroyMenu(MenuHandle menu);

// MenuRadio: a checked item shows a bullet instead of a check mark.
enum MenuFlags : uint32_t { MenuGrayed = 0x1, MenuChecked = 0x8, MenuRadio = 0x200, MenuSeparator = 0x800 };
bool appendMenuItem(MenuHandle menu, uint32_t id, const std::wstring& text, uint32_t flags);
// The sub-menu belongs to the menu from now on.
bool appendSubMenu(MenuHandle menu, MenuHandle subMenu, const std::wstring& text, uint32_t flags);
// The same at a position (-1 or past the end appends).
bool insertMenuItem(MenuHandle menu, int32_t position, uint32_t id, const std::wstring& text, uint32_t flags);
bool insertSubMenu(MenuHandle menu, int32_t position, MenuHandle subMenu, const std::wstring& text, uint32_t flags);
bool removeAllMenuItems(MenuHandle menu);
// Removes the item at a position; its sub-menu goes with it.
bool deleteMenuItem(MenuHandle menu, int32_t position);
int32_t getMenuItemCount(MenuHandle menu);
// The sub-menu at a position, or null.
MenuHandle getSubMenu(MenuHandle menu, int32_t position);

bool enableMenuItem(MenuHandle menu, uint32_t id, bool enabled);
// By position in the menu itself (the top menus of a bar).
bool enableMenuItemByPosition(MenuHandle menu, int32_t position, bool enabled);
bool checkMenuItem(MenuHandle menu, uint32_t id, bool checked);
bool checkMenuItemByPosition(MenuHandle menu, int32_t position, bool checked);
bool setMenuItemRadio(MenuHandle menu, uint32_t id);
bool setMenuItemRadioByPosition(MenuHandle menu, int32_t position);
bool setMenuItemText(MenuHandle menu, uint32_t id, const std::wstring& text);
bool setMenuItemTextByPosition(MenuHandle menu, int32_t position, const std::wstring& text);
// The item's text as it was set ("&Save\tCtrl+S"); false when the id is not in the menu.
bool getMenuItemText(MenuHandle menu, uint32_t id, std::wstring& text);
bool getMenuItemTextByPosition(MenuHandle menu, int32_t position, std::wstring& text);
// Its MenuGrayed, MenuChecked and MenuRadio flags; -1 when the id is not in the menu.
int32_t getMenuItemState(MenuHandle menu, uint32_t id);
int32_t getMenuItemStateByPosition(MenuHandle menu, int32_t position);
// The command id of the item at a position; 0 for a separator, a sub-menu or no item there.
uint32_t getMenuItemIdByPosition(MenuHandle menu, int32_t position);

// Shows the bar above the window's client area (null takes it away).
bool setWindowMenu(WindowHandle window, MenuHandle menuBar);
MenuHandle getWindowMenu(WindowHandle window);

// Chooses an item as the user would (its drop-down opening first); false for a grayed item.
bool activateMenuItem(MenuHandle menu, uint32_t id);

// Shows a free menu with its top left corner at a screen point, over the program's window there
// (else over any shown window of the program), and runs pump (one pass of the caller's loop; by
// default one of the main loop) until it closes. Returns the chosen item's id, 0 when the menu was
// cancelled (Esc, a click outside, a lost grab, a quit request) or cannot be shown. Items send no
// Command while tracked. An exception of pump closes the menu and passes on.
uint32_t trackPopupMenu(MenuHandle menu, Point screen, const std::function<void()>& pump = {});
// The screen rectangle of a shown item (of a bar or of an open menu).
bool getMenuItemRect(MenuHandle menu, uint32_t id, Rect& rect);
bool getMenuItemRectByPosition(MenuHandle menu, int32_t position, Rect& rect);

}  // namespace Platform
