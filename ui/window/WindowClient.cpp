/*
 * Keeps the rectangle, settings and menu of a window component in step with its place in the
 * program. Building a client reads its layout from the settings, repairs it if needed, picks the
 * main window or a floating one and registers the client under its title. Afterwards the layout
 * fields say what is wanted, and updateWindowRect turns them into the rectangle that mouse,
 * controls and painting share. The window itself is fixed for the life of an instance, so docking
 * and detaching change the layout and then post a rebuild.
 */
#include "ui/window/WindowClient.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowFloating.h"
#include "ui/window/WindowGroupTab.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace {

// Runs in the member initializers, so without a service the constructor throws before settings are
// read or the client is registered.
WindowService& requireWindowService() {
  WindowService* service = WindowService::instance();
  if (!service) throw System::makeException("Window::WindowClient::WindowClient", "window service not created.");
  return *service;
}

bool sameRect(const MouseRect& a, const MouseRect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// Fractions that a drag puts on pixel boundaries must read back bit-equal.
constexpr const char* kFractionFormat = "%.9g";

// The first layout key whose value lies outside what the docking layout can show, or none.
const char* outOfRangeLayoutKey(const ClientLayout& l) {
  // The fractions are checked before the whole numbers, and the first wrong key is the one
  // returned for the log.
  const std::pair<const char*, float> fractions[] = {
      {"left", l.left}, {"top", l.top}, {"right", l.right}, {"bottom", l.bottom}};
  for (const auto& [key, value] : fractions) {
    // Written as a negated range so that NaN is caught too: both comparisons are false for it,
    // which makes the condition true. The form value < 0 || value > 1 would let it pass.
    if (!(value >= 0 && value <= 1)) return key;
  }
  struct Bound {
    const char* key;
    int32_t value, lowest, highest;
  };
  // x and y have no bounds here, because screen coordinates are negative on a monitor left of or
  // above the primary one.
  const Bound bounds[] = {
      {"area", l.area, 0, 4},         {"hide", l.hide, 0, 1},   {"group", l.group, 0, DockingLayout::kJoinedGroup},
      {"floating", l.floating, 0, 1}, {"w", l.w, 0, INT32_MAX}, {"h", l.h, 0, INT32_MAX},
      {"zoom", l.zoom, 0, 1}};
  for (const Bound& b : bounds) {
    if (b.value < b.lowest || b.value > b.highest) return b.key;
  }
  return nullptr;
}

}  // namespace

WindowClient::WindowClient(const wchar_t* title, const char* section, const DefaultLayout& defaults, WindowKind kind)
    : WindowMouse(nullptr, &rect_, kPriority),
      windowService(requireWindowService()),
      kind(kind),
      title_(title),
      config_(section),
      leftParameter_(config_, "left", &layout.left, defaults.left, kFractionFormat),
      topParameter_(config_, "top", &layout.top, defaults.top, kFractionFormat),
      rightParameter_(config_, "right", &layout.right, defaults.right, kFractionFormat),
      bottomParameter_(config_, "bottom", &layout.bottom, defaults.bottom, kFractionFormat),
      areaParameter_(config_, "area", &layout.area, defaults.area),
      hideParameter_(config_, "hide", &layout.hide, defaults.visible ? 0 : 1),
      groupParameter_(config_, "group", &layout.group, 0),
      floatingParameter_(config_, "floating", &layout.floating, 0),
      xParameter_(config_, "x", &layout.x, 0),
      yParameter_(config_, "y", &layout.y, 0),
      wParameter_(config_, "w", &layout.w, 0),
      hParameter_(config_, "h", &layout.h, 0),
      zoomParameter_(config_, "zoom", &layout.zoom, 0) {
  // A right click that no control claims offers the window menu.
  wantsContextMenu = true;
  System::IniFile& user = Setting::SettingService::get().userSettings();
  // The binding fills the layout fields from the user settings, so the range check has to come
  // after it.
  binding_ = std::make_unique<System::Config::Binding>(config_, user);
  if (const char* wrong = outOfRangeLayoutKey(layout)) {
    // One wrong value (an unknown area, a fraction outside the docking area) can make the client
    // cover every other one: the whole layout of this window starts again from its default.
    const System::IniFile::KeyTable* keys = user.sections().find(section);
    // The log shows the text as it stands in the settings, not the parsed number.
    const System::IniFile::VALUE* value = keys ? keys->find(wrong) : nullptr;
    System::Log::warn("Window::WindowClient::WindowClient",
                      "window layout out of range, default layout used. [%s] %s=%s", section, wrong,
                      value ? value->text.c_str() : "");
    for (System::Config::Parameter* p : std::initializer_list<System::Config::Parameter*>{
             &leftParameter_, &topParameter_, &rightParameter_, &bottomParameter_, &areaParameter_, &hideParameter_,
             &groupParameter_, &floatingParameter_, &xParameter_, &yParameter_, &wParameter_, &hParameter_,
             &zoomParameter_}) {
      p->reset();
    }
  }
  // A docked-only client ignores a stored floating=1, so it can never be built into a window of
  // its own.
  if (kind == WindowKind::Docked) layout.floating = 0;
  // The floating window must exist before the next line, which takes the window handle from it.
  if (layout.floating != 0) floating_ = std::make_unique<WindowFloating>(*this);
  window = floating_ ? floating_->window() : windowService.mainWindow();
  windowService.addClient(this, title_);
  if (!floating_) windowService.dockedClients.push_back(this);
}

