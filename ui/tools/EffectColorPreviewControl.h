#pragma once

#include <cstdint>

#include "project/EditService.h"
#include "ui/window/WindowControl.h"

namespace Component {

class EffectColorSettingComponent;

// The colour window's swatch: the colour being edited, and in the lower-right corner the colour the
// target had when it was chosen. A click on the corner swaps the two, as one undo step.
class EffectColorPreviewControl final : public Window::WindowControlRenderTarget, public Edit::EditInstance {
 public:
  EffectColorPreviewControl(Window::WindowControlList& parent, EffectColorSettingComponent& owner);
  ~EffectColorPreviewControl() override = default;

  void onMouseMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onMouseLeave() override;
  void paint() override;
  void resize() override;

  EffectColorSettingComponent& owner;
  int32_t cornerX = 0, cornerY = 0;
  bool cornerHover = false;
};

}  // namespace Component
