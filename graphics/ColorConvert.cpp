/*
 * Converts between RGB, HSV and 8-bit colour with functions that share no state.
 */
#include "graphics/ColorConvert.h"

#include <algorithm>
#include <cmath>

namespace Media {

ColorHSV convertRgbToHsv(float r, float g, float b) {
  const float value = std::max({r, g, b});
  const float d = value - std::min({r, g, b});
  float raw = 0;
  if (d != 0) {
    // On a tie red wins, then green.
    if (r == value) {
      raw = (g - b) / d;
    } else if (g == value) {
      raw = (b - r) / d + 2;
    } else {
      raw = (r - g) / d + 4;
    }
  }
  // With red largest and blue above green, raw is negative and fmod keeps the sign, so a full turn
  // is added: (1, 0, 1) gives raw -1, then -1/6, then hue 5/6.
  float hue = std::fmod(raw / 6.0f, 1.0f);
  if (hue < 0) hue += 1.0f;
  return {hue, value > 0 ? d / value : 0.0f, value};
}

System::ColorRGBA convertHsvToRgb(float h, float s, float v) {
  float a = std::fmod(h, 1.0f) * 6.0f;
  if (a < 0) a += 6.0f;
  const float m = (1 - s) * v;
  const float k = v - m;
  // The whole part of a picks the sixth of the colour circle. The default takes 5 and also 6,
  // which a tiny negative hue can round up to; there it gives the same colour as hue 0.
  switch (static_cast<int>(a)) {
    case 0: return {v, k * a + m, m, 1};
    case 1: return {k * (2 - a) + m, v, m, 1};
    case 2: return {m, v, k * (a - 2) + m, 1};
    case 3: return {m, k * (4 - a) + m, v, 1};
    case 4: return {k * (a - 4) + m, m, v, 1};
    default: return {v, m, k * (6 - a) + m, 1};
  }
}

std::array<uint8_t, 3> convertColorToBytes(const System::ColorRGBA& color) {
  auto byte = [](float c) {
    if (!(c == c)) return uint8_t{0};  // NaN
    return static_cast<uint8_t>(std::clamp(std::round(c * 255.0f), 0.0f, 255.0f));
  };
  return {byte(color.r), byte(color.g), byte(color.b)};
}

}  // namespace Media
