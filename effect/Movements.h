#pragma once

#include "effect/MovementBase.h"

// The nine built-in movements. Each is stateless: per-evaluation tables live on the stack.
namespace Effect {

// "移動無し": the first value. "再生範囲" keeps a second value that the media objects read.
class NoMove : public MovementBase {
 public:
  NoMove();
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;

 protected:
  NoMove(const wchar_t* name, int32_t valueCount);
};

class MovieRange : public NoMove {
 public:
  MovieRange();
};

// "直線移動": straight from each section point's value to the next one's.
class LinearMove : public MovementBase {
 public:
  LinearMove();
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;
};

// "直線移動(時間制御)": along the straight path through all values at a speed even over the
// path's length, in the object's time through the item's time curve.
class LinearSpeed : public MovementBase {
 public:
  LinearSpeed();
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;
  int32_t getSectionIndex(const EffectItemNumber& item, const EffectTimePosition& position) const override;
  std::vector<double> getSectionPositions(const TimelineObject& object, const EffectItemNumber& item) const override;
};

// "補間移動": a chord-length weighted cubic spline through the section points.
class InterpolationMove : public MovementBase {
 public:
  InterpolationMove();
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;
};

// "補間移動(時間制御)": the spline in the object's time, evenly over the chord lengths.
class InterpolationSpeed : public MovementBase {
 public:
  InterpolationSpeed();
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;
  int32_t getSectionIndex(const EffectItemNumber& item, const EffectTimePosition& position) const override;
  std::vector<double> getSectionPositions(const TimelineObject& object, const EffectItemNumber& item) const override;
};

// "ランダム移動": a smooth random motion between the two values, a new level every interval
// (parameter 0, frames), the same on every render for the same item and object.
class RandomMove : public MovementBase {
 public:
  RandomMove();
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;
  bool hasPath() const override;
};

// "瞬間移動": each section shows its own value; the last value is never shown.
class TeleportationMove : public MovementBase {
 public:
  TeleportationMove();
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;
  bool isValueEditable(const EffectItemNumber& item, int32_t index) const override;
};

// "移動量指定": the first value plus the second as a speed per frame.
class SpeedMove : public MovementBase {
 public:
  SpeedMove();
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;
  bool isValueEditable(const EffectItemNumber& item, int32_t index) const override;
};

}  // namespace Effect
