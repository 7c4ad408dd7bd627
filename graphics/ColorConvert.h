#pragma once

#include <array>
#include <cstdint>

#include "foundation/ColorText.h"

namespace Media {

struct ColorHSV {
  float h = 0, s = 0, v = 0;  // each 0..1; hue 1 is a full turn
};

ColorHSV convertRgbToHsv(float r, float g, float b);
// Alpha is 1.
System::ColorRGBA convertHsvToRgb(float h, float s, float v);
// Red, green and blue times 255, rounded half away from zero, limited to 0..255; alpha unused.
std::array<uint8_t, 3> convertColorToBytes(const System::ColorRGBA& color);

}  // namespace Media
