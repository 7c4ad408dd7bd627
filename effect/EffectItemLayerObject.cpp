/*
 * Turns layer numbers into coordinates by building temporary X, Y and Z number items per
 * evaluation. Each stored layer number is replaced by the position the installed source reports,
 * and the item's own movement then runs on those items as on ordinary numbers.
 */
#include "effect/EffectItemLayerObject.h"

#include <atomic>
#include <cmath>

#include "effect/EffectItemNumberGroup.h"

namespace Effect {

namespace {

std::atomic<EffectItemLayerObject::PositionSource> g_source{nullptr};

// The evaluated coordinates: X, Y and Z with the shape of the layer item, linked in one group as
// the movements that measure distances over a group expect.
struct Coordinates {
  // Declaration order matters: the three items need the list, and the group stores their addresses
  // and sets itself as their group.
  EffectItemList list;
  EffectItemNumber x{list, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{list, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{list, L"Z", 0, -100000, 100000, 0.01};
  EffectItemNumberGroup group{list, L"Group", {&x, &y, &z}};

  explicit Coordinates(const EffectItemNumber& shape) {
    for (EffectItemNumber* axis : {&x, &y, &z}) {
      // One slot per layer value, because getValue writes these lists by index.
      axis->values.assign(shape.values.size(), 0);
      axis->movement = shape.movement;
      axis->timeCurve = shape.timeCurve;
      axis->movementParams = shape.movementParams;
      axis->flags = shape.flags;
    }
  }
};

// Converts to the axis's stored units: 12.34 at scale 100 becomes 1234.
int32_t stored(float value, const EffectItemNumber& axis) {
  return static_cast<int32_t>(std::lroundf(value * static_cast<float>(axis.scale)));
}

}  // namespace

EffectItemLayerObject::EffectItemLayerObject(EffectItemList& owner, std::wstring label, double defaultValue,
                                             double minValue, double maxValue, double step)
    : EffectItemNumber(owner, std::move(label), defaultValue, minValue, maxValue, step, 1) {
  zeroText = L"---";
}

std::array<float, 3> EffectItemLayerObject::getValue(const EffectContext& context, float defaultX, float defaultY,
                                                     float defaultZ) const {
  Coordinates c(*this);
  // Loaded once, so one evaluation uses the same source for all its values.
  const PositionSource source = g_source.load(std::memory_order_acquire);
  for (size_t i = 0; i < values.size(); ++i) {
    const int32_t layer = values[i] / scale;
    std::optional<OutputView> view;
    // Layer 0 or a missing source leaves the view empty, which selects the defaults. The source
    // counts layers from 0, hence layer - 1.
    if (layer >= 1 && source) view = source(context, layer - 1);
    c.x.values[i] = stored(view ? view->x : defaultX, c.x);
    c.y.values[i] = stored(view ? view->y : defaultY, c.y);
    c.z.values[i] = stored(view ? view->z : defaultZ, c.z);
  }
  return {static_cast<float>(c.x.EffectItemNumber::getValue(context)),
          static_cast<float>(c.y.EffectItemNumber::getValue(context)),
          static_cast<float>(c.z.EffectItemNumber::getValue(context))};
}

void EffectItemLayerObject::installPositionSource(PositionSource source) {
  g_source.store(source, std::memory_order_release);
}

}  // namespace Effect
