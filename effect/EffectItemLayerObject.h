#pragma once

#include <array>
#include <optional>

#include "effect/EffectItemNumber.h"
#include "effect/OutputView.h"

namespace Effect {

// The object on another layer (code 1): a number item whose values are 1-based layer numbers (0
// none, shown as "---"). Evaluated, each value stands for the current position of the object on
// that layer, and the item's movement moves between those positions.
// Threads: getValue runs on the render workers and the UI thread at once under the model's shared
// lock; it works on items of its own stack and writes nothing shared.
class EffectItemLayerObject : public EffectItemNumber {
 public:
  // The output view of the object a render context's scene shows on the 0-based layer at the
  // context's frame, when that object draws a picture (a video input with its output); the
  // renderer installs it.
  using PositionSource = std::optional<OutputView> (*)(const EffectContext& context, int32_t layer);

  EffectItemLayerObject(EffectItemList& owner, std::wstring label, double defaultValue, double minValue,
                        double maxValue, double step);

  using EffectItemNumber::getValue;
  // X, Y and Z of the chosen objects at the context's time; a value whose layer has no such object
  // stands for the default position.
  std::array<float, 3> getValue(const EffectContext& context, float defaultX, float defaultY, float defaultZ) const;

  static void installPositionSource(PositionSource source);
};

}  // namespace Effect
