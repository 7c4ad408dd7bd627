#pragma once

#include <memory>

#include "platform/window/DragDrop.h"
#include "ui/window/WindowMouse.h"

namespace Window {

// The receiver of files dragged onto a window from other programs. It turns the drag into three
// messages that the mouse service handles at once, before the drag goes on, so that the object
// under the pointer decides whether the files can be dropped:
// DragOver (entered or moved; lParam: the DropRequest), Drop (lParam: the DropRequest) and
// DragLeave (left or ended; lParam 0). A drag without files sends nothing.
// One per window, registered when the window is created and revoked when it is destroyed.
// UI thread only.
class DropTarget final : public Platform::DropHandler {
 public:
  static constexpr uint32_t DragOver = Platform::Message::User + 1;
  static constexpr uint32_t Drop = Platform::Message::User + 2;
  static constexpr uint32_t DragLeave = Platform::Message::User + 3;

  explicit DropTarget(Platform::WindowHandle window) : window_(window) {}

  // A failure raises the error of "RegisterDragDrop" or "RevokeDragDrop".
  static void Register(Platform::WindowHandle window);
  static void Revoke(Platform::WindowHandle window);
  // The target registered for the window; null when it has none.
  static const DropTarget* find(Platform::WindowHandle window);

  bool dragEnter(const std::vector<std::wstring>* files, Platform::Point screen) override;
  bool dragOver(Platform::Point screen) override;
  void dragLeave() override;
  void drop(Platform::Point screen) override;

  const DropRequest& request() const { return request_; }

 private:
  bool sendOver(Platform::Point screen);

  Platform::WindowHandle window_;
  DropRequest request_;
};

}  // namespace Window
