/*
 * Answers plug-in requests by passing them to the current timeline instance, which is looked up
 * anew in each method, so no pointer outlives a call. Without an instance the geometry keeps its
 * defaults, coordinates stay as passed and the setters do nothing.
 */
#include "ui/timeline/TimelinePluginAccess.h"

#include <algorithm>

#include "platform/window/Window.h"
#include "ui/timeline/EditComponent.h"

namespace Component {

Plugin::TimelineAccess::Geometry TimelinePluginAccess::geometry() const {
  Geometry g;
  const EditComponent* timeline = EditComponent::instance();
  if (!timeline) return g;
  // Row 0 and the first frame start at the area's corner; it ends where it is shown (the scroll
  // bars cover the rest).
  const Window::MouseRect& area = timeline->layerObjects.controlRect;
  const Window::MouseRect& shown = timeline->layerObjects.visibleRect;
  g.areaLeft = area.left;
  g.areaTop = area.top;
  // The nearer edge wins: an area from 100 to 900 that is shown only up to 880 reports 880.
  g.areaRight = std::min(area.left + area.width, shown.left + shown.width);
  g.areaBottom = std::min(area.top + area.height, shown.top + shown.height);
  g.layerHeight = timeline->currentLayerHeight();
  g.layerCount = timeline->layerScrollMaximum();
  g.visibleLayers = timeline->visibleLayers();
  g.frameScrollRange = timeline->frameScrollMaximum();
  return g;
}

bool TimelinePluginAccess::lastMousePosition(int32_t& x, int32_t& y) const {
  const EditComponent* timeline = EditComponent::instance();
  // On false, x and y are left unwritten, so test the result before reading them.
  if (!timeline || !timeline->window) return false;
  const Platform::Point p = Platform::screenToClient(timeline->window, Platform::getCursorPos());
  x = p.x;
  y = p.y;
  return true;
}

void TimelinePluginAccess::screenToClient(int32_t& x, int32_t& y) const {
  const EditComponent* timeline = EditComponent::instance();
  if (!timeline || !timeline->window) return;
  // The converted point replaces the arguments; with no window they still hold screen coordinates.
  const Platform::Point p = Platform::screenToClient(timeline->window, {x, y});
  x = p.x;
  y = p.y;
}

void TimelinePluginAccess::setScrollPosition(int32_t layer, int32_t frame) {
  if (EditComponent* timeline = EditComponent::instance()) timeline->setScrollPosition(layer, frame);
}

void TimelinePluginAccess::setFrameRangeSelection(int32_t start, int32_t end) {
  if (EditComponent* timeline = EditComponent::instance()) timeline->setFrameRangeSelection(start, end);
}

}  // namespace Component
