#pragma once

#include <functional>

#include "project/EditHooks.h"
#include "ui/window/PopupMenu.h"

namespace Window {

// Lets the edit service append its command entries to a context menu: each entry becomes an item
// of the menu (its label translated), grayed when it is not enabled. UI thread only.
class PopupCommandMenu final : public Edit::CommandMenu {
 public:
  explicit PopupCommandMenu(BaseMenu& menu) : menu_(menu) {}

  void insertItem(const wchar_t* label, std::function<void()> action, bool enabled) override {
    const MenuItem item = menu_.insertItem(label, std::move(action));
    if (!enabled) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
  }

 private:
  BaseMenu& menu_;
};

}  // namespace Window
