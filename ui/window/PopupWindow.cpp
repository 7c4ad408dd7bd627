/*
 * Creates, paints and destroys a native popup window on behalf of a derived class. The window
 * finds its object through its user data: classProc reads the pointer and hands messages to
 * windowProc, which handles size and paint and passes the rest to the virtual onMessage. The
 * window class is shared through a count, which construction raises and destruction lowers.
 */
#include "ui/window/PopupWindow.h"

#include <cerrno>

#include "foundation/Exception.h"
#include "graphics/ResourceFontFace.h"
#include "graphics/ResourceText.h"
#include "platform/window/Window.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace Msg = Platform::Message;

namespace {

// The popups alive: the class is registered with the first and goes with the last.
int32_t g_popups = 0;

}  // namespace

PopupWindow::PopupWindow(uint32_t style, const char* place) {
  const Resource::GdiFontList fonts;
  font_ = Resource::TextFormat::create(fonts.normal.faceName, static_cast<float>(fonts.normal.height));
  WindowService* service = WindowService::instance();
  owner_ = service ? service->mainWindow() : nullptr;
  // EEXIST means the class is already registered, as it is for a second popup, and is no failure.
  if (!Platform::registerWindowClass(kClassName, &PopupWindow::classProc, nullptr, 0) && errno != EEXIST) {
    throw System::makeLastErrorException("RegisterClassExW", place);
  }
  ++g_popups;
  window_ = Platform::createWindow(kClassName, L"", style, 0, 0, 1, 1, owner_);
  if (!window_) {
    // The error is captured before the class is unregistered, since that call could replace the
    // last error.
    const System::Error failure = System::makeLastErrorException("CreateWindowExW", place);
    if (--g_popups == 0) Platform::unregisterWindowClass(kClassName);
    throw failure;
  }
  // Messages sent during creation arrive before this and get the default handling, so width_ and
  // height_ stay 0 until a later size message.
  Platform::setUserData(window_, this);
  createRenderTarget(*Platform::windowSurface(window_));
}

PopupWindow::~PopupWindow() {
  // The system destroys owned windows with their owner, so this one may already be gone.
  if (Platform::isWindow(window_)) {
    // Detached first: messages sent during destruction would otherwise call virtual methods on an
    // object whose derived part no longer exists.
    Platform::setUserData(window_, nullptr);
    Platform::destroyWindow(window_);
  }
  if (--g_popups == 0) Platform::unregisterWindowClass(kClassName);
}

intptr_t PopupWindow::classProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  auto* popup = static_cast<PopupWindow*>(Platform::getUserData(window));
  return popup ? popup->windowProc(message, wParam, lParam) : Platform::defWindowProc(window, message, wParam, lParam);
}

intptr_t PopupWindow::windowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case Msg::Size: {
      // The low word is the width and the high word the height: 0x0016006F gives 111 by 22.
      const auto w = static_cast<int32_t>(Platform::loWord(static_cast<uintptr_t>(lParam)));
      const auto h = static_cast<int32_t>(Platform::hiWord(static_cast<uintptr_t>(lParam)));
      if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        resize(w, h);
        Platform::invalidateWindow(window_);
      }
      return 0;
    }
    case Msg::Paint:
      if (width_ > 0 && height_ > 0) {
        DrawScope scope(*this, 0, 0, width_, height_, true);
        paint();
      }
      // Done for an empty window too, because an area left invalid keeps producing paint messages.
      Platform::validateWindow(window_);
      return 0;
    default: return onMessage(message, wParam, lParam);
  }
}

intptr_t PopupWindow::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return Platform::defWindowProc(window_, message, wParam, lParam);
}

}  // namespace Window
