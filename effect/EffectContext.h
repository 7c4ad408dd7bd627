#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectTimePosition.h"
#include "effect/OutputView.h"
#include "effect/TimelineObject.h"

namespace Effect {

class EffectItemColor;

// Supplies the colours of colour items while the render context asks for an override (the
// extended-colour filter implements it for the effect before it in the chain).
class ColorOverride {
 public:
  virtual ~ColorOverride() = default;
  // The colour that replaces the item's own, as red, green, blue and alpha in 0..1.
  virtual std::array<float, 4> overrideColor(const EffectItemColor& item) const = 0;
};

// The per-object render context, built by the scene walk for each object it renders and read by
// the effects on the walk's and the object worker's threads. This holds what the effect framework
// itself reads; the renderer adds its own state.
struct EffectContext {
  int32_t layer = 0;   // 0-based layer index
  int32_t index = 0;   // the individual object being rendered
  int32_t frame = 0;   // current frame
  double time = 0;     // current time in (fractional) frames
  std::shared_ptr<TimelineObject> object;
  EffectTimePosition position;  // the object's position at the current frame
  OutputView view;
  bool leavePosition = false;   // drawing outputs leave X, Y and Z out of the view
  const ColorOverride* colorOverride = nullptr;  // set while colours are overridden
};

}  // namespace Effect
