#include "ui/window/PopupWindow.h"

#include "foundation/Exception.h"
#include "graphics/ResourceFontFace.h"
#include "graphics/ResourceText.h"
#include "platform/window/Window.h"
#include "ui/window/DropTarget.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace Msg = Platform::Message;

PopupWindow::PopupWindow(uint32_t style, const char* place) {
  const Resource::GdiFontList fonts;
  font_ = Resource::TextFormat::create(fonts.normal.faceName, static_cast<float>(fonts.normal.height));
  WindowService* service = WindowService::instance();
  owner_ = service ? service->mainWindow() : nullptr;
  window_ = Platform::createWindow(WindowService::kClassName, L"", style, 0, 0, 1, 1, owner_);
  if (!window_) throw System::makeLastErrorException("CreateWindowExW", place);
  Platform::setUserData(window_, static_cast<WindowProcHook*>(this));
  createRenderTarget(*Platform::windowSurface(window_));
}

PopupWindow::~PopupWindow() {
  if (Platform::isWindow(window_)) Platform::destroyWindow(window_);
}

intptr_t PopupWindow::windowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case Msg::Size: {
      const auto w = static_cast<int32_t>(Platform::loWord(static_cast<uintptr_t>(lParam)));
      const auto h = static_cast<int32_t>(Platform::hiWord(static_cast<uintptr_t>(lParam)));
      if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        resize(w, h);
        Platform::invalidateWindow(window);
      }
      return 0;
    }
    case Msg::Paint:
      if (width_ > 0 && height_ > 0) {
        DrawScope scope(*this, 0, 0, width_, height_, true);
        paint();
      }
      Platform::validateWindow(window);
      return 0;
    case Msg::Destroy:
      // Not the common end: that would end the loop once the window service has gone.
      DropTarget::Revoke(window);
      return 0;
    default:
      return onMessage(window, message, wParam, lParam);
  }
}

intptr_t PopupWindow::onMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return WindowService::defaultWindowProc(window, message, wParam, lParam);
}

}  // namespace Window
