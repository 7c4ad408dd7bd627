#pragma once

#include <cstdint>

#include "project/EditService.h"
#include "ui/window/WindowControl.h"

namespace Edit {
class Scene;
}

namespace Component {

class EditComponent;

// The object area of the timeline: one row per visible layer beside the headers. For now it paints
// the rows' backgrounds and borders and takes the presses the ruler and the headers hand on.
// UI thread only.
class EditLayerObjectControl final : public Edit::EditInstance, public Window::WindowControlRenderTarget {
 public:
  EditLayerObjectControl(Window::WindowControl& parent, EditComponent& owner, int32_t x, int32_t y, int32_t w,
                         int32_t h);
  ~EditLayerObjectControl() override = default;

  void paint() override;
  // The row of a layer (nothing when it is not shown).
  void drawLayer(int32_t layer);
  void onLeftDown(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;

  // Takes over the press the other control holds, at the same screen point in this area's
  // coordinates (above the first row y is negative, left of it x is).
  void takePress(Window::WindowMouse& from, int32_t x, int32_t y, bool rightButton);
  void takeWheel(Window::WindowMouse& from, int32_t x, int32_t y, int32_t delta);

  int32_t layerHeight = 1;

 private:
  // One row in control coordinates, inside an open paint scope.
  void paintRow(const Edit::Scene& scene, int32_t layer, int32_t top);

  EditComponent& owner_;
};

}  // namespace Component
