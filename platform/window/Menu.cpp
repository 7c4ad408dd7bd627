#include "platform/window/Menu.h"

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/system/Encoding.h"
#include "platform/window/MainLoop.h"
#include "platform/window/TopLevelWindow.h"
#include "platform/window/Window.h"

namespace Platform {

class Menu {
 public:
  struct Item {
    Menu* owner;
    uint32_t id;
    std::wstring text;
    uint32_t flags;
    GtkWidget* widget = nullptr;
    std::unique_ptr<Menu> sub;
    GtkWidget* label = nullptr;     // the text before the tab, with its access key
    GtkWidget* keyLabel = nullptr;  // the text after it, right-aligned
  };

  explicit Menu(bool bar) : shell(bar ? gtk_menu_bar_new() : gtk_menu_new()), bar(bar) { g_object_ref_sink(shell); }
  ~Menu() {
    for (auto& item : items) item->sub.reset();
    gtk_widget_destroy(shell);
    g_object_unref(shell);
  }
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  GtkWidget* shell;
  bool bar;
  Menu* parent = nullptr;
  TopLevelWindow* window = nullptr;
  std::vector<std::unique_ptr<Item>> items;
};

namespace {

// Set while the layer itself changes a check mark, which the toolkit reports as an activation.
bool g_changingCheck = false;

// The free menu being tracked and what was chosen in it.
struct Tracking {
  Menu* menu = nullptr;
  uint32_t chosen = 0;
  bool closed = false;
};
Tracking* g_tracking = nullptr;

bool fail(int error) {
  errno = error;
  return false;
}

// "&File" becomes the toolkit's "_File": "&" marks the access key, "&&" is "&".
std::string toolkitLabel(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'&') {
      if (i + 1 < text.size() && text[i + 1] == L'&') {
        out += L'&';
        ++i;
      } else {
        out += L'_';
      }
    } else if (c == L'_') {
      out += L"__";
    } else {
      out += c;
    }
  }
  return Encoding::wideToDisplayUtf8(out);
}

Menu* rootOf(Menu* menu) {
  while (menu && menu->parent) menu = menu->parent;
  return menu;
}

TopLevelWindow* windowOf(Menu* menu) {
  menu = rootOf(menu);
  return menu ? liveWindow(menu->window) : nullptr;
}

void onActivate(GtkMenuItem* widget, gpointer data) {
  auto* item = static_cast<Menu::Item*>(data);
  if (g_changingCheck) return;
  if (GTK_IS_CHECK_MENU_ITEM(widget)) {
    // The program sets the marks itself when the menu opens.
    g_changingCheck = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), (item->flags & MenuChecked) != 0);
    g_changingCheck = false;
  }
  if (g_tracking && rootOf(item->owner) == g_tracking->menu) {
    g_tracking->chosen = item->id;
    return;
  }
  if (TopLevelWindow* w = windowOf(item->owner)) postMessage(w, Message::Command, item->id, 0);
}

// The widest a menu text is shown, in average character widths (about 700 pixels at the usual
// sizes): long paths in the recent lists still show whole.
constexpr int kMaxLabelCharacters = 100;

void applyText(Menu::Item& item) {
  const size_t tab = item.text.find(L'\t');
  const std::wstring_view text(item.text);
  gtk_label_set_text_with_mnemonic(GTK_LABEL(item.label), toolkitLabel(text.substr(0, tab)).c_str());
  const std::wstring key = tab == std::wstring::npos ? std::wstring() : item.text.substr(tab + 1);
  gtk_label_set_text(GTK_LABEL(item.keyLabel), Encoding::wideToDisplayUtf8(key).c_str());
  gtk_widget_set_visible(item.keyLabel, !key.empty());
}

void onSubMenuShow(GtkWidget*, gpointer data) {
  auto* item = static_cast<Menu::Item*>(data);
  TopLevelWindow* w = windowOf(item->owner);
  if (!w) return;
  int32_t position = 0;
  for (const auto& i : item->owner->items) {
    if (i.get() == item) break;
    ++position;
  }
  deliverGuarded(*w, Message::InitMenuPopup, reinterpret_cast<uintptr_t>(item->sub.get()), position);
}

