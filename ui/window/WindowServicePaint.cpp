// Layout and painting of the main window.

#include "foundation/StyleValues.h"
#include "platform/window/Window.h"
#include "ui/window/WindowService.h"

namespace Window {

// Lays out and draws the main window's content, each pass inside one outer drawing scope. A
// changed size reaches the render target before that scope opens; then the docking area is
// recomputed, the clients are laid out and the frame is drawn after them. A plain repaint skips
// the layout and reuses the stored size.
void WindowService::resizeLayout(int32_t width, int32_t height) {
  if (width != targetWidth_ || height != targetHeight_) {
    targetWidth_ = width;
    targetHeight_ = height;
    resize(width, height);
  }
  mouseArea_ = {0, 0, width, height};
  // One drawing for the whole layout, however many clients and controls draw in it.
  DrawScope scope(*this, 0, 0, width, height, true);
  dockingArea_.width = Setting::Style::WindowSeparatorSize + width - 2;
  dockingArea_.height = Setting::Style::WindowSeparatorSize + height - Setting::Style::FooterHeight;
  relayoutClients();
  paintFrame();
}

void WindowService::paint() {
  DrawScope scope(*this, 0, 0, targetWidth_, targetHeight_, true);
  paintClients();
  paintFrame();
}

void WindowService::paintFrame() {
  paintEmptyArea();
  paintFooter();
  paintSeparators();
  // Marks the window as painted; otherwise the system would go on sending paint messages.
  Platform::validateWindow(mainWindow_);
}

void WindowService::paintEmptyArea() {
  if (!allClientsHidden()) return;
  // The separator size added by the layout cancels out here: a window 1280 wide gives right = 1279
  // whatever that size is.
  const int32_t right = dockingArea_.width - Setting::Style::WindowSeparatorSize + 1;
  const int32_t bottom = dockingArea_.height - Setting::Style::WindowSeparatorSize;
  fillRectangle(1, 0, static_cast<float>(right), static_cast<float>(bottom), brushes[StyleBrushList::Background]);
  drawRectangle(0, -1, right + 1, bottom + 1, brushes[StyleBrushList::WindowBorder], 1.0f);
}

void WindowService::paintFooter() {
  if (footer_) footer_->draw();
}

}  // namespace Window
