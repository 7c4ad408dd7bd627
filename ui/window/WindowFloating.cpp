/*
 * Creates a detached client's window with its drawing target and then serves its messages until
 * the client drops it. A size message goes through windowProc to the back buffer, then to the
 * resize edges and last to the client, while position changes are written into the client's
 * layout. A choice from the menu is posted back to the window as a system command, where
 * windowProc looks among the added commands before the built-in ones. Such a command may destroy
 * this object, so nothing here touches a member after running it.
 */
#include "ui/window/WindowFloating.h"

#include <algorithm>

#include "foundation/Exception.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace Msg = Platform::Message;

WindowFloating::WindowFloating(WindowClient& client) : client_(client) { createWindow(); }

void WindowFloating::createWindow() {
  WindowService& service = client_.windowService;
  window_ =
      Platform::createWindow(WindowService::kClassName, client_.getTitle(), Platform::StyleOwned, client_.layout.x,
                             client_.layout.y, client_.layout.w, client_.layout.h, service.mainWindow());
  // Thrown outside the try block, since there is no window to destroy yet.
  if (!window_) throw System::makeLastErrorException("CreateWindowExW", "Window::WindowFloating::createWindow");
  // The destructor does not run when the constructor throws, so from here on a failure has to
  // destroy the window by hand.
  try {
    WindowService::fitToVirtualScreen(window_);
    insertSystemMenuItem(
        L"ウィンドウを統合", [this] { client_.setFloating(false); }, 0);
    // An entry with empty text, right behind the command just added at position 0. It takes no
    // number from commands_.
    systemMenu_.insert(systemMenu_.begin() + 1, SystemMenuItem{0, {}});
    // Other kinds leave the four edges null, which placeResizeEdges allows for. The edges take the
    // window's handle, so they can be made only after it exists.
    if (client_.kind == WindowKind::DetachableBare) {
      Platform::setWindowDecorated(window_, false);
      for (int32_t side = 0; side < 4; ++side)
        edges_[static_cast<size_t>(side)] = std::make_unique<ResizeEdge>(*this, side);
    }
    // Stored as the hook base, not as this object: with two base classes the addresses can differ,
    // and the pointer has to be read back as the type it was stored as.
    Platform::setUserData(window_, static_cast<WindowProcHook*>(this));
    createRenderTarget(*Platform::windowSurface(window_));
    // The real client area is read after the window was fitted and its frame settled; the edges
    // below are placed from it.
    const Platform::Rect area = Platform::getClientRect(window_);
    width = area.width();
    height = area.height();
    placeResizeEdges();
  } catch (...) {
    // Detached first, so that messages sent during the destruction do not reach a half-built
    // object.
    Platform::setUserData(window_, nullptr);
    Platform::destroyWindow(window_);
    window_ = nullptr;
    throw;
  }
}

WindowFloating::~WindowFloating() {
  // The edges were made with this window's handle, so they go while it still exists.
  for (auto& edge : edges_) edge.reset();
  // The handle may already be dead, in which case there is nothing to activate or destroy.
  if (Platform::isWindow(window_)) {
    Platform::setForegroundWindow(client_.windowService.mainWindow());
    Platform::setUserData(window_, nullptr);
    Platform::destroyWindow(window_);
  }
  commands_.clear();
}

void WindowFloating::insertSystemMenuItem(const wchar_t* text, std::function<void()> command, int32_t position) {
  // Entries are not removed before the destructor, so the count never gives an id twice: the first
  // is 50000, the next 50001.
  const auto id = kFirstSystemCommand + static_cast<int32_t>(commands_.size());
  commands_.emplace(id, std::move(command));
  // A negative position becomes the front and one past the end becomes the end: with two entries,
  // 9 turns into 2.
  const auto at = std::clamp<size_t>(static_cast<size_t>(std::max(position, 0)), 0, systemMenu_.size());
  systemMenu_.insert(systemMenu_.begin() + static_cast<std::ptrdiff_t>(at),
                     SystemMenuItem{id, translateMenuText(text)});
}

void WindowFloating::showSystemMenu(Platform::Point screen) {
  Platform::MenuHandle menu = Platform::createPopupMenu();
  for (const SystemMenuItem& item : systemMenu_) {
    if (item.text.empty()) {
      Platform::appendMenuItem(menu, 0, L"", Platform::MenuSeparator);
    } else {
      Platform::appendMenuItem(menu, static_cast<uint32_t>(item.id), item.text, 0);
    }
  }
  if (!systemMenu_.empty()) Platform::appendMenuItem(menu, 0, L"", Platform::MenuSeparator);
  const bool maximized = Platform::isMaximized(window_);
  Platform::appendMenuItem(menu, static_cast<uint32_t>(maximized ? kSysRestore : kSysMaximize),
                           translateMenuText(maximized ? L"元のサイズに戻す" : L"最大化"), 0);
  Platform::appendMenuItem(menu, static_cast<uint32_t>(kSysClose), translateMenuText(L"閉じる"), 0);
  // The loop keeps serving wait handles and hand-offs while the menu is open.
  WindowService& service = client_.windowService;
  uint32_t chosen = 0;
  try {
    // The callback runs other messages and may throw, so the menu is destroyed on both paths.
    chosen = Platform::trackPopupMenu(menu, screen, [&service] { service.processOneMessage(); });
  } catch (...) {
    Platform::destroyMenu(menu);
    throw;
  }
  Platform::destroyMenu(menu);
  // Posted and not called directly, so that this method has returned before a command that may
  // destroy the window runs. 0 means that nothing was chosen.
  if (chosen != 0) Platform::postMessage(window_, Msg::SysCommand, chosen, 0);
}

