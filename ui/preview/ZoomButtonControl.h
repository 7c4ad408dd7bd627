#pragma once

#include <cstdint>
#include <string>

#include "ui/control/ButtonControl.h"

namespace Component {

class PreviewControl;

// The magnifier button of a preview strip: a vertical left drag zooms the picture (one percent a
// step of two pixels, at least one unit a step), a right drag pans it, and its context menu holds
// the picture's zoom items. UI thread only.
class ZoomButtonControl final : public Control::BitmapButtonControl {
 public:
  ZoomButtonControl(PreviewControl& picture, Window::WindowControl& parent, int32_t x, int32_t w);
  ~ZoomButtonControl() override = default;

  // "<zoom>%", or "WindowSize" for the fit zoom 0.
  static std::wstring zoomText(int32_t zoom);
  // The zoom a drag of dy pixels (upwards negative) makes of z0 (not 0), inside 10 ... 4000.
  static int32_t dragZoom(int32_t z0, int32_t dy);

  void paint() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onContextMenu(int32_t x, int32_t y) override;
  void onPressCancelled() override;

  bool panMode() const { return panMode_; }

 private:
  void showZoom(int32_t zoom);

  PreviewControl& picture_;
  bool panMode_ = false;
  int32_t startZoom_ = 0;
  int32_t startX_ = 0, startY_ = 0;
};

}  // namespace Component