// The client leaves the registry first, so a menu command or a posted rebuild can no longer find
// it while it is being taken apart. The binding goes next, while the layout fields it writes to
// the settings are still alive, and before the tab strip and the floating window.
WindowClient::~WindowClient() {
  windowService.removeClient(this);
  binding_.reset();
  groupTab_.reset();
  floating_.reset();
}

// Asks floating_ and not layout.floating: after setFloating the layout already names the new
// state, while the client still lives in its old window until the rebuild.
Media::RenderTargetWindow& WindowClient::targetWindow() {
  if (floating_) return *floating_;
  return windowService;
}

std::wstring WindowClient::getTitle() const { return translateMenuText(title_); }

// Places this client alone; the rectangles of its neighbours are not computed again here.
void WindowClient::setVisible(bool visible) {
  layout.hide = visible ? 0 : 1;
  updateWindowRect(false);
}

// Works out the next rectangle for one of three states: hidden, floating or docked. A change, or
// force, leads to resize and, for a visible client, to a repaint. The group tab strip exists just
// in the docked and grouped state, and is dropped on entering the others.
void WindowClient::updateWindowRect(bool force) {
  MouseRect next;
  int32_t stripHeight = 0;
  if (layout.hide != 0) {
    // The empty rectangle also empties the visible part of controls that clip to this client.
    next = {DockingLayout::kHiddenPosition, DockingLayout::kHiddenPosition, 0, 0};
    groupTab_.reset();
  } else if (floating_) {
    groupTab_.reset();
    next = {0, 0, floating_->width, floating_->height};
  } else {
    next = windowService.dockedRect(layout);
    if (layout.group != 0) {
      // The strip takes at most half the height, so the client never ends up with a negative one:
      // of 11 pixels the strip gets 5 at most and the client keeps 6 or more.
      stripHeight = std::min(Setting::Style::GroupTabHeight, next.height / 2);
      next.top += stripHeight;
      next.height -= stripHeight;
      if (!groupTab_) groupTab_ = std::make_unique<WindowGroupTab::Holder>(*this);
    } else {
      groupTab_.reset();
    }
  }
  const bool changed = !sameRect(next, rect_);
  // Assigned in place, because the mouse base and the control lists hold the address of rect_. The
  // comparison above needs the old values and so comes before.
  rect_ = next;
  if (groupTab_) groupTab_->place(stripHeight);
  if (layout.hide != 0) {
    // The controls still have to follow into the empty rectangle, but there is nothing to paint.
    if (changed || force) resize();
    return;
  }
  if (changed || force) {
    resize();
    paintWithTabs();
  }
}

void WindowClient::paintWithTabs() {
  if (layout.hide != 0) return;
  paint();
  if (groupTab_) groupTab_->paint();
}

void WindowClient::onContextMenu(int32_t, int32_t) {
  PopupMenu menu;
  appendWindowMenu(menu);
  menu.show();
}

namespace {

// A command that finds its client again when it runs: a rebuild may have replaced this one.
std::function<void()> clientCommand(WindowService& service, const wchar_t* title,
                                    std::function<void(WindowClient&)> action) {
  // The key is a copy of the title, and a client that is gone when the command runs makes it do
  // nothing. The service is held by reference and must outlive the menu.
  return [&service, key = std::wstring(title), action = std::move(action)] {
    const WindowService::WindowClientReference* reference = service.findClient(key);
    if (reference && reference->client) action(*reference->client);
  };
}

}  // namespace

// A floating client is offered the way back and closing; the area, move, detach and group items
// make sense in the docking layout alone.
void WindowClient::appendWindowMenu(BaseMenu& menu) {
  BaseMenu sub(menu, L"ウィンドウ配置");
  if (isFloating()) {
    sub.insertItem(L"ウィンドウを統合",
                   clientCommand(windowService, title_, [](WindowClient& c) { c.setFloating(false); }));
  } else {
    appendAreaItems(sub);
    sub.insertSeparator();
    appendMoveMenu(sub);
    appendDetachAndGroupItems(sub);
  }
  sub.insertSeparator();
  sub.insertItem(L"ウィンドウを閉じる", clientCommand(windowService, title_, [](WindowClient& c) {
                   c.windowService.switchClientVisible(&c);
                 }));
}