GtkWidget* makeWidget(Menu::Item& item) {
  GtkWidget* widget;
  if (item.flags & MenuSeparator) {
    widget = gtk_separator_menu_item_new();
  } else {
    if (item.flags & MenuChecked) {
      widget = gtk_check_menu_item_new();
      gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget), (item.flags & MenuRadio) != 0);
      g_changingCheck = true;
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
      g_changingCheck = false;
    } else {
      widget = gtk_menu_item_new();
    }
    // The label fills the row, so every key text ends at the menu's right edge.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    item.label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(item.label), 0);
    // A text of any length (a translation, a path) is cut with an ellipsis, so that no menu and no
    // menu bar grows its window past what a screen can show.
    gtk_label_set_ellipsize(GTK_LABEL(item.label), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(item.label), kMaxLabelCharacters);
    item.keyLabel = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(item.keyLabel), 1);
    gtk_widget_set_margin_start(item.keyLabel, 24);
    gtk_box_pack_start(GTK_BOX(box), item.label, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(box), item.keyLabel, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(widget), box);
    gtk_widget_show(box);
    gtk_widget_show(item.label);
    applyText(item);
  }
  gtk_widget_set_sensitive(widget, (item.flags & MenuGrayed) == 0);
  if (item.sub) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), item.sub->shell);
    g_signal_connect(item.sub->shell, "show", G_CALLBACK(onSubMenuShow), &item);
  } else if (!(item.flags & MenuSeparator)) {
    g_signal_connect(widget, "activate", G_CALLBACK(onActivate), &item);
  }
  gtk_widget_show(widget);
  return widget;
}

// An item is a check item only while it is checked: the toolkit draws an empty box or circle for an
// unchecked one, where an item that was never checked shows nothing.
void rebuild(Menu::Item& item) {
  Menu& menu = *item.owner;
  int position = 0;
  for (const auto& i : menu.items) {
    if (i.get() == &item) break;
    ++position;
  }
  if (item.sub) {
    g_signal_handlers_disconnect_by_data(item.sub->shell, &item);
    g_object_ref(item.sub->shell);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item.widget), nullptr);
  }
  gtk_widget_destroy(item.widget);
  item.widget = makeWidget(item);
  if (item.sub) g_object_unref(item.sub->shell);
  gtk_menu_shell_insert(GTK_MENU_SHELL(menu.shell), item.widget, position);
}

Menu::Item* find(Menu* menu, uint32_t id) {
  if (!menu) return nullptr;
  for (auto& item : menu->items) {
    if (!item->sub && !(item->flags & MenuSeparator) && item->id == id) return item.get();
    if (Menu::Item* found = find(item->sub.get(), id)) return found;
  }
  return nullptr;
}

bool insert(MenuHandle menu, int32_t position, uint32_t id, const std::wstring& text, uint32_t flags,
            std::unique_ptr<Menu> sub) {
  auto item = std::make_unique<Menu::Item>(Menu::Item{menu, id, text, flags, nullptr, nullptr});
  if (sub) {
    sub->parent = menu;
    item->sub = std::move(sub);
  }
  item->widget = makeWidget(*item);
  const auto count = static_cast<int32_t>(menu->items.size());
  if (position < 0 || position > count) position = count;
  gtk_menu_shell_insert(GTK_MENU_SHELL(menu->shell), item->widget, position);
  menu->items.insert(menu->items.begin() + position, std::move(item));
  return true;
}

Menu::Item* at(Menu* menu, int32_t position) {
  if (!menu || position < 0 || position >= static_cast<int32_t>(menu->items.size())) return nullptr;
  return menu->items[static_cast<size_t>(position)].get();
}

void setChecked(Menu::Item& item, bool checked) {
  item.flags = checked ? (item.flags | MenuChecked) : (item.flags & ~MenuChecked);
  rebuild(item);
}

