/*
 * Gives control tests a client with one list that their controls are constructed into. resize lays
 * that list out; paint fills the background and then paints the list over it, but returns early
 * while the client is hidden or has no target.
 */
#pragma once

#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace ControlTest {

// A docked or floating test client that fills its rectangle and paints its controls.
class TestClient : public Window::WindowClientRenderTarget {
 public:
  TestClient(const wchar_t* title, const char* section, Window::WindowKind kind)
      : WindowClientRenderTarget(title, section, {0, 0, 1, 1, 4, true}, kind), list(*this) {}
  void paint() override {
    if (hidden() || !getTarget()) return;
    const Window::MouseRect& r = rect();
    DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
    fillArea(brushes[Window::StyleBrushList::Background]);
    Window::WindowControl::paintChildren(list);
  }
  void resize() override { Window::WindowControl::layoutChildren(list); }
  void recreateClient() override {}
  Window::WindowControlList list;
};

}  // namespace ControlTest
