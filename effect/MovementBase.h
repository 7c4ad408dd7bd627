#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Effect {

class EffectItemNumber;
struct EffectContext;
struct EffectTimePosition;
struct TimelineObject;

// How a number item's values become its value at any time of the object. One shared, stateless
// instance per movement kind lives in the registry; number items point to it.
// Threads: getValue and the other queries run on the render workers and the UI thread at once,
// without a lock; they never write the movement, the item or the model. The fields are set at
// registration and read-only afterwards.
class MovementBase {
 public:
  MovementBase(const wchar_t* name, int32_t valueCount);
  virtual ~MovementBase() = default;
  MovementBase(const MovementBase&) = delete;
  MovementBase& operator=(const MovementBase&) = delete;

  // The item's value at the position, in parameter units.
  virtual double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                          const EffectContext& context) const;
  // The value segment the movement is in at the position, or -1 when the position's own section
  // applies.
  virtual int32_t getSectionIndex(const EffectItemNumber& item, const EffectTimePosition& position) const;
  // Where the inner section points are reached, as fractions 0..1 of the object's length.
  virtual std::vector<double> getSectionPositions(const TimelineObject& object, const EffectItemNumber& item) const;
  // Whether a preview handle may change the value at that index.
  virtual bool isValueEditable(const EffectItemNumber& item, int32_t index) const;
  // Whether the preview draws the path through the section points.
  virtual bool hasPath() const;

  const wchar_t* name;  // the registry key and the untranslated display name
  // A positive count is fixed; a negative one means one value per section point (or 2 while the
  // item ignores its section points).
  int32_t valueCount;
  std::vector<double> defaultTimeCurve;
  std::vector<double> defaultParams;
  std::vector<std::wstring> paramNames;
  // -1 not offered, 0 offered and off when chosen, 1 offered and on when chosen.
  int32_t accelerationSetting = -1;
  int32_t decelerationSetting = -1;
  // As above, and 2: not offered and always on.
  int32_t singleSectionSetting = 0;
  bool currentValueAtAnyFrame = true;
  bool listed = true;
  bool usesTimeCurve = false;
};

}  // namespace Effect
