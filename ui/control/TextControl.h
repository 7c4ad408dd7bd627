#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/ResourceText.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Control {

// A static text. Alignment: 0 left and vertically centred, 1 centred both ways, 2 as 0 cut with an
// ellipsis, 3 top-left with a margin; other values top-left. It takes no input: the pointer falls
// through to what lies below.
class TextControl : public Window::WindowControlRenderTarget, public ControlFont {
 public:
  template <class Parent>
  TextControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h, std::wstring text, int32_t alignment)
      : WindowControlRenderTarget(parent, x, y, w, h), text(std::move(text)), alignment(alignment) {
    removeFromMouse(*this);
  }
  ~TextControl() override = default;

  void paint() override;

  std::wstring text;
  int32_t alignment;
  // The entry of the interface's text formats the text is laid out in.
  size_t textFormat = kControl;
  // A format of the owner's instead of the entry; the owner keeps it alive as long as the control.
  Resource::TextFormat* ownFormat = nullptr;
  BrushSlot textBrush = Window::StyleBrushList::Text;
  BrushSlot backgroundBrush;
  BrushSlot borderBrush;

 private:
  TextLayoutCache layoutCache_;
};

// An invisible node that places a group of controls: its rectangle comes from its anchors, then
// shrinks to the given fractions of itself. It takes no input.
class LayoutControl : public Window::WindowControl {
 public:
  template <class Parent>
  LayoutControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h) : WindowControl(parent, x, y, w, h) {
    removeFromMouse(*this);
  }
  ~LayoutControl() override = default;

  void paint() override {}
  void updateLayout() override;

  float fractionLeft = 0, fractionTop = 0;
  float fractionRight = 1, fractionBottom = 1;
};

// A filled rectangle whose owner draws the content.
class RectControl : public Window::WindowControlRenderTarget {
 public:
  template <class Parent>
  RectControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h)
      : WindowControlRenderTarget(parent, x, y, w, h) {}
  ~RectControl() override = default;

  void paint() override;

  BrushSlot fillBrush;
  // Called inside the control's drawing region, in control coordinates.
  std::function<void(RectControl&)> onPaint;
};

}  // namespace Control
