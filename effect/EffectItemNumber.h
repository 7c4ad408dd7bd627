#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemNumberGroup;
class EffectItemTimeRangeConverter;
class MovementBase;
class MovementDefine;
struct EffectContext;
struct EffectTimePosition;
struct TimelineObject;

// A numeric parameter (code 1; 3 the image object's display number, 4 the media objects' play
// speed). It holds one value per section point of its object (or the fixed number its movement
// asks for), stored as integers in units of the step so that equality is exact; the movement turns
// them into the value at any frame.
// Threads: everything that changes the item runs on the UI thread inside the edit scope or while a
// file loads. getValue and the other evaluations run concurrently on the render workers and the UI
// thread under the model's shared lock: they are const, take no lock and allocate nothing.
class EffectItemNumber : public EffectItem {
 public:
  static constexpr int32_t kAcceleration = 1;    // "加速"
  static constexpr int32_t kDeceleration = 2;    // "減速"
  static constexpr int32_t kIgnoreSections = 4;  // "中間点無視": a start and an end value only
  static constexpr int32_t kCurrentValueAnchor = 100000000;

  // Turns a number text of the legacy files into the current form; the project files install it.
  using LegacyConverter = std::string (*)(const std::string& legacyText);
  static void setLegacyConverter(LegacyConverter converter);

  // Starts with the no-movement movement and one value, the default.
  EffectItemNumber(EffectItemList& owner, std::wstring label, double defaultValue, double minValue, double maxValue,
                   double step, uint8_t type = 1);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  // A plain number item with every field; a clone of a play-position item keeps its type code.
  std::unique_ptr<EffectItem> clone() const override;
  // Values, movement and flags, then "|" parameters and "|" time curve where present.
  std::string toString() const override;
  // All or nothing: a text that fails anywhere leaves the item exactly as it was.
  void fromString(const std::string& text) override;
  void fromLegacyParameter(const std::string& value, const std::wstring& key, const wchar_t* effectName,
                           bool isNumber) override;
  void insertSectionValue(int32_t section, const ValueMap* values) override;
  void removeSectionValue(int32_t point) override;
  void setSectionValue(int32_t point, const ValueMap* values, int32_t sourceSection) override;
  void setSectionCount(int32_t sections) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  // 0 below 1, count - 1 at or above the count; throws "item value index out of range." when empty.
  // Inline: the movements call it several times per evaluation.
  int32_t clampValueIndex(int64_t index) const {
    if (values.empty()) throwNoValues();
    if (index < 1) return 0;
    const int64_t last = static_cast<int64_t>(values.size()) - 1;
    return static_cast<int32_t>(index < last ? index : last);
  }
  // The stored value at the clamped index, in parameter units.
  double valueAt(int64_t index) const { return static_cast<double>(values[clampValueIndex(index)]) / scale; }
  // Stores the value in steps (halves away from zero), clamped to the range; an index outside the
  // list is ignored.
  void setSectionValue(double value, int32_t index);
  void setValue(double value, int32_t index) { setSectionValue(value, index); }
  bool addValue(double delta, int32_t index);
  // The stored integer with the decimal point of the step (scale 100: 5 -> "0.05").
  std::string getValueText(int32_t index) const;

  void setMovementDefine(const MovementBase& movement);
  int32_t resizeValues(int32_t count);
  // Applies to every member of a linked group.
  void setMovement(const MovementBase& movement, const TimelineObject& object);
  void updateMovementFlags(const TimelineObject& object);

  // For editing: first replaced by the movement's defaults when the count differs.
  std::vector<double>& getMovementParams();
  // For evaluation: the parameters, or the movement's defaults when the count differs. Never writes.
  std::span<const double> getMovementParams() const;
  double applyTimeCurve(double x) const;

  double getValue(const EffectContext& context) const;
  double getValueAtFrame(const EffectContext& context, int32_t frame) const;
  double getValueAtTime(const EffectContext& context, double frame) const;
  // Section index plus the fraction of the section.
  double getSectionPosition(const EffectContext& context, double frame) const;
  const EffectItemNumber& getGroupSibling(int32_t step) const;
  int32_t getRandomSeed() const;

  // Preview handles: anchor ids are section points (0 the start), kCurrentValueAnchor all values.
  bool hasCurrentAnchor(const EffectContext& context) const;
  static bool hasCurrentAnchor(const EffectContext& context, int32_t valueCount);
  void setAnchorValue(const TimelineObject& object, int32_t anchorId, double value);
  bool offsetAnchorValue(const TimelineObject& object, int32_t anchorId, double delta);
  bool offsetAllValues(double delta);

  std::vector<int32_t> values;
  int32_t defaultValue;
  int32_t minValue;
  int32_t maxValue;
  int32_t scale;                 // a stored value v means v / scale
  const MovementBase* movement;  // never null
  std::vector<double> timeCurve;
  std::vector<double> movementParams;
  int32_t flags = 0;
  EffectItemNumberGroup* group = nullptr;
  // Passes the movements the settings panel offers for this item.
  std::function<void(std::vector<MovementDefine*>& movements)> movementFilter;
  bool hasControl = true;
  const wchar_t* zeroText = nullptr;  // shown by the control in place of the value 0

 private:
  [[noreturn]] static void throwNoValues();
  int32_t toStored(double value) const;
  template <typename Visit>
  void forEachAnchorIndex(const TimelineObject& object, int32_t anchorId, Visit visit) const;
};

// The play position of a media object (code 2), converted by its object's time-range converter.
class EffectItemTimeRangeNumber : public EffectItemNumber {
 public:
  EffectItemTimeRangeNumber(EffectItemList& owner, std::wstring label, double defaultValue, double minValue,
                            double maxValue, double step);

  EffectItemTimeRangeConverter* converter = nullptr;
};

}  // namespace Effect
