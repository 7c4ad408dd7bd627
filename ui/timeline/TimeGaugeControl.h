#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/draw/TextLayout.h"
#include "project/EditService.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Component {

class EditComponent;
class EditLayerObjectControl;

// The ruler above the object area: ticks and time labels of the shown frames, the frame-range
// selection in its lower half and the cursor. Presses and the wheel belong to the object area; its
// context menu clears the selection. UI thread only.
class TimeGaugeControl final : public Edit::EditInstance,
                               public Window::WindowControlRenderTarget,
                               public Control::ControlFont {
 public:
  static constexpr size_t kTimeGaugeFont = 5;

  TimeGaugeControl(Window::WindowControl& parent, EditComponent& owner, int32_t x, int32_t y, int32_t w, int32_t h);
  ~TimeGaugeControl() override = default;

  void paint() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onContextMenu(int32_t x, int32_t y) override;

  // Set once the object area exists; presses before that are ignored.
  EditLayerObjectControl* objectArea = nullptr;

 private:
  // The layout of a label: a scroll or zoom step shows mostly the labels of the paint before.
  const Platform::Draw::TextLayout& labelLayout(const std::wstring& text, const Platform::Draw::TextFormat& format);

  EditComponent& owner_;
  std::unordered_map<std::wstring, std::shared_ptr<Platform::Draw::TextLayout>> labels_;
  const Platform::Draw::TextFormat* labelFormat_ = nullptr;
};

}  // namespace Component
