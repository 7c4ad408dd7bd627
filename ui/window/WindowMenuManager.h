#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/window/Menu.h"
#include "platform/window/WindowTypes.h"
#include "ui/window/PopupMenu.h"

namespace Window {

class WindowMenuManager;

// Conditions by command id in insertion order; the first one stored for an id stays.
template <typename F>
class FirstWinsMap {
 public:
  bool insert(int32_t id, F function) {
    if (!ids_.insert(id).second) return false;
    entries_.emplace_back(id, std::move(function));
    return true;
  }
  void clear() {
    ids_.clear();
    entries_.clear();
  }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::unordered_set<int32_t> ids_;
  std::vector<std::pair<int32_t, F>> entries_;
};

// A top menu of the main menu bar, or a sub-menu below one: it knows the built-in label of its
// top menu, so that every item does. UI thread only.
class WindowMenu : public BaseMenu {
 public:
  // Entries of a menu produced when the bar opens (recent files, windows, plug-ins). The list
  // fills its whole menu, emptied on each update, so a list has a sub-menu of its own.
  class ItemList {
   public:
    using TextProvider = std::function<std::vector<std::wstring>()>;

    ItemList(Platform::MenuHandle menu, int32_t firstId, int32_t count, TextProvider provider)
        : menu_(menu), firstId_(firstId), count_(count), provider_(std::move(provider)) {}

    // Fills the menu anew from the provider: numbered "&1 text", ... or, grouped, texts with an
    // inner backslash in sub-menus named by the part before it. Nothing when frozen.
    void updateItemList(bool numbered);
    // Builds the list once unnumbered, freezes it, and registers every entry with the shortcut
    // manager under the label of menu, ":" and the entry text, without a key.
    void registerShortcuts(const WindowMenu& menu);

    Platform::MenuHandle menu() const { return menu_; }
    int32_t firstId() const { return firstId_; }
    bool frozen = false;
    bool grouped = false;
    // An empty list shows one greyed "(なし)" entry, so that its sub-menu never opens blank.
    bool noneWhenEmpty = false;

   private:
    Platform::MenuHandle menu_;
    int32_t firstId_;
    int32_t count_;
    TextProvider provider_;
    std::vector<std::wstring> texts_;  // of the last update
  };

  // A top menu at index in the bar.
  WindowMenu(WindowMenuManager& manager, const wchar_t* label, int32_t index);
  // A sub-menu of parent, with parent's label.
  WindowMenu(const WindowMenu& parent, const wchar_t* text);

  MenuItem insertItem(const wchar_t* text, std::function<void()> function);
  WindowMenu insertSubMenu(const wchar_t* text) const { return WindowMenu(*this, text); }
  // Reserves count ids, the k-th running command(k), for a list that fills this menu.
  ItemList& insertItemList(int32_t count, ItemList::TextProvider textProvider, std::function<void(int32_t)> command);
  // The top menu's title in the bar, in the current language.
  void updateItemText();
  // Removes every item of the menu.
  void DeleteMenuItem();

  // The key text of an item: its text up to the first tab, then a tab and keyText when not empty.
  static void setItemText(Platform::MenuHandle menu, int32_t id, const std::wstring& keyText);
  // The label of an item: label, then the item's text from its first tab on (its key text).
  static void setItemLabel(Platform::MenuHandle menu, int32_t id, const std::wstring& label);

  const wchar_t* label() const { return label_; }
  int32_t index() const { return index_; }
  WindowMenuManager& manager() const { return *manager_; }

 private:
  WindowMenuManager* manager_;
  const wchar_t* label_;
  int32_t index_;
};

// The main window's menu bar: the commands of all its items (ids from 40000), the five top menus
// that the main menus fill, the conditions that gray, check or relabel items and the item lists,
// all evaluated whenever any menu of the bar opens. One instance, held by the window service.
// UI thread only.
class WindowMenuManager : public PopupMenu {
 public:
  static constexpr int32_t kTopMenuCount = 5;
  // The built-in labels of the top menus, in bar order.
  static constexpr std::array<const wchar_t*, kTopMenuCount> kTopMenuLabels = {L"ファイル", L"編集", L"表示", L"設定",
                                                                               L"その他"};

  WindowMenuManager();
  ~WindowMenuManager() override;

  // The manager of the main menu bar while it exists.
  static WindowMenuManager* instance() { return instance_; }

  // Shows the bar on the window, which owns it from then on.
  void setWindowMenu(Platform::WindowHandle window);
  Platform::MenuHandle menuBar() const { return menu_; }
  WindowMenu& topMenu(int32_t index) { return *topMenus_[static_cast<size_t>(index)]; }

  // A drop-down of the bar opens: every condition of the bar is applied, then the lists refill.
  void onInitMenuPopup();
  // Every item of the five top menus goes.
  void clearMenus();
  // After a language change: empties the bar, its shortcuts, conditions and lists, retitles the
  // top menus and has build fill them again. Command ids go on from the old ones.
  void rebuildMenus(const std::function<void()>& build);

  // The built-in text an item of the bar was inserted with (empty when none).
  const std::wstring& builtInText(int32_t id) const;
  void noteBuiltInText(int32_t id, const wchar_t* text) { builtInTexts_[id] = text; }

  FirstWinsMap<std::function<bool()>> enableMap;
  FirstWinsMap<std::function<bool()>> checkMap;
  FirstWinsMap<std::function<std::wstring()>> labelMap;
  std::vector<std::unique_ptr<WindowMenu::ItemList>> itemLists;

 private:
  static inline WindowMenuManager* instance_ = nullptr;

  std::array<std::unique_ptr<WindowMenu>, kTopMenuCount> topMenus_;
  std::unordered_map<int32_t, std::wstring> builtInTexts_;
  Platform::WindowHandle window_ = nullptr;
};

}  // namespace Window
