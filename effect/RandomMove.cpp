/*
 * Moves smoothly between random values, one per interval. Each value depends only on the seed and
 * its key number, so frames can be evaluated in any order without stored state.
 */
#include <cmath>

#include "effect/CurveMath.h"
#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementPoints.h"
#include "effect/Movements.h"
#include "effect/RandomHash.h"

namespace Effect {

RandomMove::RandomMove() : MovementBase(L"ランダム移動", -1) {
  singleSectionSetting = 2;
  defaultParams = {15.0};
}

namespace {

uint64_t signExtended(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

// The random level of key j in 0..1: the hash reduced modulo 2^32 + 1, scaled in single precision.
double level(int32_t seed, int32_t key) {
  const uint64_t h = randomHash(signExtended(seed), signExtended(key)) % 4294967297ull;
  return static_cast<double>(static_cast<float>(h) * 0x1p-32f);
}

}  // namespace

double RandomMove::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                            const EffectContext& context) const {
  const uint32_t objectStart = context.object ? static_cast<uint32_t>(context.object->start) : 0u;
  // Index 1, start 0 and layer 2 give mixed = 0x10000, and the item's seed is then XORed with
  // 0x10002.
  const uint32_t mixed = ((static_cast<uint32_t>(context.index) << 8) ^ objectStart) << 8;
  const int32_t seed =
      static_cast<int32_t>(static_cast<uint32_t>(item.getRandomSeed()) ^ mixed ^ static_cast<uint32_t>(context.layer));

  const std::span<const double> params = item.getMovementParams();
  const double wanted = params.empty() ? 15.0 : std::trunc(params[0]);
  const double interval = wanted >= 1 ? wanted : 1;  // also catches NaN
  double whole = 0;
  // With interval 15, offset 40 gives k = 2 and a fraction of about 0.67, using keys 1 to 4.
  const double fraction = std::modf(position.offset / interval, &whole);
  const int64_t k = static_cast<int64_t>(whole);

  const double lo = item.valueAt(0);
  const double hi = item.valueAt(1);
  // Keys wrap to 32 bits, as the seed does.
  auto v = [&](int64_t key) { return lo + (hi - lo) * level(seed, static_cast<int32_t>(key)); };
  const double v0 = v(k - 1), v1 = v(k), v2 = v(k + 1), v3 = v(k + 2);
  const double b1 = System::getSplineControlPoint(v0, v1, v2);
  // The arguments run backwards because this control point belongs to the end at v2. That v2 is v1
  // of the next interval, so neighbouring curves share their end value.
  const double b2 = System::getSplineControlPoint(v3, v2, v1);
  return MovementPoints::bezier(v1, b1, b2, v2, fraction);
}

bool RandomMove::hasPath() const { return false; }

}  // namespace Effect
