#pragma once

#include <cstdint>
#include <functional>

#include "project/FrameZoom.h"
#include "ui/window/WindowControl.h"

namespace Control {

// A row of segments, one per step of the timeline's zoom table, lit up to the current zoom. A
// press, a pressed move or the wheel picks a zoom and hands it to onChange when it differs from
// `zoom`; the owner applies it and writes `zoom` and `litCount` back.
class ZoomGaugeControl : public Window::WindowControlRenderTarget {
 public:
  template <class Parent>
  ZoomGaugeControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h)
      : WindowControlRenderTarget(parent, x, y, w, h) {
    setUp();
  }
  ~ZoomGaugeControl() override = default;

  void paint() override;
  void resize() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onMouseMove(int32_t x, int32_t y) override;
  void onMouseEnter() override { paint(); }
  void onMouseLeave() override { paint(); }
  void onPressCancelled() override { paint(); }
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onHover() override;

  // The zoom a pointer at x (control coordinates) picks, in the default limits.
  int32_t zoomAt(int32_t x) const;

  Edit::FrameZoom zoom{10000};
  int32_t segmentCount = 0;
  int32_t segmentWidth = 1;
  int32_t marginLeft = 0;
  int32_t litCount = 0;
  std::function<void(ZoomGaugeControl&, const Edit::FrameZoom&)> onChange;

 private:
  void setUp();
  void offer(int32_t value);
};

}  // namespace Control
