// The procedures of the program's windows.

#include "foundation/Application.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "ui/window/DropTarget.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace Msg = Platform::Message;

namespace {

// What a file output's input block keeps from every window.
bool isBlockedInput(uint32_t message) {
  // Both ends of each range count. Size, Paint and WindowPosChanged are not among them, so windows
  // still lay out and redraw while input is blocked.
  return message == Msg::Close || (message >= Msg::KeyDown && message <= Msg::SysDeadChar) || message == Msg::Command ||
         (message >= Msg::MouseMove && message <= Msg::MouseHWheel) ||
         (message >= DropTarget::DragOver && message <= DropTarget::DragLeave);
}

}  // namespace

// Passes a message through a chain of filters, each of which can end it: the input block, the open
// popup list, the mouse service, and last the window's own procedure.
intptr_t WindowService::commonWindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam) {
  auto* hook = static_cast<WindowProcHook*>(Platform::getUserData(window));
  // Messages sent while the window is still being created can arrive before its user data is set.
  if (!hook) return defaultWindowProc(window, message, wParam, lParam);
  if (!System::Application::inputEnabled()) {
    const System::Application::InputHook& inputHook = System::Application::inputHook();
    // The hook sees every message during the block, ahead of the fixed list, and keeps those for
    // which it returns true.
    if (inputHook && inputHook(window, message, wParam, lParam)) return 0;
    if (isBlockedInput(message)) return 0;
  }
  if (WindowService* service = instance(); service && service->popupList.isOpen && service->popupList.isOpen()) {
    // While the popup list is open a click elsewhere closes it and no control sees the right button.
    if (message == Msg::LButtonDown) {
      // The click is used up by closing the list: it goes to the system's default handling, not to
      // the control under it.
      if (service->popupList.close) service->popupList.close();
      return Platform::defWindowProc(window, message, wParam, lParam);
    }
    if (message == Msg::RButtonDown || message == Msg::ContextMenu) {
      return Platform::defWindowProc(window, message, wParam, lParam);
    }
  }
  if (WindowMouseService* mouse = WindowMouseService::instance();
      mouse && mouse->dispatchMessage(window, message, wParam, lParam)) {
    return 0;
  }
  return hook->windowProc(window, message, wParam, lParam);
}

intptr_t WindowService::defaultWindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam) {
  WindowService* service = instance();
  switch (message) {
    case Msg::Create: DropTarget::Register(window); return 0;
    case Msg::Destroy:
      DropTarget::Revoke(window);
      // While the service exists, destroying a floating window leaves the message loop running;
      // without it, any window counts as the main one.
      if (!service || window == service->mainWindow_) Platform::postQuitMessage();
      return 0;
    case Msg::GetMinMaxInfo: {
      auto* info = reinterpret_cast<Platform::MinMaxInfo*>(lParam);
      // One limit serves for both width and height.
      const int32_t least = !service || window == service->mainWindow_ ? 256 : 128;
      info->minTrackSize = {least, least};
      return Platform::defWindowProc(window, message, wParam, lParam);
    }
    default: return Platform::defWindowProc(window, message, wParam, lParam);
  }
}

intptr_t WindowService::procManagerWindow(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam) {
  switch (message) {
    case Msg::Size:
      // The low word is the width and the high word the height: 0x02D00500 gives 1280 by 720.
      resizeLayout(static_cast<int32_t>(Platform::loWord(static_cast<uintptr_t>(lParam))),
                   static_cast<int32_t>(Platform::hiWord(static_cast<uintptr_t>(lParam))));
      return 0;
    case Msg::Paint: paint(); return 0;
    case Msg::Close: {
      // A modified project is offered for saving first; cancelling keeps the window.
      const auto& confirm = System::Application::hooks().confirmSaveChanges;
      if (confirm && !confirm()) return 0;
      // Default handling of Close destroys the window, which brings Destroy and with it the quit
      // message.
      return defaultWindowProc(window, message, wParam, lParam);
    }
    case Msg::WindowPosChanged: {
      const auto* pos = reinterpret_cast<const Platform::WindowPos*>(lParam);
      // Minimizing changes nothing here and maximizing sets only zoom, so x, y, w and h keep the
      // last normal bounds: a 1280 by 720 window closed while maximized is stored as 1280 by 720
      // with zoom 1.
      if (!Platform::isMinimized(window)) {
        if (Platform::isMaximized(window)) {
          zoom = 1;
        } else {
          zoom = 0;
          // With this flag set the position in the structure is not meaningful; the same goes for
          // the size below.
          if (!(pos->flags & Platform::WindowPos::NoMove)) {
            x = pos->x;
            y = pos->y;
          }
          if (!(pos->flags & Platform::WindowPos::NoSize)) {
            w = pos->width;
            h = pos->height;
          }
        }
      }
      // The system's default handling of this message is what sends Size, so without this call the
      // layout would not follow the window.
      return defaultWindowProc(window, message, wParam, lParam);
    }
    case Msg::Command:
      // The whole id: ids go on growing with every rebuild of the menus.
      if (lParam == 0) runCommand(static_cast<int32_t>(static_cast<uint32_t>(wParam)));
      return 0;
    case Msg::InitMenuPopup: onInitMenuPopup(); return 0;
    case Msg::User: events_.processEventCommandMessage(static_cast<int32_t>(wParam), lParam); return 0;
    default: return defaultWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace Window
