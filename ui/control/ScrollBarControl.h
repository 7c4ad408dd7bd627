#pragma once

#include <cstdint>
#include <functional>

#include "ui/control/ButtonControl.h"
#include "ui/control/ControlPaint.h"

namespace Control {

// A scroll bar with two repeating arrow buttons and a draggable thumb over an inclusive range.
// It never moves itself: every user action becomes a clamped request to onScroll, and the owner
// answers with setViewRange.
class ScrollBarControl : public Window::WindowControlRenderTarget {
 public:
  // The thumb: hit before the bar and its arrows.
  class BarMouse : public BarThumb {
   public:
    explicit BarMouse(ScrollBarControl& bar) : BarThumb(bar), bar_(bar) {}
    ~BarMouse() override = default;
    void onLeftDown(int32_t x, int32_t y) override;
    void onDragMove(int32_t x, int32_t y) override;

   private:
    ScrollBarControl& bar_;
  };

  // The orientation follows the anchors: a height of 0 or less is vertical (arrows up and down), a
  // width of 0 or less horizontal (left and right); otherwise the longer side, without icons.
  ScrollBarControl(Window::WindowControlList& parent, int32_t x, int32_t y, int32_t w, int32_t h);
  ScrollBarControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h);
  ~ScrollBarControl() override = default;

  void paint() override;
  void resize() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;

  // Stores the visible part clamped into the range and places the thumb; no paint, no notice.
  void setViewRange(int32_t start, int32_t end);
  // Centres the visible part on a fraction of the range, when it does not cover it all.
  void setViewCenter(float ratio);
  // Asks the owner to start the view at value, clamped so the view stays inside the range.
  void scrollTo(int32_t value);

  BrushSlot backgroundBrush = Window::StyleBrushList::Background;
  int32_t minimum = 0, maximum = 0;
  int32_t viewStart = 0, viewEnd = 0;
  int32_t step = 1;
  bool vertical;
  int32_t arrowSize = 0, trackLength = 0;
  float startRatio = 0, endRatio = 1;
  float thumbStart = 0, thumbEnd = 0;
  int32_t dragStartValue = 0;
  std::function<void(ScrollBarControl&, int32_t start)> onScroll;
  Window::WindowControlList arrows;
  RepeatClickButtonControl arrowBack;
  RepeatClickButtonControl arrowForward;
  BarMouse thumb;

 private:
  struct Orientation {
    bool vertical;
    const Media::IconShape* back;
    const Media::IconShape* forward;
  };
  static Orientation orientationOf(int32_t w, int32_t h);
  ScrollBarControl(Window::WindowControlList& parent, int32_t x, int32_t y, int32_t w, int32_t h,
                   Orientation orientation);
  ScrollBarControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h, Orientation orientation);
  void setUp();
  void placeThumb();
};

}  // namespace Control
