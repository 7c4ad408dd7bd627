#pragma once

#include <cstdint>

#include "foundation/IniFile.h"

// Frame rates as an exact pair (frames per second = rate / scale) and as a decimal number. The
// pairs of the "FrameRate" section of "system.conf" (key: the decimal number, value: "rate/scale",
// or "rate" for scale 1) are preferred in both directions; the first matching entry wins.
// The section is only read, never added to: safe from any thread once the setting service exists.
namespace Edit {

struct RateScale {
  int32_t rate = 0;
  int32_t scale = 1;
  bool operator==(const RateScale&) const = default;
};

// With the "FrameRate" section of the setting service (none: no entries).
RateScale toRateScale(double frameRate);
double toFrameRate(int32_t rate, int32_t scale);

// With the given section.
RateScale toRateScale(double frameRate, const System::IniFile::SectionRef& frameRates);
double toFrameRate(int32_t rate, int32_t scale, const System::IniFile::SectionRef& frameRates);

}  // namespace Edit