void setRadio(Menu::Item& item) {
  item.flags |= MenuRadio;
  if (GTK_IS_CHECK_MENU_ITEM(item.widget)) {
    gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item.widget), TRUE);
  }
}

void unhook(Menu::Item& item) {
  if (item.sub) g_signal_handlers_disconnect_by_data(item.sub->shell, &item);
  gtk_widget_destroy(item.widget);
}

}  // namespace

MenuHandle createMenuBar() { return display() ? new Menu(true) : nullptr; }

MenuHandle createPopupMenu() { return display() ? new Menu(false) : nullptr; }

bool destroyMenu(MenuHandle menu) {
  if (!menu || menu->parent) return fail(EINVAL);
  if (TopLevelWindow* w = liveWindow(menu->window)) {
    if (w->menu == menu) {
      gtk_container_remove(GTK_CONTAINER(w->box), menu->shell);
      w->menu = nullptr;
    }
  }
  delete menu;
  return true;
}

bool appendMenuItem(MenuHandle menu, uint32_t id, const std::wstring& text, uint32_t flags) {
  return insertMenuItem(menu, -1, id, text, flags);
}

bool appendSubMenu(MenuHandle menu, MenuHandle subMenu, const std::wstring& text, uint32_t flags) {
  return insertSubMenu(menu, -1, subMenu, text, flags);
}

bool insertMenuItem(MenuHandle menu, int32_t position, uint32_t id, const std::wstring& text, uint32_t flags) {
  if (!menu) return fail(EINVAL);
  return insert(menu, position, id, text, flags, nullptr);
}

bool insertSubMenu(MenuHandle menu, int32_t position, MenuHandle subMenu, const std::wstring& text, uint32_t flags) {
  if (!menu || !subMenu || subMenu->bar || subMenu->parent || subMenu == menu || rootOf(menu) == subMenu) {
    return fail(EINVAL);
  }
  return insert(menu, position, 0, text, flags & ~MenuSeparator, std::unique_ptr<Menu>(subMenu));
}

bool removeAllMenuItems(MenuHandle menu) {
  if (!menu) return fail(EINVAL);
  for (auto& item : menu->items) unhook(*item);
  menu->items.clear();
  return true;
}

bool deleteMenuItem(MenuHandle menu, int32_t position) {
  Menu::Item* item = at(menu, position);
  if (!item) return fail(ENOENT);
  unhook(*item);
  menu->items.erase(menu->items.begin() + position);
  return true;
}

int32_t getMenuItemCount(MenuHandle menu) { return menu ? static_cast<int32_t>(menu->items.size()) : -1; }

MenuHandle getSubMenu(MenuHandle menu, int32_t position) {
  if (!menu || position < 0 || position >= static_cast<int32_t>(menu->items.size())) return nullptr;
  return menu->items[position]->sub.get();
}

bool enableMenuItem(MenuHandle menu, uint32_t id, bool enabled) {
  Menu::Item* item = find(menu, id);
  if (!item) return fail(ENOENT);
  item->flags = enabled ? (item->flags & ~MenuGrayed) : (item->flags | MenuGrayed);
  gtk_widget_set_sensitive(item->widget, enabled);
  return true;
}

bool enableMenuItemByPosition(MenuHandle menu, int32_t position, bool enabled) {
  if (!menu || position < 0 || position >= static_cast<int32_t>(menu->items.size())) return fail(ENOENT);
  Menu::Item& item = *menu->items[position];
  item.flags = enabled ? (item.flags & ~MenuGrayed) : (item.flags | MenuGrayed);
  gtk_widget_set_sensitive(item.widget, enabled);
  return true;
}

bool checkMenuItem(MenuHandle menu, uint32_t id, bool checked) {
  Menu::Item* item = find(menu, id);
  if (!item) return fail(ENOENT);
  if (((item->flags & MenuChecked) != 0) != checked) setChecked(*item, checked);
  return true;
}

bool checkMenuItemByPosition(MenuHandle menu, int32_t position, bool checked) {
  Menu::Item* item = at(menu, position);
  if (!item || (item->flags & MenuSeparator)) return fail(ENOENT);
  if (((item->flags & MenuChecked) != 0) != checked) setChecked(*item, checked);
  return true;
}

