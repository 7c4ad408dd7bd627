#pragma once

#include <cstdint>
#include <memory>

#include "graphics/RenderTargetWindow.h"
#include "platform/draw/TextFormat.h"
#include "platform/window/WindowTypes.h"

namespace Window {

// A frameless window above the main window (its owner), drawn by the program with its own style
// brushes in the controls' font: the drop-down list and the hint. Popups have a window class of
// their own, so their messages reach only them, never the controls' mouse handling.
// UI thread only; made while the window service exists and destroyed before it.
class PopupWindow : public Media::RenderTargetWindow {
 public:
  static constexpr const char* kClassName = "kinelo2Popup";

  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  Platform::WindowHandle window() const { return window_; }
  // The main window this one was made for.
  Platform::WindowHandle owner() const { return owner_; }
  // The client size as last reported.
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 protected:
  // style: Platform::StylePopup with the layer's other flags; place names the failure
  // ("CreateWindowExW").
  PopupWindow(uint32_t style, const char* place);
  virtual ~PopupWindow();

  // The controls' font (the style's "Control" font).
  Platform::Draw::TextFormat& font() { return *font_; }
  // Paints the whole client area inside a draw scope.
  virtual void paint() = 0;
  // The messages other than size and paint.
  virtual intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

 private:
  static intptr_t classProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  intptr_t windowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

  Platform::WindowHandle window_ = nullptr;
  Platform::WindowHandle owner_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  std::shared_ptr<Platform::Draw::TextFormat> font_;
};

}  // namespace Window
