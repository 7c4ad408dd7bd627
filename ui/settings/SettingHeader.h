#pragma once

#include <cstdint>
#include <memory>

#include "ui/control/ButtonControl.h"
#include "ui/control/ControlPaint.h"
#include "ui/control/TextControl.h"
#include "ui/settings/SettingAxis.h"
#include "ui/window/WindowControl.h"

namespace Edit {
class Object;
}

namespace Component {
class SettingComponent;
}

namespace Control {

// The time line of the shown object above the settings panel's blocks: the bar in the object's
// colours with its section points, the shown section, the frame cursor, the cursor time and the
// length. A press moves the cursor (onto a point within 8 pixels), resting on a point shows its
// time, and the context menu edits the mid-points.
// UI thread only.
class SettingHeaderGaugeControl final : public Window::WindowControlRenderTarget, public ControlFont {
 public:
  SettingHeaderGaugeControl(Window::WindowControl& parent, Component::SettingComponent& panel, int32_t x, int32_t y,
                            int32_t w, int32_t h);
  ~SettingHeaderGaugeControl() override = default;

  void onMouseMove(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onMouseLeave() override;
  void onHover() override;
  void onContextMenu(int32_t x, int32_t y) override;
  void paint() override;
  void resize() override;

  // The bar's width and bottom from the gauge's size and the font.
  void updateMetrics();
  // The bar arithmetic of the shown object (x in gauge coordinates).
  Component::SettingAxis::GaugeAxis axis() const;
  int32_t pointFrame(int32_t point) const;
  int32_t hitPoint(int32_t x) const;
  void setCursorFromX(int32_t x);
  void showMenu();

  Edit::Object* object = nullptr;
  int32_t length = 0;
  int32_t start = 0;
  int32_t cursorFrame = 0;
  int32_t barWidth = 0;
  int32_t barHeight = 0;
  int32_t hoverPoint = -1;
  int32_t hoverSection = -1;
  int32_t stripHeight = 8;
  int32_t margin = 12;
  int32_t topMargin = 12;

 private:
  void drawPointLine(int32_t x, Platform::Draw::Brush& brush);
  void drawPointMark(int32_t point, Platform::Draw::Brush& brush);

  Component::SettingComponent& panel_;
  TextLayoutCache lengthText_;
  TextLayoutCache cursorText_;
  TextLayoutCache emptyText_;
};

}  // namespace Control

namespace Component {

// The header row of the settings panel: the gauge with the preset and add-filter buttons at its
// right. Its wheel steps the frame cursor inside the object; its menu is the gauge's.
class SettingHeader final : public Window::WindowControlRenderTarget {
 public:
  SettingHeader(Window::WindowControlList& parent, SettingComponent& panel, int32_t x, int32_t y, int32_t w, int32_t h);
  ~SettingHeader() override = default;

  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onContextMenu(int32_t x, int32_t y) override;
  void paint() override;

  // Takes the panel's shown object and repaints.
  void updateTarget();

  SettingComponent& panel;
  const int32_t quarter;
  const int32_t buttonSize;
  Control::SettingHeaderGaugeControl gauge;
  Control::LayoutControl buttonBox;
  Control::IconButtonControl presetButton;
  Control::IconButtonControl addFilterButton;
};

}  // namespace Component