bool setMenuItemRadio(MenuHandle menu, uint32_t id) {
  Menu::Item* item = find(menu, id);
  if (!item) return fail(ENOENT);
  setRadio(*item);
  return true;
}

bool setMenuItemRadioByPosition(MenuHandle menu, int32_t position) {
  Menu::Item* item = at(menu, position);
  if (!item || (item->flags & MenuSeparator)) return fail(ENOENT);
  setRadio(*item);
  return true;
}

namespace {
bool setText(Menu::Item* item, const std::wstring& text) {
  if (!item || (item->flags & MenuSeparator)) return fail(ENOENT);
  item->text = text;
  applyText(*item);
  return true;
}
}  // namespace

bool setMenuItemText(MenuHandle menu, uint32_t id, const std::wstring& text) { return setText(find(menu, id), text); }

bool setMenuItemTextByPosition(MenuHandle menu, int32_t position, const std::wstring& text) {
  return setText(at(menu, position), text);
}

namespace {
bool getText(const Menu::Item* item, std::wstring& text) {
  if (!item) return fail(ENOENT);
  text = item->text;
  return true;
}
}  // namespace

bool getMenuItemText(MenuHandle menu, uint32_t id, std::wstring& text) { return getText(find(menu, id), text); }

bool getMenuItemTextByPosition(MenuHandle menu, int32_t position, std::wstring& text) {
  return getText(at(menu, position), text);
}

namespace {
int32_t stateOf(const Menu::Item* item) {
  return item ? static_cast<int32_t>(item->flags & (MenuGrayed | MenuChecked | MenuRadio)) : -1;
}
}  // namespace

int32_t getMenuItemState(MenuHandle menu, uint32_t id) { return stateOf(find(menu, id)); }

int32_t getMenuItemStateByPosition(MenuHandle menu, int32_t position) { return stateOf(at(menu, position)); }

uint32_t getMenuItemIdByPosition(MenuHandle menu, int32_t position) {
  const Menu::Item* item = at(menu, position);
  return item ? item->id : 0;
}

bool setWindowMenu(WindowHandle handle, MenuHandle menuBar) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w || (menuBar && (!menuBar->bar || (menuBar->window && menuBar->window != w)))) return fail(EINVAL);
  if (w->menu == menuBar) return true;
  if (w->menu) {
    gtk_container_remove(GTK_CONTAINER(w->box), w->menu->shell);
    w->menu->window = nullptr;
  }
  w->menu = menuBar;
  if (menuBar) {
    menuBar->window = w;
    gtk_box_pack_start(GTK_BOX(w->box), menuBar->shell, FALSE, FALSE, 0);
    gtk_widget_show_all(menuBar->shell);
  }
  return true;
}

MenuHandle getWindowMenu(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w ? w->menu : nullptr;
}

bool activateMenuItem(MenuHandle menu, uint32_t id) {
  Menu::Item* item = find(menu, id);
  if (!item) return fail(ENOENT);
  // The drop-downs on the way open first, as they do for the user.
  std::vector<Menu::Item*> path;
  for (Menu* m = item->owner; m && m->parent; m = m->parent) {
    for (auto& i : m->parent->items) {
      if (i->sub.get() == m) path.insert(path.begin(), i.get());
    }
  }
  for (Menu::Item* opening : path) onSubMenuShow(nullptr, opening);
  if (!gtk_widget_is_sensitive(item->widget)) return fail(EPERM);
  gtk_menu_item_activate(GTK_MENU_ITEM(item->widget));
  return true;
}