void WindowFloating::placeResizeEdges() {
  for (auto& edge : edges_) {
    if (edge) edge->place(width, height);
  }
}

intptr_t WindowFloating::windowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
  switch (message) {
    case Msg::Size: {
      const auto w = static_cast<int32_t>(Platform::loWord(static_cast<uintptr_t>(lParam)));
      const auto h = static_cast<int32_t>(Platform::hiWord(static_cast<uintptr_t>(lParam)));
      // A repeated message with the same size does not resize the drawing target again, but the
      // client below is still updated.
      if (w != width || h != height) {
        width = w;
        height = h;
        resize(w, h);
        placeResizeEdges();
      }
      // A hidden client is passed over here; updateFloatingWindows updates it when its window is
      // shown again.
      if (!client_.hidden()) client_.updateWindowRect(true);
      Platform::validateWindow(window);
      return 0;
    }
    case Msg::Paint:
      // A hidden client draws nothing, yet the window is validated all the same, or the paint
      // message would keep coming back.
      if (!client_.hidden()) {
        DrawScope scope(*this, 0, 0, width, height, true);
        client_.paint();
      }
      Platform::validateWindow(window);
      return 0;
    // The switch is a toggle; it hides here because the window is shown only while its client is
    // not hidden.
    case Msg::Close: client_.windowService.switchClientVisible(&client_); return 0;
    case Msg::WindowPosChanged: {
      const auto* pos = reinterpret_cast<const Platform::WindowPos*>(lParam);
      ClientLayout& layout = client_.layout;
      // When maximised only the zoom is noted, so x, y, w and h keep the normal place to return
      // to. A minimised window changes nothing.
      if (Platform::isMaximized(window)) {
        layout.zoom = 1;
      } else if (!Platform::isMinimized(window)) {
        layout.zoom = 0;
        // With this flag set the message's position means nothing; the size has its own flag
        // below.
        if (!(pos->flags & Platform::WindowPos::NoMove)) {
          layout.x = pos->x;
          layout.y = pos->y;
        }
        if (!(pos->flags & Platform::WindowPos::NoSize)) {
          layout.w = pos->width;
          layout.h = pos->height;
        }
      }
      return Platform::defWindowProc(window, message, wParam, lParam);
    }
    case Msg::SysCommand: {
      // Compared with the whole value, before the mask below: 50000 and 50001 differ only in the
      // low four bits.
      if (auto it = commands_.find(static_cast<int32_t>(wParam)); it != commands_.end()) {
        // The command may rebuild the client, and with it this window: it runs from a copy.
        const std::function<void()> command = it->second;
        command();
        return 0;
      }
      // The low four bits of a system command are for the system's own use: 0xF032 becomes 0xF030
      // and still maximises.
      switch (wParam & 0xFFF0) {
        case kSysMaximize: Platform::showWindow(window, Platform::ShowCommand::Maximize); return 0;
        case kSysRestore: Platform::showWindow(window, Platform::ShowCommand::Restore); return 0;
        case kSysClose: Platform::sendMessage(window, Msg::Close, 0, 0); return 0;
        default: return Platform::defWindowProc(window, message, wParam, lParam);
      }
    }
    default: return WindowService::defaultWindowProc(window, message, wParam, lParam);
  }
}

// ---- the resize band ----

WindowFloating::ResizeEdge::ResizeEdge(WindowFloating& owner, int32_t side)
    // Above the client and every control in it.
    : WindowMouse(owner.window_, &rect_, 1 << 20), owner_(owner), side_(side) {}

// Sides are 0 left, 1 right, 2 top and 3 bottom, the same order as kEdges in onLeftDown. In a
// window of 800 by 600 with a band of 4, the right side is 4 wide from x 796 and the bottom 4 high
// from y 596.
void WindowFloating::ResizeEdge::place(int32_t width, int32_t height) {
  const int32_t b = kResizeBand;
  switch (side_) {
    case 0: rect_ = {0, 0, b, height}; break;
    case 1: rect_ = {width - b, 0, b, height}; break;
    case 2: rect_ = {0, 0, width, b}; break;
    default: rect_ = {0, height - b, width, b}; break;
  }
}

void WindowFloating::ResizeEdge::onMouseMove(int32_t, int32_t) {
  if (service)
    service->requestedCursor = side_ < 2 ? &WindowMouseService::CursorSizeWE : &WindowMouseService::CursorSizeNS;
}

void WindowFloating::ResizeEdge::onLeftDown(int32_t, int32_t) {
  static constexpr Platform::ResizeEdge kEdges[] = {Platform::ResizeEdge::Left, Platform::ResizeEdge::Right,
                                                    Platform::ResizeEdge::Top, Platform::ResizeEdge::Bottom};
  // The desktop takes the pointer from here: the press is not kept.
  Platform::releaseCapture();
  Platform::beginResizeDrag(owner_.window_, kEdges[side_], Platform::getCursorPos());
}

}  // namespace Window
