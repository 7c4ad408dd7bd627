/*
 * Builds menus whose items run C++ functions, and tracks a context menu until it closes. Inserting
 * an item stores its function in the root's map and uses the id it gets as the native command id,
 * so a choice in any sub-menu is resolved in one place. Showing the menu blocks while messages are
 * still served, then runs the caller's follow-up and last the chosen command. The global open flag
 * and tracked handle are set through a scope object, once for the tracking and again for the
 * command.
 */
#include "ui/window/PopupMenu.h"

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/TranslateService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace {

// Sets popupMenuOpen (and the menu tracked, when one is) for a scope, also when it is left by an
// exception.
class PopupOpenScope {
 public:
  explicit PopupOpenScope(Platform::MenuHandle tracked = nullptr) {
    popupMenuOpen = true;
    popupMenuTracked = tracked;
  }
  ~PopupOpenScope() {
    popupMenuOpen = false;
    popupMenuTracked = nullptr;
  }
  PopupOpenScope(const PopupOpenScope&) = delete;
  PopupOpenScope& operator=(const PopupOpenScope&) = delete;
};

Platform::MenuHandle createSubMenu(const char* place) {
  Platform::MenuHandle menu = Platform::createPopupMenu();
  if (!menu) throw System::makeLastErrorException("CreatePopupMenu", place);
  return menu;
}

}  // namespace

const wchar_t* translateMenuText(const wchar_t* text) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Menu, text);
}

// ---- BaseMenu ----

BaseMenu::BaseMenu(const BaseMenu& parent, const wchar_t* text)
    : root_(parent.root_), menu_(createSubMenu("Window::BaseMenu::BaseMenu")) {
  // A constructor that throws gets no destructor call, so until the parent has taken the new menu
  // it must be destroyed here.
  if (!Platform::insertSubMenu(parent.menu_, -1, menu_, translateMenuText(text), 0)) {
    Platform::destroyMenu(menu_);
    throw System::makeLastErrorException("InsertMenu", "Window::BaseMenu::BaseMenu");
  }
}

MenuItem BaseMenu::insertItem(const wchar_t* text, std::function<void()> function) {
  // The id is needed first because the native item carries it. In a new root the first three items
  // get 40000, 40001 and 40002, whichever sub-menus they are in.
  const int32_t id = root_->addCommand(std::move(function));
  if (!Platform::insertMenuItem(menu_, -1, static_cast<uint32_t>(id), translateMenuText(text), 0)) {
    throw System::makeLastErrorException("InsertMenu", "Window::BaseMenu::insertItem");
  }
  return MenuItem{menu_, id};
}

void BaseMenu::insertSeparator() {
  if (!Platform::insertMenuItem(menu_, -1, 0, L"", Platform::MenuSeparator)) {
    throw System::makeLastErrorException("InsertMenu", "Window::BaseMenu::insertSeparator");
  }
}

void BaseMenu::insertEntries(const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (!entry.text) {
      insertSeparator();
      continue;
    }
    // The command is copied into the root, so the table may be gone by the time the menu is shown.
    const MenuItem item = insertItem(entry.text, entry.command);
    if (!entry.enabled) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
    if (entry.checked) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
}

int32_t BaseMenu::getSubMenuPosition(const BaseMenu& subMenu) const {
  const int32_t count = Platform::getMenuItemCount(menu_);
  for (int32_t i = 0; i < count; ++i) {
    if (Platform::getSubMenu(menu_, i) == subMenu.menu_) return i;
  }
  return -1;
}

// ---- MenuItem ----

MenuItem& MenuItem::setRadioCheck() {
  Platform::setMenuItemRadio(menu, static_cast<uint32_t>(id));
  return *this;
}

// ---- PopupMenu ----

PopupMenu::PopupMenu() : BaseMenu(this, createSubMenu("Window::PopupMenu::PopupMenu")) {}

// The bar handle is taken over: the destructor destroys it like a menu created here.
PopupMenu::PopupMenu(Platform::MenuHandle bar) : BaseMenu(this, bar) {}

PopupMenu::~PopupMenu() {
  // Its sub-menus go with it. A destructor may not throw: a failure is logged.
  if (menu_ && !Platform::destroyMenu(menu_)) {
    System::Log::error("Window::PopupMenu::~PopupMenu", "DestroyMenu() failed.");
  }
}

int32_t PopupMenu::addCommand(std::function<void()> function) {
  // The next id follows from the size of the map: with three commands stored it is 40003. Erasing
  // an entry would make a later id collide with a live one, and emplace would then drop the new
  // function.
  const auto id = static_cast<int32_t>(kFirstCommandId + commands.size());
  commands.emplace(id, std::move(function));
  return id;
}

void PopupMenu::runCommand(int32_t id) {
  auto it = commands.find(id);
  if (it != commands.end() && it->second) it->second();
}

void PopupMenu::show(const std::function<void()>& afterTracking) {
  // Taken before tracking, because the pointer moves on while the user picks an item.
  popupMenuPoint = Platform::getCursorPos();
  uint32_t chosen = 0;
  {
    PopupOpenScope open(menu_);
    // The loop keeps serving wait handles and hand-offs while the menu is open.
    WindowService* service = WindowService::instance();
    chosen = Platform::trackPopupMenu(menu_, popupMenuPoint, [service] {
      if (service) {
        service->processOneMessage();
      } else {
        Platform::MainLoop::iterate(true);
      }
    });
  }
  // The first scope has ended here, so this callback sees no menu open or tracked.
  if (afterTracking) afterTracking();
  // 0 stands for no choice; it cannot be mistaken for a command, whose ids start at 40000.
  if (chosen != 0) {
    PopupOpenScope open;
    runCommand(static_cast<int32_t>(chosen));
  }
  // A held key may have been released while the menu was open.
  if (WindowMouseService* mouse = WindowMouseService::instance()) mouse->checkKeyHold();
}

}  // namespace Window