namespace {

// The shown window of the program under a screen point, else any shown one.
TopLevelWindow* windowAt(Point screen) {
  TopLevelWindow* any = nullptr;
  for (TopLevelWindow* w : liveWindows()) {
    if (w->destroyed || !gtk_widget_get_mapped(w->window)) continue;
    GdkWindow* top = gtk_widget_get_window(w->window);
    int x = 0, y = 0;
    gdk_window_get_origin(top, &x, &y);
    const int width = gdk_window_get_width(top), height = gdk_window_get_height(top);
    if (screen.x >= x && screen.y >= y && screen.x < x + width && screen.y < y + height) return w;
    if (!any) any = w;
  }
  return any;
}

void onTrackedDeactivate(GtkMenuShell*, gpointer data) { static_cast<Tracking*>(data)->closed = true; }

}  // namespace

bool popupMenuTracking() { return g_tracking != nullptr; }

uint32_t trackPopupMenu(MenuHandle menu, Point screen, const std::function<void()>& pump) {
  if (!menu || menu->bar || menu->parent || g_tracking) {
    errno = EINVAL;
    return 0;
  }
  TopLevelWindow* w = windowAt(screen);
  if (!w) {
    errno = ENXIO;
    return 0;
  }
  GdkWindow* anchor = gtk_widget_get_window(w->window);
  int originX = 0, originY = 0;
  gdk_window_get_origin(anchor, &originX, &originY);
  const GdkRectangle rect{screen.x - originX, screen.y - originY, 1, 1};

  // The menu takes the pointer: a window's own grab would keep it from the menu, and ending that
  // grab later would end the menu's too.
  if (getCapture()) releaseCapture();

  Tracking tracking{menu};
  GtkMenu* shell = GTK_MENU(menu->shell);
  // Keyboard and synthetic openings come without a triggering event, so the menu is anchored on
  // the window instead of the pointer.
  const bool attach = gtk_menu_get_attach_widget(shell) == nullptr;
  if (attach) gtk_menu_attach_to_widget(shell, w->window, nullptr);
  const gulong handler = g_signal_connect(shell, "deactivate", G_CALLBACK(onTrackedDeactivate), &tracking);
  g_tracking = &tracking;
  gtk_menu_popup_at_rect(shell, anchor, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  if (!gtk_widget_get_mapped(menu->shell)) tracking.closed = true;
  const auto finish = [&] {
    g_tracking = nullptr;
    g_signal_handler_disconnect(shell, handler);
    if (gtk_widget_get_visible(menu->shell)) gtk_menu_popdown(shell);
    if (attach) gtk_menu_detach(shell);
  };
  try {
    // The item's "activate" comes after "deactivate", from the same event, so a pass that closes
    // the menu has already recorded the choice when it returns.
    while (!tracking.closed && !MainLoop::quitRequested()) {
      if (pump) {
        pump();
      } else {
        MainLoop::iterate(true);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return tracking.closed ? tracking.chosen : 0;
}

namespace {
bool rectOf(const Menu::Item* item, Rect& rect) {
  if (!item) return fail(ENOENT);
  if (!gtk_widget_get_mapped(item->widget)) return fail(EAGAIN);
  GtkWidget* top = gtk_widget_get_toplevel(item->widget);
  GdkWindow* topWindow = gtk_widget_get_window(top);
  int x = 0, y = 0, originX = 0, originY = 0;
  if (!topWindow || !gtk_widget_translate_coordinates(item->widget, top, 0, 0, &x, &y)) return fail(EAGAIN);
  gdk_window_get_origin(topWindow, &originX, &originY);
  GtkAllocation a;
  gtk_widget_get_allocation(item->widget, &a);
  rect = {originX + x, originY + y, originX + x + a.width, originY + y + a.height};
  return true;
}
}  // namespace

bool getMenuItemRect(MenuHandle menu, uint32_t id, Rect& rect) { return rectOf(find(menu, id), rect); }

bool getMenuItemRectByPosition(MenuHandle menu, int32_t position, Rect& rect) {
  return rectOf(at(menu, position), rect);
}

void detachMenu(TopLevelWindow& w) {
  if (!w.menu) return;
  Menu* menu = w.menu;
  gtk_container_remove(GTK_CONTAINER(w.box), menu->shell);
  w.menu = nullptr;
  menu->window = nullptr;
  delete menu;
}

}  // namespace Platform
