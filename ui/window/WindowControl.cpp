/*
 * Places, clips and paints the controls of a window. A list supplies the window, target, reference
 * and clip, and each control adds itself to it when built. A layout pass moves the list's local
 * rectangle by the scroll offset, then places the controls in list order; as a nested control is
 * added after its parent, it finds the parent's rectangles already up to date. Painting walks the
 * same order, so children are drawn over their parents.
 */
#include "ui/window/WindowControl.h"

#include <algorithm>

#include "platform/window/Window.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowMouseService.h"

namespace Window {

// Clip and source point at the client's own rectangle, so the list follows its changes without
// being told. The client must outlive the list.
WindowControlList::WindowControlList(WindowClient& client)
    : owner(&client),
      window(client.window),
      target(&client.targetWindow()),
      priority(client.priority),
      clip(&client.rect()),
      source(&client.rect()) {}

WindowControlList::WindowControlList(Platform::WindowHandle window, Media::RenderTargetWindow& target, int32_t priority,
                                     const MouseRect* source, const MouseRect* clip)
    : window(window), target(&target), priority(priority), clip(clip), source(source) {}

WindowControl::WindowControl(WindowControlList& list, int32_t anchorX, int32_t anchorY, int32_t anchorW,
                             int32_t anchorH)
    : WindowMouse(list.window, &visibleRect, list.priority + 1),
      list(&list),
      anchorX(anchorX),
      anchorY(anchorY),
      anchorW(anchorW),
      anchorH(anchorH),
      clip(list.clip),
      reference(&list.local) {
  list.controls.push_back(this);
  // Named with its class because overrides of a derived control cannot run during construction;
  // they first take effect in the next layout pass.
  WindowControl::updateLayout();
}

WindowControl::WindowControl(WindowControl& parent, int32_t anchorX, int32_t anchorY, int32_t anchorW, int32_t anchorH)
    : WindowMouse(parent.window, &visibleRect, parent.priority + 1),
      list(parent.list),
      anchorX(anchorX),
      anchorY(anchorY),
      anchorW(anchorW),
      anchorH(anchorH),
      clip(&parent.visibleRect),
      reference(&parent.controlRect) {
  list->controls.push_back(this);
  WindowControl::updateLayout();
}

// The list must still exist when its controls are destroyed.
WindowControl::~WindowControl() { std::erase(list->controls, this); }

// With a reference from 100 to 300, x -30 gives left 270; x 10 with w -10 gives 110 to 290. The
// max keeps a stretched size from going negative: x -30 with w -40 would end at 260, so right
// stays 270 and the width is 0.
void WindowControl::updateLayout() {
  const MouseRect r = reference ? *reference : MouseRect{};
  const int32_t left = (anchorX < 0 ? r.left + r.width : r.left) + anchorX;
  const int32_t top = (anchorY < 0 ? r.top + r.height : r.top) + anchorY;
  const int32_t right = anchorW > 0 ? left + anchorW : std::max(left, r.left + r.width + anchorW);
  const int32_t bottom = anchorH > 0 ? top + anchorH : std::max(top, r.top + r.height + anchorH);
  setRect(left, top, right, bottom);
}

void WindowControl::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  controlRect = {left, top, right - left, bottom - top};
  const MouseRect p = clip ? *clip : controlRect;
  // Both edges are clamped into the clip: a control from 80 to 130 in a clip from 0 to 100 shows
  // 80 to 100, and one fully outside gets width or height 0. The clip's own size must not be
  // negative, as std::clamp needs ordered bounds.
  const int32_t x0 = std::clamp(left, p.left, p.left + p.width);
  const int32_t y0 = std::clamp(top, p.top, p.top + p.height);
  const int32_t x1 = std::clamp(right, p.left, p.left + p.width);
  const int32_t y1 = std::clamp(bottom, p.top, p.top + p.height);
  visibleRect = {x0, y0, x1 - x0, y1 - y0};
}

void WindowControl::showToolTip(const std::wstring& text) {
  const Platform::Point corner =
      Platform::clientToScreen(window, {controlRect.left + controlRect.width + 2, controlRect.top});
  ToolTips::show(corner, text, 0);
}

void WindowControl::paintChildren(WindowControlList& list) {
  // Unlike the layout walk, this one iterates directly, so paint() must not add or remove
  // controls.
  for (WindowControl* control : list.controls) control->paint();
}

void WindowControl::layoutChildren(WindowControlList& list) {
  const MouseRect s = list.source ? *list.source : MouseRect{};
  // Scrolling shifts the reference but not the clip. With the source at top 50 and scrollY 30,
  // local starts at 20, and a control with y 10 lands at 30, above the clip edge at 50.
  list.local = {s.left - list.scrollX, s.top - list.scrollY, s.width, s.height};
  // A control may remove or add controls while it lays out; the index keeps the walk valid.
  for (size_t i = 0; i < list.controls.size(); ++i) {
    WindowControl* control = list.controls[i];
    control->updateLayout();
    control->resize();
  }
}

WindowControlRenderTarget::WindowControlRenderTarget(WindowControlList& list, int32_t anchorX, int32_t anchorY,
                                                     int32_t anchorW, int32_t anchorH)
    : WindowControl(list, anchorX, anchorY, anchorW, anchorH),
      Media::RenderTarget(*list.target),
      brushes(list.target->brushes),
      bitmaps(list.target->bitmaps) {}

WindowControlRenderTarget::WindowControlRenderTarget(WindowControl& parent, int32_t anchorX, int32_t anchorY,
                                                     int32_t anchorW, int32_t anchorH)
    : WindowControl(parent, anchorX, anchorY, anchorW, anchorH),
      Media::RenderTarget(*parent.list->target),
      brushes(parent.list->target->brushes),
      bitmaps(parent.list->target->bitmaps) {}

void WindowControlRenderTarget::trackMouseLeave() {
  if (!service || service->hoverTarget != this) return;
  // Another item is under the pointer: the old item's hint goes, and a rest raises the new one's.
  ToolTips::hideHoverOf(this);
  // Lets the next rest count as a new one; the request below is needed again because the system
  // reports a hover once per request.
  service->hoverReported = false;
  service->system().trackMouseEvent(window, Platform::TrackHover | Platform::TrackLeave);
}

}  // namespace Window
