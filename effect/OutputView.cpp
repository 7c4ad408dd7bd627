/*
 * Applies item values to an object's placement: drawing values onto a copy of the context's view,
 * audio gains directly into the view passed in. Offsets and angles are added, while zoom, opacity
 * and gains multiply, so repeated applications build on each other.
 */
#include "effect/OutputView.h"

#include <algorithm>

namespace Effect {

OutputView applyStandardOutput(const OutputView& base, const StandardOutputValues& v, bool leavePosition) {
  OutputView view = base;
  if (!leavePosition) {
    view.x += static_cast<float>(v.x);
    view.y += static_cast<float>(v.y);
    view.z += static_cast<float>(v.z);
  }
  view.rotationX += static_cast<float>(v.rotationX);
  view.rotationY += static_cast<float>(v.rotationY);
  view.rotationZ += static_cast<float>(v.rotationZ);
  view.centerX += static_cast<float>(v.centerX);
  view.centerY += static_cast<float>(v.centerY);
  view.centerZ += static_cast<float>(v.centerZ);
  const double zoom = v.zoom / 100.0;
  if (zoom != 1.0) {
    view.zoomX *= static_cast<float>(zoom);
    view.zoomY *= static_cast<float>(zoom);
    view.zoomZ *= static_cast<float>(zoom);
  }
  // Aspect only ever shrinks one axis: 25 scales X by 0.75, -25 scales Y by 0.75.
  if (v.aspect > 0) {
    view.zoomX *= static_cast<float>((100.0 - v.aspect) / 100.0);
  } else if (v.aspect < 0) {
    view.zoomY *= static_cast<float>((v.aspect + 100.0) / 100.0);
  }
  view.alpha *= static_cast<float>(1.0 - v.transparency / 100.0);
  // Mode 0 leaves the inherited mode in place, so an item cannot switch it back to 0.
  if (v.blendMode != 0) view.blendMode = std::clamp(v.blendMode, 0, 30);
  return view;
}

void applyAudioGains(OutputView& view, double volume, double balance) {
  const float gain = static_cast<float>(volume / 100.0);
  view.x *= gain;
  view.y *= gain;
  // Balance lowers one side and never raises the other: volume 50 with balance 0.5 scales x by
  // 0.25 and y by 0.5.
  const double b = std::clamp(balance, -1.0, 1.0);
  if (b > 0) {
    view.x *= static_cast<float>(1.0 - b);
  } else if (b < 0) {
    view.y *= static_cast<float>(1.0 + b);
  }
}

}  // namespace Effect
