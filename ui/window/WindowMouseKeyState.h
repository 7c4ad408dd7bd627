#pragma once

#include <cstdint>

#include "project/EditHooks.h"

namespace Window {

class WindowMouseService;

// The edit service's view of the mouse service: the key state of the click that selects and the
// control that holds a key. UI thread only; the mouse service outlives it.
class WindowMouseKeyState final : public Edit::MouseKeyState {
 public:
  explicit WindowMouseKeyState(WindowMouseService& service) : service_(service) {}

  bool isCtrlDown() const override;
  bool isDoubleClick() const override;
  bool isDraggedSinceClick() const override;
  bool hasFocusTarget() const override;
  WindowMouse* keyHoldTarget(int32_t& code) const override;
  void setKeyHold(WindowMouse* control, int32_t code) override;

 private:
  WindowMouseService& service_;
};

}  // namespace Window