void WindowClient::appendAreaItems(BaseMenu& menu) {
  // The position in this table is the value stored in layout.area: 0 left, 1 right, 2 top, 3
  // bottom, 4 centre. Reordering the texts would send clients to the wrong area.
  static constexpr const wchar_t* kAreas[] = {L"左側エリア", L"右側エリア", L"上側エリア", L"下側エリア",
                                              L"中央エリア"};
  for (int32_t area = 0; area < 5; ++area) {
    const MenuItem item = menu.insertItem(
        kAreas[area], clientCommand(windowService, title_, [area](WindowClient& c) { c.setArea(area); }));
    if (layout.area == area) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
}

void WindowClient::appendMoveMenu(BaseMenu& menu) {
  if (layout.hide != 0 || isFloating()) return;
  BaseMenu move(menu, L"ウィンドウの移動");
  const std::vector<ClientLayout*> order = windowService.visibleInArea(layout.area);
  // Found by address: the service hands out pointers to the clients' own layout members, so
  // &layout identifies this client.
  const auto at = std::find(order.begin(), order.end(), &layout);
  if (at == order.end()) return;
  const bool single = order.size() < 2;
  const bool first = at == order.begin(), last = at + 1 == order.end();
  // Moves that would change nothing stay in the menu but are disabled. For the first of three
  // clients, the two upward items are disabled and the two downward ones work.
  const auto add = [&](const wchar_t* text, bool enabled, void (DockingLayout::*step)(ClientLayout&)) {
    const MenuItem item = move.insertItem(
        text, clientCommand(windowService, title_, [step](WindowClient& c) { c.windowService.moveClient(c, step); }));
    if (!enabled) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
  };
  add(L"先頭に移動", !single && !first, &DockingLayout::moveFirst);
  add(L"上に移動", !single && !first, &DockingLayout::moveUp);
  add(L"下に移動", !single && !last, &DockingLayout::moveDown);
  add(L"最後に移動", !single && !last, &DockingLayout::moveLast);
}

void WindowClient::appendDetachAndGroupItems(BaseMenu& menu) {
  if (kind != WindowKind::Docked) {
    menu.insertItem(L"ウィンドウを分離",
                    clientCommand(windowService, title_, [](WindowClient& c) { c.setFloating(true); }));
  }
  const MenuItem group =
      menu.insertItem(L"ウィンドウのグループ化", clientCommand(windowService, title_, [](WindowClient& c) {
                        // The toggle reads the group when the command runs, not when the menu is
                        // built.
                        c.windowService.setClientGroup(c, c.layout.group == 0);
                      }));
  if (layout.group != 0) Platform::checkMenuItem(group.menu, static_cast<uint32_t>(group.id), true);
}

void WindowClient::setArea(int32_t area) { windowService.setClientArea(*this, area); }

void WindowClient::setFloating(bool floating) {
  // Compares with the wanted state, so asking twice before the rebuild posts just one.
  if ((layout.floating != 0) == floating) return;
  // A grouped client leaves its group and the layout is updated before rect_ is read below for the
  // floating position.
  if (!floating_ && layout.group != 0) {
    windowService.leaveGroup(*this);
    windowService.updateLayout();
  }
  if (floating) {
    // The floating window opens where the docked client was. With the main window's client area at
    // screen (100, 50), a client at (300, 200) of 400 by 300 stores x 400, y 250, w 400, h 300.
    const Platform::Point screen = Platform::clientToScreen(windowService.mainWindow(), {rect_.left, rect_.top});
    layout.x = screen.x;
    layout.y = screen.y;
    layout.w = rect_.width;
    layout.h = rect_.height;
  } else {
    windowService.joinArea(*this);
  }
  // From here until the rebuild the flag and the real window differ. The new instance learns the
  // flag and position from the settings that the old one writes when destroyed.
  layout.floating = floating ? 1 : 0;
  // The rebuild runs after the handler that asked for it has returned, and the layout after it.
  const std::wstring key = title_;
  WindowService& service = windowService;
  service.postRebuild([&service, key] {
    const WindowService::WindowClientReference* reference = service.findClient(key);
    if (reference && reference->client) reference->client->recreateClient();
  });
}

// The client base is built first, so targetWindow() already knows whether there is a floating
// window. The target and both references are bound once, which is why a change of window needs a
// new instance.
WindowClientRenderTarget::WindowClientRenderTarget(const wchar_t* title, const char* section,
                                                   const DefaultLayout& defaults, WindowKind kind)
    : WindowClient(title, section, defaults, kind),
      Media::RenderTarget(targetWindow()),
      brushes(targetWindow().brushes),
      bitmaps(targetWindow().bitmaps) {}

}  // namespace Window
