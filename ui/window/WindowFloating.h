#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "graphics/RenderTargetWindow.h"
#include "platform/window/WindowTypes.h"
#include "ui/window/WindowMouse.h"
#include "ui/window/WindowProcHook.h"

namespace Window {

class WindowClient;

// The top-level window of one detached client, owned by the main window (kept above it, no task
// bar entry, no minimise box), with its own back buffer, brushes and bitmaps. The client fills
// its whole client area. Its position, size and maximized state are the client's settings "x",
// "y", "w", "h" and "zoom", kept current as the window moves. Closing it only hides the client.
// A client of the bare kind has no frame from the desktop: a band along the border resizes it.
// UI thread only.
class WindowFloating : public Media::RenderTargetWindow, public WindowProcHook {
 public:
  static constexpr int32_t kFirstSystemCommand = 50000;
  static constexpr uintptr_t kSysMaximize = 0xF030, kSysRestore = 0xF120, kSysClose = 0xF060;
  static constexpr int32_t kResizeBand = 4;

  explicit WindowFloating(WindowClient& client);
  ~WindowFloating();
  WindowFloating(const WindowFloating&) = delete;
  WindowFloating& operator=(const WindowFloating&) = delete;

  // The item's id is 50000 plus the number of items already added; its command runs when the
  // item is chosen from the window's menu.
  void insertSystemMenuItem(const wchar_t* text, std::function<void()> command, int32_t position);
  // The window's own system menu at a screen point: the added items, then maximise or restore
  // and close; the choice reaches the window as a system command.
  void showSystemMenu(Platform::Point screen);

  intptr_t windowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  Platform::WindowHandle window() const { return window_; }
  // The client area's size as last given to the target.
  int32_t width = 0, height = 0;

  struct SystemMenuItem {
    int32_t id;
    std::wstring text;  // empty: a separator
  };
  const std::vector<SystemMenuItem>& systemMenu() const { return systemMenu_; }

 private:
  // One side of the resize band of a bare window.
  class ResizeEdge : public WindowMouse {
   public:
    ResizeEdge(WindowFloating& owner, int32_t side);
    void place(int32_t width, int32_t height);
    void onMouseMove(int32_t x, int32_t y) override;
    void onLeftDown(int32_t x, int32_t y) override;

   private:
    WindowFloating& owner_;
    int32_t side_;
    MouseRect rect_;
  };

  void createWindow();
  void placeResizeEdges();

  WindowClient& client_;
  Platform::WindowHandle window_ = nullptr;
  std::unordered_map<int32_t, std::function<void()>> commands_;
  std::vector<SystemMenuItem> systemMenu_;
  std::array<std::unique_ptr<ResizeEdge>, 4> edges_;
};

}  // namespace Window
