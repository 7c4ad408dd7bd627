#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/control/ButtonControl.h"

namespace Control {

// A toggle button: a press inverts `checked` (once setOnChange installed the handler) and tells
// the owner. The content drawn over the background is the kind's own.
class CheckButtonControl : public ButtonControl {
 public:
  using ButtonControl::ButtonControl;
  ~CheckButtonControl() override = default;

  void paint() override;
  // Installs the change handler and, as the click, the toggle that calls it.
  void setOnChange(std::function<void(CheckButtonControl&)> handler);

  bool checked = false;
  bool framed = true;
  BrushSlot normalBrush = Window::StyleBrushList::Grouping;
  std::function<void(CheckButtonControl&)> onChange;
  // When set, the background at rest.
  std::function<BrushSlot()> brushProvider;

 protected:
  // Drawn after the background, in control coordinates: a check mark while checked.
  virtual void paintContent(int32_t w, int32_t h);
};

// A toggle button showing one of two pictures.
class CheckBitmapButtonControl : public CheckButtonControl {
 public:
  using CheckButtonControl::CheckButtonControl;
  ~CheckBitmapButtonControl() override = default;

  Platform::Draw::Bitmap* checkedBitmap = nullptr;
  Platform::Draw::Bitmap* uncheckedBitmap = nullptr;

 protected:
  void paintContent(int32_t w, int32_t h) override;
};

// A toggle button showing a text, bright while checked.
class CheckTextButtonControl : public CheckButtonControl, public ControlFont {
 public:
  using CheckButtonControl::CheckButtonControl;
  ~CheckTextButtonControl() override = default;

  std::wstring text;

 protected:
  void paintContent(int32_t w, int32_t h) override;

 private:
  TextLayoutCache layoutCache_;
};

// A text label that shows a clear mark at its right end while the pointer is over it (when the
// owner can clear); a press on the mark clears.
class TextClearButtonControl : public Window::WindowControlRenderTarget, public ControlFont {
 public:
  template <class Parent>
  TextClearButtonControl(Parent& parent, int32_t x) : WindowControlRenderTarget(parent, x, 0, 0, 0) {}
  ~TextClearButtonControl() override = default;

  void paint() override;
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onMouseMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onHover() override;

  std::wstring text;
  bool clearArmed = false;
  bool clearHover = false;
  std::function<void()> hoverHandler;
  std::function<void(int32_t x, int32_t y)> onClear;
  // Empty: the mark shows whenever onClear is set.
  std::function<bool()> canClear;
  // Empty: no background.
  std::function<BrushSlot()> backgroundProvider;

 private:
  TextLayoutCache layoutCache_;
};

}  // namespace Control
