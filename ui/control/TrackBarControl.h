#pragma once

#include <cstdint>
#include <functional>

#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Control {

// A horizontal position bar (the seek bar of the previews): a thumb over a groove, with a marked
// range behind it and a highlighted part of the groove. User actions become clamped requests to
// onChange; the owner answers with updatePosition.
class TrackBarControl : public Window::WindowControlRenderTarget {
 public:
  // The thumb: hit before the bar.
  class BarMouse : public BarThumb {
   public:
    explicit BarMouse(TrackBarControl& bar) : BarThumb(bar), bar_(bar) {}
    ~BarMouse() override = default;
    void onLeftDown(int32_t x, int32_t y) override;
    void onDragMove(int32_t x, int32_t y) override;

   private:
    TrackBarControl& bar_;
  };

  // At x with width w, the parent's full height.
  template <class Parent>
  TrackBarControl(Parent& parent, int32_t x, int32_t w) : WindowControlRenderTarget(parent, x, 0, w, 0), thumb(*this) {
    setUp();
  }
  ~TrackBarControl() override = default;

  void paint() override;
  void onLeftDown(int32_t x, int32_t y) override;
  // Places the bar from its anchors, then the thumb and the range pixels.
  void updateLayout() override;

  // The range [min(n, 0), max(n, 0)]; the position and both ranges are clamped into it.
  void setRange(int32_t n);
  void setMarkedRange(int32_t start, int32_t end);
  void setGrooveRange(int32_t start, int32_t end);
  // Stores the position (clamped) without telling anyone.
  void updatePosition(int32_t value);
  // Asks the owner for the position, clamped, when it differs from the current one.
  void setPosition(int32_t value);

  int32_t minimum = 0, maximum = 0, position = 0;
  int32_t markedStart = 0, markedEnd = 0;
  int32_t grooveStart = 0, grooveEnd = 0;
  int32_t trackLength = 0;
  float thumbHalfWidth = 0, markSize = 0;
  float positionRatio = 0, positionPixel = 0;
  float markedRatioStart = 0, markedRatioEnd = 0, markedPixelStart = 0, markedPixelEnd = 0;
  float grooveRatioStart = 0, grooveRatioEnd = 0, groovePixelStart = 0, groovePixelEnd = 0;
  int32_t dragStartValue = 0;
  std::function<void(TrackBarControl&, int32_t position)> onChange;
  BarMouse thumb;

 private:
  void setUp();
  void clampRange(int32_t& start, int32_t& end, float& ratioStart, float& ratioEnd) const;
  void drawEndMarker(float x);
};

}  // namespace Control
