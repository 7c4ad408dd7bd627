#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/ResourceText.h"
#include "ui/window/WindowControl.h"

namespace Window {

class WindowClient;

namespace WindowGroupTab {

// The strip of tabs above a grouped docked client: one tab per member of its area's group, the
// shown member's tab selected. A click on a hidden member's tab shows it; dragging the shown tab
// reorders the group. The tabs are collected and numbered again at each paint.
// UI thread only.
class Control : public WindowControlRenderTarget {
 public:
  Control(WindowControlList& list, WindowClient& owner);

  void paint() override;
  void onMouseMove(int32_t x, int32_t y) override;
  void onMouseLeave() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  void onContextMenu(int32_t x, int32_t y) override;

  // The members of the owner's group in tab order, renumbered 1, 2, 3, ...
  void collectTabs();
  // The tab under a strip x (clamped to the tabs), -1 without tabs.
  int32_t tabAt(int32_t x) const;

  WindowClient& owner;
  std::vector<WindowClient*> tabs;
  WindowClient* hoveredTab = nullptr;
  bool dragging = false;

 private:
  WindowClient* hoverAt(int32_t x);
  Resource::TextFormatList fonts_;
};

// What a grouped client owns while it is docked: the strip's control list (which follows the
// band above the client) and the strip.
class Holder {
 public:
  explicit Holder(WindowClient& client);
  // Places the strip in the band of the given height above the client rectangle.
  void place(int32_t height);
  void paint();
  int32_t height() const { return band_.height; }
  Control& control() { return *control_; }

 private:
  WindowClient& client_;
  MouseRect band_;
  WindowControlList list_;
  std::unique_ptr<Control> control_;
};

}  // namespace WindowGroupTab
}  // namespace Window
