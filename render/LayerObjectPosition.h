#pragma once

#include <cstdint>
#include <optional>

#include "effect/OutputView.h"

namespace Effect {
struct EffectContext;
}

namespace Render {

// The output view of the object on the 0-based layer at the video context's frame: the layer's
// object whose deciding effect is a video one and whose first effect is an input, seen by its
// output effect through a copy of the context moved to that object. None for any other context or
// object. Object worker and UI thread, under the model's shared lock.
std::optional<Effect::OutputView> layerObjectView(const Effect::EffectContext& context, int32_t layer);

}  // namespace Render
