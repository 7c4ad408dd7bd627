#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Component {

// The time at the left of a preview's navigation strip, "[-]hh:mm:ss.cc" centred in the
// "PreviewTime" font. Its width is that of "00:00:00.00" plus two pixels; it takes the parent's
// whole height. UI thread only.
class TimeCounterControl final : public Window::WindowControlRenderTarget, public Control::ControlFont {
 public:
  static constexpr size_t kPreviewTimeFont = 4;

  // Needs the interface's text formats (the graphics registry's or the shared ones).
  TimeCounterControl(Window::WindowControl& parent, int32_t x);
  TimeCounterControl(Window::WindowControlList& list, int32_t x);

  // The seconds to show; without one the counter shows 0.
  void setTimeSource(std::function<double()> source) { source_ = std::move(source); }

  void paint() override;

  // The text of the last paint.
  const std::wstring& text() const { return text_; }

 private:
  static int32_t counterWidth();

  std::function<double()> source_;
  std::wstring text_;
  Control::TextLayoutCache layout_;
};

}  // namespace Component
