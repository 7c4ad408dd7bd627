/*
 * Stores a parameter as integers in units of 1 / scale and leaves evaluation to the movement the
 * item points to. The constructor converts the range to stored units, and toStored and addValue
 * clamp edits to it. A change of movement or of its flags resizes the value list to the count that
 * movement works with. The getValue family differs in how the time position is built; each then
 * passes the item, that position and the context to the movement.
 */
#include "effect/EffectItemNumber.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "effect/CurveMath.h"
#include "effect/EffectContext.h"
#include "effect/EffectItemControlFactory.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/ItemText.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "effect/RandomHash.h"
#include "foundation/Exception.h"

namespace Effect {

namespace {

// Null until setLegacyConverter runs; until then legacy texts are parsed as they are.
std::atomic<EffectItemNumber::LegacyConverter> g_legacyConverter{nullptr};

// Half away from zero, saturated to 32 bits (NaN gives 0).
int32_t roundToInt32(double v) {
  // Both range tests below are false for NaN, so without this line it would reach the cast, which
  // is undefined for it.
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// A context without an object gets one shared empty timeline, so callers can hold a reference
// without testing for null.
const TimelineObject& objectOf(const EffectContext& context) {
  static const TimelineObject empty;
  return context.object ? *context.object : empty;
}

}  // namespace

void EffectItemNumber::setLegacyConverter(LegacyConverter converter) { g_legacyConverter.store(converter); }

EffectItemNumber::EffectItemNumber(EffectItemList& owner, std::wstring label, double defaultValue, double minValue,
                                   double maxValue, double step, uint8_t type)
    : EffectItem(owner, type, std::move(label)), movement(&noMoveMovement()) {
  // A step that is not positive or above 2 would give a scale of 0 and divide by zero.
  if (!(step > 0) || roundToInt32(1 / step) < 1) step = 1;
  // With a step of 0.01 a maximum of 100 is stored as 10000 and scale becomes 100.
  this->defaultValue = roundToInt32(defaultValue / step);
  this->minValue = roundToInt32(minValue / step);
  this->maxValue = roundToInt32(maxValue / step);
  scale = roundToInt32(1 / step);
  // Comes after defaultValue is set, because it fills the new value list with it.
  setMovementDefine(noMoveMovement());
}

// The group link, movementFilter, hasControl and zeroText stay those of the target. The movement
// is copied as a pointer, so both items share one movement object.
void EffectItemNumber::copyValue(const EffectItem& other) {
  const auto& source = other.to<EffectItemNumber>();
  values = source.values;
  defaultValue = source.defaultValue;
  minValue = source.minValue;
  maxValue = source.maxValue;
  scale = source.scale;
  movement = source.movement;
  timeCurve = source.timeCurve;
  movementParams = source.movementParams;
  flags = source.flags;
}

bool EffectItemNumber::equals(const EffectItem& other) const {
  const auto& o = other.to<EffectItemNumber>();
  return values == o.values && timeCurve == o.timeCurve && movementParams == o.movementParams &&
         defaultValue == o.defaultValue && minValue == o.minValue && maxValue == o.maxValue && scale == o.scale &&
         movement == o.movement && flags == o.flags;
}

std::unique_ptr<EffectItem> EffectItemNumber::clone() const { return std::make_unique<EffectItemNumber>(*this); }

void EffectItemNumber::fromLegacyParameter(const std::string& value, const std::wstring&, const wchar_t*,
                                           bool isNumber) {
  const LegacyConverter convert = g_legacyConverter.load();
  if (isNumber || !convert) {
    fromString(value);
  } else {
    fromString(convert(value));
  }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemNumber::createControl(EffectItemControlFactory& factory) {
  if (!hasControl) return nullptr;
  return factory.createNumberControl(*this);
}

void EffectItemNumber::throwNoValues() {
  throw System::makeException("Effect::EffectItemNumber::clampValueIndex", "item value index out of range.");
}

int32_t EffectItemNumber::toStored(double value) const {
  const double scaled = value * scale;
  // NaN falls back to the default, itself clamped, instead of the 0 that roundToInt32 would give.
  if (std::isnan(scaled)) return std::max(minValue, std::min(maxValue, defaultValue));
  return std::max(minValue, std::min(maxValue, roundToInt32(scaled)));
}

void EffectItemNumber::setSectionValue(double value, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(values.size())) return;
  values[index] = toStored(value);
}

bool EffectItemNumber::addValue(double delta, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(values.size())) return false;
  const int32_t old = values[index];
  // Summed in 64 bits, so a large delta cannot overflow before the clamp. An item already at its
  // maximum returns false for a positive delta.
  const int64_t sum = static_cast<int64_t>(old) + roundToInt32(delta * scale);
  const int32_t updated = static_cast<int32_t>(std::max<int64_t>(minValue, std::min<int64_t>(maxValue, sum)));
  values[index] = updated;
  return updated != old;
}

std::string EffectItemNumber::getValueText(int32_t index) const {
  const int32_t v = values[clampValueIndex(index)];
  size_t decimals = 0;
  int64_t power = 1;
  // Scale 100 gives two decimals and power 100. Scale 4 gives power 1 and scale 20 gives power 10;
  // neither equals the scale, so both take the branch below.
  for (int64_t s = scale; s >= 10; s /= 10) {
    ++decimals;
    power *= 10;
  }
  // A step such as 0.25 or 0.5 gives a scale that is no power of ten; the stored integer with a
  // point placed in it would then read back as a different value, so the value itself is written.
  if (power != scale) {
    std::string text;
    ItemText::appendTrimmedDouble(text, static_cast<double>(v) / scale);
    return text;
  }
  // Widened before the sign change, since the smallest 32-bit integer has no positive counterpart
  // in 32 bits.
  std::string digits = std::to_string(v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  // Pads so that a digit stands before the point: -5 at scale 100 goes from "5" to "005", then
  // "0.05", then "-0.05".
  if (digits.size() < decimals + 1) digits.insert(0, decimals + 1 - digits.size(), '0');
  if (decimals) digits.insert(digits.size() - decimals, 1, '.');
  if (v < 0) digits.insert(0, 1, '-');
  return digits;
}

// Unlike resizeValues, this cuts surplus values off the end and fills new places with the default.
// A movement without a positive valueCount keeps the present count, at least one.
void EffectItemNumber::setMovementDefine(const MovementBase& m) {
  movement = &m;
  const size_t count = static_cast<size_t>(m.valueCount > 0 ? m.valueCount : std::max<size_t>(values.size(), 1));
  values.resize(count, defaultValue);
}

namespace {

// The number of values an item keeps for its movement and flags when n are wanted.
int32_t targetValueCount(const MovementBase& movement, int32_t flags, int32_t n) {
  // A negative valueCount means the count follows the section points. A fixed count wins over
  // kIgnoreSections, and the result is at least 1 so that clampValueIndex has something to return.
  int32_t target = n;
  if (movement.valueCount >= 0) {
    target = movement.valueCount;
  } else if (flags & EffectItemNumber::kIgnoreSections) {
    target = 2;
  }
  return std::max(target, 1);
}

// Shrinking keeps the end value and drops the values before it; growing repeats the last value.
void resizeValueList(std::vector<int32_t>& values, int32_t target, int32_t fill) {
  // Shrinking {1, 2, 3, 4} to two gives {1, 2, 4}, then {1, 4}; growing that to four gives {1, 4,
  // 4, 4}. The fill value is used only for an empty list.
  const size_t n = static_cast<size_t>(target);
  while (values.size() > n) {
    if (values.size() >= 2) values[values.size() - 2] = values.back();
    values.pop_back();
  }
  while (values.size() < n) values.push_back(values.empty() ? fill : values.back());
}

}  // namespace

int32_t EffectItemNumber::resizeValues(int32_t count) {
  resizeValueList(values, targetValueCount(*movement, flags, count), defaultValue);
  return static_cast<int32_t>(values.size());
}

void EffectItemNumber::setMovement(const MovementBase& m, const TimelineObject& object) {
  // sectionOffsets holds the inner points only; the start and the end add two. Two inner points
  // make three sections and four values.
  const int32_t points = static_cast<int32_t>(object.sectionOffsets.size()) + 2;
  auto apply = [&](EffectItemNumber& item) {
    // The movement must be set first, because resizeValues reads its valueCount.
    item.movement = &m;
    item.resizeValues(points);
  };
  if (!group || !group->linked) {
    apply(*this);
  } else {
    for (EffectItemNumber* member : group->members) apply(*member);
  }
}

// Brings the options to the current movement's defaults, replacing any time curve and parameters
// the item had. Call it after the movement is set, since all of them are read from it.
void EffectItemNumber::updateMovementFlags(const TimelineObject& object) {
  const int32_t points = static_cast<int32_t>(object.sectionOffsets.size()) + 2;
  auto apply = [&](EffectItemNumber& item) {
    const MovementBase& m = *item.movement;
    const int32_t wanted = (m.accelerationSetting == 1 ? kAcceleration : 0) |
                           (m.decelerationSetting == 1 ? kDeceleration : 0) |
                           (m.singleSectionSetting >= 1 ? kIgnoreSections : 0);
    for (int32_t bit : {kAcceleration, kDeceleration, kIgnoreSections}) {
      // Only these three bits are touched; other bits in flags survive. The bit is known to
      // differ, so the XOR sets it to the wanted state, and the resize follows because
      // kIgnoreSections changes the value count: five values become start and end when it goes on.
      if ((item.flags & bit) != (wanted & bit)) {
        item.flags ^= bit;
        item.resizeValues(points);
      }
    }
    if (!item.timeCurve.empty() || !m.defaultTimeCurve.empty()) item.timeCurve = m.defaultTimeCurve;
    if (!item.movementParams.empty() || !m.defaultParams.empty()) item.movementParams = m.defaultParams;
  };
  // Members of a linked group share the movement, so their options follow together.
  if (!group || !group->linked) {
    apply(*this);
  } else {
    for (EffectItemNumber* member : group->members) apply(*member);
  }
}

std::vector<double>& EffectItemNumber::getMovementParams() {
  if (movementParams.size() != movement->defaultParams.size()) movementParams = movement->defaultParams;
  return movementParams;
}

// The span views the item's list or the movement's defaults without copying, so it holds only
// while that list is unchanged.
std::span<const double> EffectItemNumber::getMovementParams() const {
  if (movementParams.size() != movement->defaultParams.size()) return movement->defaultParams;
  return movementParams;
}

double EffectItemNumber::applyTimeCurve(double x) const {
  const size_t n = timeCurve.size();
  // The input passes through unchanged when the movement takes no curve or the list is not made of
  // groups of four.
  if (!movement->usesTimeCurve || n < 4 || n % 4 != 0) return x;
  const double* c = timeCurve.data();
  if (n == 4) {
    // Four numbers are the two handles of one Bezier curve from (0, 0) to (1, 1), the second
    // measured back from the end. The curve is solved for the t that reaches x, then y is taken at
    // that t.
    const double t = System::solveBezierX(0, c[0], 1 - c[2], 1, x, 1e-6);
    const double u = 1 - t;
    return 3 * t * u * u * c[1] + 3 * t * t * u * (1 - c[3]) + t * t * t;
  }
  // Anchors (x, y, h, k) with symmetric handles (x +- h, y +- k).
  for (size_t q = 4; q < n; q += 4) {
    // The first anchor at or beyond x closes the segment, and the anchor before it opens it; this
    // needs anchors in rising x order.
    if (c[q] < x) continue;
    const double* P = c + q - 4;
    const double* Q = c + q;
    const double t = System::solveBezierX(P[0], P[0] + P[2], Q[0] - Q[2], Q[0], x, 1e-6);
    const double u = 1 - t;
    return u * u * u * P[1] + 3 * u * u * t * (P[1] + P[3]) + 3 * u * t * t * (Q[1] - Q[3]) + t * t * t * Q[1];
  }
  // Past the last anchor the curve holds that anchor's y, the second of its four numbers.
  return c[n - 3];
}

double EffectItemNumber::getValue(const EffectContext& context) const {
  // context.position is relative to a section, so an item that ignores sections needs a position
  // measured over the whole object.
  if (flags & kIgnoreSections) {
    const EffectTimePosition whole = EffectTimePosition::wholeObject(objectOf(context), context.time);
    return movement->getValue(*this, whole, context);
  }
  return movement->getValue(*this, context.position, context);
}

double EffectItemNumber::getValueAtFrame(const EffectContext& context, int32_t frame) const {
  const TimelineObject& object = objectOf(context);
  const EffectTimePosition position = (flags & kIgnoreSections) ? EffectTimePosition::wholeObject(object, frame)
                                                                : EffectTimePosition::atTime(object, frame, frame);
  return movement->getValue(*this, position, context);
}

namespace {
int32_t wholeFrame(double time) {
  const double f = std::floor(time);
  // Written as a negated test so that NaN also ends here and does not reach the cast.
  if (!(f > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (f >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}
}  // namespace

// Passes both the whole frame and the exact time. Flooring sends -0.5 to frame -1, where a plain
// cast would give 0.
double EffectItemNumber::getValueAtTime(const EffectContext& context, double frame) const {
  const TimelineObject& object = objectOf(context);
  const EffectTimePosition position = (flags & kIgnoreSections)
                                          ? EffectTimePosition::wholeObject(object, frame)
                                          : EffectTimePosition::atTime(object, wholeFrame(frame), frame);
  return movement->getValue(*this, position, context);
}

double EffectItemNumber::getSectionPosition(const EffectContext& context, double frame) const {
  const TimelineObject& object = objectOf(context);
  if (flags & kIgnoreSections) return EffectTimePosition::wholeObject(object, frame).objectPosition;
  const EffectTimePosition p = EffectTimePosition::atTime(object, wholeFrame(frame), frame);
  // Offset 15 in section 1 of length 30 gives 1.5.
  return p.section + p.offset / p.sectionLength;
}

// Finds the member that lies step places away, wrapping around the group. The item itself is
// returned when it is not in a linked group or when the sibling has another movement or other
// flags, so the result can be used without a null test.
const EffectItemNumber& EffectItemNumber::getGroupSibling(int32_t step) const {
  if (!group || !group->linked || group->members.empty()) return *this;
  const auto& members = group->members;
  const auto self = std::find(members.begin(), members.end(), this);
  if (self == members.end()) return *this;
  const int64_t count = static_cast<int64_t>(members.size());
  int64_t at = ((self - members.begin()) + step) % count;
  // The remainder keeps the sign of a negative step: from the first of three members, step -1
  // gives -1, which becomes index 2.
  if (at < 0) at += count;
  const EffectItemNumber* sibling = members[static_cast<size_t>(at)];
  if (sibling->movement != movement || sibling->flags != flags) return *this;
  return *sibling;
}

// Built from the label, scale and range but not from the values, so editing a value keeps the
// seed, while two items alike in all of these share it. Unsigned arithmetic lets the shifts drop
// high bits without overflow.
int32_t EffectItemNumber::getRandomSeed() const {
  const uint64_t h = hashLabelUtf16(label);
  uint32_t s = (static_cast<uint32_t>(scale) << 8) ^ static_cast<uint32_t>(maxValue);
  s = (s << 8) ^ static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(minValue) ^ static_cast<uint32_t>(h);
  return static_cast<int32_t>(s);
}

}  // namespace Effect
