/*
 * Converts between a decimal frame rate and an integer rate/scale pair, asking the section's
 * entries first and falling back to arithmetic. The overloads without a section fetch it from the
 * setting service and call the others. Entries whose key or value does not parse are passed over
 * in both directions.
 */
#include "foundation/FrameRate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/NumberText.h"
#include "foundation/SettingService.h"

namespace Edit {

namespace {

// "rate/scale" or "rate"; false when a part is not an integer.
bool readPair(const System::IniFile::VALUE& value, RateScale& pair) {
  // split returns at least one piece, so the first is there even for an empty text. "30000/1001"
  // gives 30000 and 1001, "25" gives scale 1.
  const auto pieces = value.split("/");
  const auto rate = System::NumberText::parseInt32(pieces[0].text.c_str());
  if (!rate) return false;
  pair.rate = *rate;
  pair.scale = 1;
  if (pieces.size() >= 2) {
    const auto scale = System::NumberText::parseInt32(pieces[1].text.c_str());
    if (!scale) return false;
    pair.scale = *scale;
  }
  return true;
}

System::IniFile::SectionRef settingsFrameRates() {
  static const System::IniFile none;
  const Setting::SettingService* service = Setting::SettingService::instance();
  return service ? service->frameRateSection.section() : none.getSection("FrameRate");
}

}  // namespace

RateScale toRateScale(double x, const System::IniFile::SectionRef& frameRates) {
  for (const auto* entry : frameRates.keys().entries()) {
    const auto key = System::NumberText::parseDouble(entry->first.c_str());
    if (!key || *key != x) continue;
    RateScale pair;
    if (readPair(entry->second, pair)) return pair;
  }
  // A decimal pair with a millionth as the unit, reduced by factors of ten only.
  int64_t scale = 1000000;
  // 29.97 becomes 29970000 over 1000000 and is reduced below to 2997 over 100; 30 ends at 30 over
  // 1, where the scale test stops the loop.
  const double scaled = std::round(x * 1000000.0);
  constexpr double limit = static_cast<double>(std::numeric_limits<int64_t>::max() / 2);
  // Infinity and NaN become 0, and the clamp comes before the cast because converting an
  // out-of-range double to an integer is undefined.
  int64_t rate = std::isfinite(scaled) ? static_cast<int64_t>(std::clamp(scaled, -limit, limit)) : 0;
  while (scale > 1 && rate % 10 == 0) {
    rate /= 10;
    scale /= 10;
  }
  // A rate beyond 32 bits cannot be stored; keep the nearest that can.
  rate = std::clamp<int64_t>(rate, INT32_MIN, INT32_MAX);
  return {static_cast<int32_t>(rate), static_cast<int32_t>(scale)};
}

double toFrameRate(int32_t rate, int32_t scale, const System::IniFile::SectionRef& frameRates) {
  for (const auto* entry : frameRates.keys().entries()) {
    RateScale pair;
    if (!readPair(entry->second, pair) || pair.rate != rate || pair.scale != scale) continue;
    if (const auto key = System::NumberText::parseDouble(entry->first.c_str())) return *key;
  }
  return static_cast<double>(rate) / static_cast<double>(scale);
}

RateScale toRateScale(double frameRate) { return toRateScale(frameRate, settingsFrameRates()); }

double toFrameRate(int32_t rate, int32_t scale) { return toFrameRate(rate, scale, settingsFrameRates()); }

}  // namespace Edit
