#pragma once

#include <cstdint>

#include "plugin/CommonPluginService.h"

namespace Component {

// What the general plug-ins' edit functions ask of the timeline, answered by the timeline window
// that exists at the time of the call (a rebuilt window is a new instance): the object area's
// rectangle in the client coordinates of the window that holds it, the pointer, the scroll ranges
// and the frame range selection. Without a timeline window the geometry is empty and the calls do
// nothing. UI thread only.
class TimelinePluginAccess final : public Plugin::TimelineAccess {
 public:
  Geometry geometry() const override;
  // The pointer where it is now, in the client coordinates of the timeline's window.
  bool lastMousePosition(int32_t& x, int32_t& y) const override;
  void screenToClient(int32_t& x, int32_t& y) const override;
  void setScrollPosition(int32_t layer, int32_t frame) override;
  void setFrameRangeSelection(int32_t start, int32_t end) override;
};

}  // namespace Component
