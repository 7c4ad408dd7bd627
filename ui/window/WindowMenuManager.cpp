#include "ui/window/WindowMenuManager.h"

#include <cwchar>

#include "foundation/Exception.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"

namespace Window {

namespace {

Platform::MenuHandle createMenuBar() {
  Platform::MenuHandle bar = Platform::createMenuBar();
  if (!bar) throw System::makeLastErrorException("CreateMenu", "Window::WindowMenuManager::WindowMenuManager");
  return bar;
}

void appendItem(Platform::MenuHandle menu, int32_t id, const std::wstring& text) {
  if (!Platform::appendMenuItem(menu, static_cast<uint32_t>(id), text, 0)) {
    throw System::makeLastErrorException("AppendMenu", "Window::WindowMenu::ItemList::updateItemList");
  }
}

void deleteAllItems(Platform::MenuHandle menu) {
  while (Platform::getMenuItemCount(menu) > 0) {
    if (!Platform::deleteMenuItem(menu, 0)) {
      throw System::makeLastErrorException("DeleteMenu", "Window::WindowMenu::DeleteMenuItem");
    }
  }
}

// The position of the first backslash that is neither the first nor the last character.
size_t groupSeparator(const std::wstring& text) {
  const size_t pos = text.size() > 2 ? text.find(L'\\', 1) : std::wstring::npos;
  return pos != std::wstring::npos && pos + 1 < text.size() ? pos : std::wstring::npos;
}

}  // namespace

// ---- WindowMenu ----

WindowMenu::WindowMenu(WindowMenuManager& manager, const wchar_t* label, int32_t index)
    : BaseMenu(manager, label), manager_(&manager), label_(label), index_(index) {}

WindowMenu::WindowMenu(const WindowMenu& parent, const wchar_t* text)
    : BaseMenu(parent, text), manager_(parent.manager_), label_(parent.label_), index_(-1) {}

MenuItem WindowMenu::insertItem(const wchar_t* text, std::function<void()> function) {
  MenuItem item = BaseMenu::insertItem(text, std::move(function));
  item.label = label_;
  item.manager = manager_;
  manager_->noteBuiltInText(item.id, text);
  return item;
}

WindowMenu::ItemList& WindowMenu::insertItemList(int32_t count, ItemList::TextProvider textProvider,
                                                 std::function<void(int32_t)> command) {
  const int32_t firstId = PopupMenu::kFirstCommandId + static_cast<int32_t>(root_->commands.size());
  for (int32_t k = 0; k < count; ++k) {
    root_->addCommand([command, k] {
      if (command) command(k);
    });
  }
  manager_->itemLists.push_back(std::make_unique<ItemList>(menu_, firstId, count, std::move(textProvider)));
  return *manager_->itemLists.back();
}

void WindowMenu::updateItemText() {
  if (index_ >= 0) Platform::setMenuItemTextByPosition(manager_->menuBar(), index_, translateMenuText(label_));
}

void WindowMenu::DeleteMenuItem() { deleteAllItems(menu_); }

void WindowMenu::setItemText(Platform::MenuHandle menu, int32_t id, const std::wstring& keyText) {
  std::wstring text;
  if (!Platform::getMenuItemText(menu, static_cast<uint32_t>(id), text)) return;
  text.resize(std::min(text.find(L'\t'), text.size()));
  if (!keyText.empty()) text.append(L"\t").append(keyText);
  Platform::setMenuItemText(menu, static_cast<uint32_t>(id), text);
}

void WindowMenu::setItemLabel(Platform::MenuHandle menu, int32_t id, const std::wstring& label) {
  std::wstring text;
  if (!Platform::getMenuItemText(menu, static_cast<uint32_t>(id), text)) return;
  const size_t tab = text.find(L'\t');
  Platform::setMenuItemText(menu, static_cast<uint32_t>(id),
                            tab == std::wstring::npos ? label : label + text.substr(tab));
}

// ---- ItemList ----

void WindowMenu::ItemList::updateItemList(bool numbered) {
  if (frozen) return;
  deleteAllItems(menu_);
  const std::vector<std::wstring> texts = provider_();
  std::vector<std::pair<std::wstring, Platform::MenuHandle>> groups;
  for (size_t k = 0; k < texts.size(); ++k) {
    // Entries beyond the reserved ids get none: the ids after them belong to other items.
    const int32_t id = static_cast<int32_t>(k) < count_ ? firstId_ + static_cast<int32_t>(k) : 0;
    const std::wstring& text = texts[k];
    if (numbered) {
      wchar_t buffer[520];
      std::swprintf(buffer, std::size(buffer), L"&%d %ls", static_cast<int>(k + 1), text.c_str());
      appendItem(menu_, id, buffer);
      continue;
    }
    const size_t separator = grouped ? groupSeparator(text) : std::wstring::npos;
    if (separator == std::wstring::npos) {
      appendItem(menu_, id, text);
      continue;
    }
    const std::wstring name = text.substr(0, separator);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
    if (group == groups.end()) {
      Platform::MenuHandle sub = Platform::createPopupMenu();
      if (!sub) throw System::makeLastErrorException("CreatePopupMenu", "Window::WindowMenu::ItemList::updateItemList");
      // The sub-menus come first, in the order their names first appear.
      if (!Platform::insertSubMenu(menu_, static_cast<int32_t>(groups.size()), sub, name, 0)) {
        Platform::destroyMenu(sub);
        throw System::makeLastErrorException("InsertMenu", "Window::WindowMenu::ItemList::updateItemList");
      }
      group = groups.emplace(groups.end(), name, sub);
    }
    appendItem(group->second, id, text.substr(separator + 1));
  }
  if (texts.empty() && noneWhenEmpty &&
      !Platform::appendMenuItem(menu_, 0, translateMenuText(L"(なし)"), Platform::MenuGrayed)) {
    throw System::makeLastErrorException("AppendMenu", "Window::WindowMenu::ItemList::updateItemList");
  }
  texts_ = texts;
}

void WindowMenu::ItemList::registerShortcuts(const WindowMenu& menu) {
  updateItemList(false);
  frozen = true;
  ShortcutManager* shortcuts = ShortcutManager::instance();
  if (!shortcuts) return;
  const std::wstring name = std::wstring(menu.label()) + L":";
  const std::wstring shownName = std::wstring(translateMenuText(menu.label())) + L":";
  for (size_t k = 0; k < texts_.size() && static_cast<int32_t>(k) < count_; ++k) {
    shortcuts->registerShortcut(name + texts_[k], shownName + texts_[k], 0, {}, menu_,
                                firstId_ + static_cast<int32_t>(k));
  }
}

// ---- WindowMenuManager ----

WindowMenuManager::WindowMenuManager() : PopupMenu(createMenuBar()) {
  for (int32_t i = 0; i < kTopMenuCount; ++i) {
    topMenus_[static_cast<size_t>(i)] = std::make_unique<WindowMenu>(*this, kTopMenuLabels[static_cast<size_t>(i)], i);
  }
  instance_ = this;
}

WindowMenuManager::~WindowMenuManager() {
  if (instance_ == this) instance_ = nullptr;
  if (ShortcutManager* shortcuts = ShortcutManager::instance()) {
    shortcuts->removeShortcuts([](const Shortcut& s) { return s.menu != nullptr; });
  }
  // A bar shown on a window went with the window.
  if (window_ && !Platform::isWindow(window_)) menu_ = nullptr;
}

void WindowMenuManager::setWindowMenu(Platform::WindowHandle window) {
  if (!Platform::setWindowMenu(window, menu_)) {
    throw System::makeLastErrorException("SetMenu", "Window::WindowMenuManager::setWindowMenu");
  }
  window_ = window;
}

void WindowMenuManager::onInitMenuPopup() {
  for (const auto& [id, condition] : enableMap) Platform::enableMenuItem(menu_, static_cast<uint32_t>(id), condition());
  for (const auto& [id, condition] : checkMap) Platform::checkMenuItem(menu_, static_cast<uint32_t>(id), condition());
  for (const auto& [id, provider] : labelMap) WindowMenu::setItemLabel(menu_, id, provider());
  for (const auto& list : itemLists) list->updateItemList(true);
}

void WindowMenuManager::clearMenus() {
  // The lists' menus and the menu shortcuts' items go with the top menus' items.
  itemLists.clear();
  if (ShortcutManager* shortcuts = ShortcutManager::instance()) {
    shortcuts->removeShortcuts([](const Shortcut& s) { return s.menu != nullptr; });
  }
  for (auto& top : topMenus_) top->DeleteMenuItem();
}

void WindowMenuManager::rebuildMenus(const std::function<void()>& build) {
  clearMenus();
  enableMap.clear();
  checkMap.clear();
  labelMap.clear();
  builtInTexts_.clear();
  for (auto& top : topMenus_) top->updateItemText();
  if (build) build();
}

const std::wstring& WindowMenuManager::builtInText(int32_t id) const {
  static const std::wstring none;
  auto it = builtInTexts_.find(id);
  return it == builtInTexts_.end() ? none : it->second;
}

// ---- the main menu bar's side of MenuItem ----

MenuItem& MenuItem::setEnableCondition(std::function<bool()> condition) {
  if (manager) manager->enableMap.insert(id, std::move(condition));
  return *this;
}

MenuItem& MenuItem::setCheckCondition(std::function<bool()> condition) {
  if (manager) manager->checkMap.insert(id, std::move(condition));
  return *this;
}

MenuItem& MenuItem::setShortcut(int32_t defaultCode) {
  ShortcutManager* shortcuts = ShortcutManager::instance();
  if (!shortcuts || !manager || !label) return *this;
  // Bindings are kept under the built-in name, so that a language change loses none.
  shortcuts->registerShortcut(std::wstring(label) + L":" + manager->builtInText(id), getShortcutName(), defaultCode, {},
                              menu, id);
  return *this;
}

std::wstring MenuItem::getShortcutName() const {
  std::wstring text;
  Platform::getMenuItemText(menu, static_cast<uint32_t>(id), text);
  text.resize(std::min(text.find(L'\t'), text.size()));
  return std::wstring(label ? translateMenuText(label) : L"") + L":" + text;
}

}  // namespace Window
