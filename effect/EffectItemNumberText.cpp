// The text form of number items in project, scene, alias, preset and default-effect files:
// "v0,v1,...,<movement>,<flags>" then "|" parameters and "|" time curve where present; an item
// without movement writes its value alone.
#include <cwchar>

#include "effect/EffectItemNumber.h"
#include "effect/ItemText.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

constexpr const char* kFromString = "Effect::EffectItemNumber::fromString";

bool isNoMove(const MovementBase& movement) { return std::wcscmp(movement.name, noMoveMovement().name) == 0; }

void appendList(std::string& out, std::span<const double> numbers) {
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i) out.push_back(',');
    ItemText::appendTrimmedDouble(out, numbers[i]);
  }
}

std::vector<double> parseList(const std::string& text) {
  std::vector<double> numbers;
  for (const std::string& field : System::splitString(text, ',')) {
    numbers.push_back(ItemText::parseDouble(field, kFromString));
  }
  return numbers;
}

}  // namespace

std::string EffectItemNumber::toString() const {
  if (isNoMove(*movement)) return getValueText(0);
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    out += getValueText(static_cast<int32_t>(i));
    out.push_back(',');
  }
  out += System::toNarrow(movement->name);
  out.push_back(',');
  out += std::to_string(flags);
  // The reader takes the second part as parameters exactly when the movement has default
  // parameters, so the part is always written then (a time curve after it is never mistaken for
  // parameters) and never otherwise.
  if (!movement->defaultParams.empty()) {
    out.push_back('|');
    appendList(out, movementParams.empty() ? std::span<const double>(movement->defaultParams)
                                           : std::span<const double>(movementParams));
  }
  if (!timeCurve.empty()) {
    out.push_back('|');
    appendList(out, timeCurve);
  }
  return out;
}

void EffectItemNumber::fromString(const std::string& text) {
  // Everything is parsed into locals first and committed at the end, so that a bad value never
  // leaves the item (and its animation) half replaced.
  const std::vector<std::string> parts = System::splitString(text, '|');
  const std::vector<std::string> fields = System::splitString(parts[0], ',');
  const size_t n = fields.size();

  if (n == 1) {
    const double v = ItemText::parseDouble(fields[0], kFromString);
    movement = &noMoveMovement();
    timeCurve.clear();
    flags = 0;
    resizeValues(1);
    setValue(v, 0);
    return;
  }
  if (n == 2) throw System::makeException(kFromString, "invalid effect parameter.");

  const MovementBase& newMovement = MovementCatalog::current().findMovement(System::toWide(fields[n - 2]));
  const int32_t newFlags = ItemText::parseInt(fields[n - 1], kFromString);
  std::vector<double> read;
  read.reserve(n - 2);
  for (size_t i = 0; i + 2 < n; ++i) read.push_back(ItemText::parseDouble(fields[i], kFromString));

  std::vector<double> newParams;
  std::vector<double> newCurve;
  if (parts.size() >= 2) {
    size_t curvePart = 1;
    if (!newMovement.defaultParams.empty()) {
      newParams = parseList(parts[1]);
      curvePart = 2;
    }
    if (newMovement.usesTimeCurve && curvePart < parts.size()) newCurve = parseList(parts[curvePart]);
  }

  movement = &newMovement;
  flags = newFlags;
  resizeValues(static_cast<int32_t>(n - 2));
  for (size_t i = 0; i < read.size() && i < values.size(); ++i) setValue(read[i], static_cast<int32_t>(i));
  movementParams = std::move(newParams);
  timeCurve = std::move(newCurve);
}

}  // namespace Effect
