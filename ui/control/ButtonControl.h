#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Timer.h"
#include "graphics/ResourceText.h"
#include "platform/draw/Bitmap.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Control {

// The common part of the buttons: a left press acts at once (the click runs before the release and
// never waits for the drag threshold), enter, leave and the end of the press repaint, and resting
// on the button shows its hint. UI thread only, like every control.
class ButtonControl : public Window::WindowControlRenderTarget {
 public:
  using WindowControlRenderTarget::WindowControlRenderTarget;
  ~ButtonControl() override = default;

  void onLeftDown(int32_t x, int32_t y) override;
  void onMouseEnter() override { paint(); }
  void onMouseLeave() override { paint(); }
  void onPressCancelled() override { paint(); }
  void onHover() override;

  std::function<void(ButtonControl&)> onClick;
  std::wstring toolTipText;

 protected:
  // Marks the press as taken and moved, repaints and calls onClick.
  void press();
};

// A button with a text: 0 centred, 1 left-aligned with a drop-down mark, 2 centred and cut with an
// ellipsis; other values draw at the top-left corner.
class TextButtonControl : public ButtonControl, public ControlFont {
 public:
  template <class Parent>
  TextButtonControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alignment)
      : ButtonControl(parent, x, y, w, h), alignment(alignment) {}
  template <class Parent>
  explicit TextButtonControl(Parent& parent) : TextButtonControl(parent, 0, 0, 0, 0, 0) {}
  ~TextButtonControl() override = default;

  void paint() override;

  std::wstring text;
  int32_t alignment;
  // A format of the owner's instead of the control font; the owner keeps it alive as long as the
  // control.
  Resource::TextFormat* ownFormat = nullptr;

 private:
  TextLayoutCache layoutCache_;
};

// A text button that also takes the mouse wheel.
class TextButtonWheelControl : public TextButtonControl {
 public:
  template <class Parent>
  TextButtonWheelControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alignment)
      : TextButtonControl(parent, x, y, w, h, alignment) {
    wantsWheel = true;
  }
  ~TextButtonWheelControl() override = default;

  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  bool acceptsWheel() override;

  std::function<void(TextButtonWheelControl&, int32_t delta)> wheelHandler;
  // Empty: every wheel is taken.
  std::function<bool(TextButtonWheelControl&)> acceptWheel;
};

// A text button with a clickable picture square at its right end.
class TextIconButtonControl : public ButtonControl, public ControlFont {
 public:
  // The square at the right end; hit before the button under it.
  class IconControl : public Window::WindowMouse {
   public:
    explicit IconControl(TextIconButtonControl& button);
    ~IconControl() override = default;
    void onLeftDown(int32_t x, int32_t y) override;
    void onMouseEnter() override { button_.paint(); }
    void onMouseLeave() override { button_.paint(); }
    void onHover() override;
    Window::MouseRect rect;

   private:
    TextIconButtonControl& button_;
  };

  template <class Parent>
  TextIconButtonControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h)
      : ButtonControl(parent, x, y, w, h), iconArea(*this) {
    TextIconButtonControl::resize();
  }
  ~TextIconButtonControl() override = default;

  void paint() override;
  void resize() override;

  std::wstring text;
  std::wstring iconToolTip;
  Platform::Draw::Bitmap* iconBitmap = nullptr;
  std::function<void(TextIconButtonControl&, int32_t x, int32_t y)> onIconClick;
  bool iconActive = false;
  IconControl iconArea;

 private:
  TextLayoutCache layoutCache_;
};

// A button that shows an icon shape.
class IconButtonControl : public ButtonControl {
 public:
  using ButtonControl::ButtonControl;
  ~IconButtonControl() override = default;

  void paint() override;

  const Media::IconShape* icon = nullptr;
  bool framed = false;
  BrushSlot backgroundBrush;
  BrushSlot iconBrush;
};

// An icon button that clicks again and again while it is held: at the press, after the desktop's
// key repeat delay and then once per repeat interval. Destroying it while held stops the repeat.
class RepeatClickButtonControl : public IconButtonControl {
 public:
  // In a list or inside another control, at the corner with no size until its owner places it.
  template <class Parent>
  RepeatClickButtonControl(Parent& parent, const Media::IconShape* shape) : IconButtonControl(parent, 0, 0, 0, 0) {
    icon = shape;
  }
  ~RepeatClickButtonControl() override;

  void onLeftDown(int32_t x, int32_t y) override;
  void onPressCancelled() override;

  std::function<void(RepeatClickButtonControl&)> onPress;
  std::function<void(RepeatClickButtonControl&)> onRelease;
  System::Timer repeatTimer;

 private:
  void repeat();
};

// A button that shows a picture stretched over it.
class BitmapButtonControl : public ButtonControl {
 public:
  template <class Parent>
  BitmapButtonControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h) : ButtonControl(parent, x, y, w, h) {}
  ~BitmapButtonControl() override = default;

  void paint() override;

  Platform::Draw::Bitmap* bitmap = nullptr;
  bool framed = false;
  BrushSlot backgroundBrush = Window::StyleBrushList::Background;
};

}  // namespace Control
