#include "platform/window/Menu.h"

#include <cerrno>
#include <memory>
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

bool fail(int error) {
  errno = error;
  return false;
}

// "&File\tCtrl+F" becomes the toolkit's "_File    Ctrl+F": "&" marks the access key, "&&" is "&".
std::string toolkitLabel(const std::wstring& text) {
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
    } else if (c == L'\t') {
      out += L"    ";
    } else {
      out += c;
    }
  }
  return Encoding::wideToUtf8(out);
}

TopLevelWindow* windowOf(Menu* menu) {
  while (menu && menu->parent) menu = menu->parent;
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
  if (TopLevelWindow* w = windowOf(item->owner)) postMessage(w, Message::Command, item->id, 0);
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
  } else if (item.flags & MenuChecked) {
    widget = gtk_check_menu_item_new_with_mnemonic(toolkitLabel(item.text).c_str());
    g_changingCheck = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
    g_changingCheck = false;
  } else {
    widget = gtk_menu_item_new_with_mnemonic(toolkitLabel(item.text).c_str());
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

// An item shows a check mark only once it has been checked: it becomes a check item then.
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

bool append(MenuHandle menu, uint32_t id, const std::wstring& text, uint32_t flags, std::unique_ptr<Menu> sub) {
  auto item = std::make_unique<Menu::Item>(Menu::Item{menu, id, text, flags, nullptr, nullptr});
  if (sub) {
    sub->parent = menu;
    item->sub = std::move(sub);
  }
  item->widget = makeWidget(*item);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu->shell), item->widget);
  menu->items.push_back(std::move(item));
  return true;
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
  if (!menu) return fail(EINVAL);
  return append(menu, id, text, flags, nullptr);
}

bool appendSubMenu(MenuHandle menu, MenuHandle subMenu, const std::wstring& text, uint32_t flags) {
  if (!menu || !subMenu || subMenu->bar || subMenu->parent || subMenu == menu) return fail(EINVAL);
  return append(menu, 0, text, flags & ~MenuSeparator, std::unique_ptr<Menu>(subMenu));
}

bool removeAllMenuItems(MenuHandle menu) {
  if (!menu) return fail(EINVAL);
  for (auto& item : menu->items) {
    if (item->sub) g_signal_handlers_disconnect_by_data(item->sub->shell, item.get());
    gtk_widget_destroy(item->widget);
  }
  menu->items.clear();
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
  if (((item->flags & MenuChecked) != 0) == checked) return true;
  item->flags = checked ? (item->flags | MenuChecked) : (item->flags & ~MenuChecked);
  if (GTK_IS_CHECK_MENU_ITEM(item->widget)) {
    g_changingCheck = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item->widget), checked);
    g_changingCheck = false;
  } else {
    rebuild(*item);
  }
  return true;
}

bool setMenuItemText(MenuHandle menu, uint32_t id, const std::wstring& text) {
  Menu::Item* item = find(menu, id);
  if (!item) return fail(ENOENT);
  item->text = text;
  gtk_menu_item_set_label(GTK_MENU_ITEM(item->widget), toolkitLabel(text).c_str());
  gtk_menu_item_set_use_underline(GTK_MENU_ITEM(item->widget), TRUE);
  return true;
}

int32_t getMenuItemState(MenuHandle menu, uint32_t id) {
  Menu::Item* item = find(menu, id);
  return item ? static_cast<int32_t>(item->flags & (MenuGrayed | MenuChecked)) : -1;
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

void detachMenu(TopLevelWindow& w) {
  if (!w.menu) return;
  Menu* menu = w.menu;
  gtk_container_remove(GTK_CONTAINER(w.box), menu->shell);
  w.menu = nullptr;
  menu->window = nullptr;
  delete menu;
}

}  // namespace Platform
