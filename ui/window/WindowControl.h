#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/RenderTarget.h"
#include "graphics/RenderTargetWindow.h"
#include "ui/window/WindowMouse.h"

namespace Window {

class WindowClient;
class WindowControl;

// What holds controls: their window and its render target (given by the list's owner, a window
// client or a dialog), the rectangle they follow and the one that clips them, a scroll offset and
// the mouse priority below theirs. The controls are laid out and painted in their order here.
// UI thread only.
class WindowControlList {
 public:
  // A list in a window client: the client's window and target, the client rectangle as source and
  // clip, the client's priority.
  explicit WindowControlList(WindowClient& client);
  // A list in any window of the program (a dialog's).
  WindowControlList(Platform::WindowHandle window, Media::RenderTargetWindow& target, int32_t priority,
                    const MouseRect* source, const MouseRect* clip);
  WindowControlList(const WindowControlList&) = delete;
  WindowControlList& operator=(const WindowControlList&) = delete;

  WindowClient* owner = nullptr;
  Platform::WindowHandle window = nullptr;
  Media::RenderTargetWindow* target = nullptr;
  int32_t scrollX = 0, scrollY = 0;
  int32_t priority = 0;
  const MouseRect* clip = nullptr;
  const MouseRect* source = nullptr;
  MouseRect local;
  std::vector<WindowControl*> controls;
};

// A rectangle inside a window client that takes the mouse: placed by anchors relative to its
// reference rectangle (its list's local rectangle, or its parent control's rectangle), clipped to
// its list's clip rectangle (or its parent's visible rectangle). Anchors: a negative x or y counts
// from the reference's right or bottom edge, a width or height of 0 or less stretches to the
// reference's far edge minus its size.
// UI thread only.
class WindowControl : public WindowMouse {
 public:
  WindowControl(WindowControlList& list, int32_t anchorX, int32_t anchorY, int32_t anchorW, int32_t anchorH);
  // A control inside another: appended to the parent's list after it, one priority above it.
  WindowControl(WindowControl& parent, int32_t anchorX, int32_t anchorY, int32_t anchorW, int32_t anchorH);
  ~WindowControl() override;

  virtual void paint() = 0;
  // Called after the control rectangle was computed again.
  virtual void resize() {}
  // Places the control from its anchors; overrides end with setRect.
  virtual void updateLayout();

  // Stores the control rectangle and its part inside the clip rectangle; no resize, no paint.
  void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Moves the list's local rectangle to the source minus the scroll offset, then lays out and
  // resizes each control of the list in order.
  static void layoutChildren(WindowControlList& list);
  // Paints each control of the list in order (nested controls after their parents).
  static void paintChildren(WindowControlList& list);

  // The hint two pixels right of the control's top-right corner, until it is replaced or hidden.
  void showToolTip(const std::wstring& text);

  WindowControlList* list;
  MouseRect visibleRect;
  MouseRect controlRect;
  int32_t anchorX, anchorY, anchorW, anchorH;
  const MouseRect* clip;
  const MouseRect* reference;
};

// A control that draws on its window's target with the window's style brushes and bitmaps.
class WindowControlRenderTarget : public WindowControl, public Media::RenderTarget {
 public:
  WindowControlRenderTarget(WindowControlList& list, int32_t anchorX, int32_t anchorY, int32_t anchorW,
                            int32_t anchorH);
  // Inside any control of the same window (a render-target control or a plain layout node).
  WindowControlRenderTarget(WindowControl& parent, int32_t anchorX, int32_t anchorY, int32_t anchorW, int32_t anchorH);

  // Asks for the hover and leave notices of the window while this control is the hovered one; the
  // hint the control showed for the item under the pointer before goes.
  void trackMouseLeave();

  StyleBrushList& brushes;
  StyleBitmapList& bitmaps;
};

}  // namespace Window
