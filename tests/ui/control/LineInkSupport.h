#pragma once

// The ink of a one-line edit's text as the screen shows it, so that a test can tell whether the
// whole line fits inside the edit's border.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "ui/control/EditControl.h"

namespace LineInkTest {

// The screens the shipped sizes are checked on: 96 DPI, and 144 DPI with "HighDpiMode" on.
inline const auto kScreenDpis = testing::Values(96.0, 144.0);
inline std::string scaleName(const testing::TestParamInfo<double>& info) {
  return "At" + std::to_string(static_cast<int>(info.param * 100 / 96)) + "Percent";
}

struct LineInk {
  int32_t glyphs = 0;    // runs of columns with ink, left to right
  int32_t firstRow = 0;  // the first and last row with ink, counted from the inner area's top
  int32_t lastRow = -1;
  int32_t rows = 0;  // the inner area's height
};

// Reads the edit's inner area (4 pixels inside its border, as the text is clipped) left of the
// caret, whose column would count as ink. Ink is whatever stands apart from the area's most common
// colour, the edit's background. False when the screen could not be read or shows no ink.
inline bool readLineInk(const Control::EditControl& e, LineInk& out) {
  const Window::MouseRect& r = e.controlRect;
  float cx = 0, cy = 0;
  const auto cell = e.textLayout->hitTestTextPosition(static_cast<uint32_t>(e.cursor), false, cx, cy);
  const int32_t caret = r.left + 4 - e.scrollX + static_cast<int32_t>(cell.left);
  const Platform::Point a = Platform::clientToScreen(e.window, {r.left + 4, r.top + 4});
  const Platform::Point b = Platform::clientToScreen(e.window, {caret - 1, r.top + r.height - 4});
  const int32_t w = b.x - a.x, h = b.y - a.y;
  std::vector<uint8_t> rgb;
  if (w <= 0 || h <= 0 || !Platform::SyntheticInput::captureScreen({a.x, a.y, b.x, b.y}, rgb) ||
      rgb.size() != static_cast<size_t>(w) * h * 3) {
    return false;
  }
  std::map<uint32_t, int> counts;
  for (size_t i = 0; i < rgb.size(); i += 3) ++counts[uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]];
  const uint32_t back = std::max_element(counts.begin(), counts.end(), [](const auto& p, const auto& q) {
                          return p.second < q.second;
                        })->first;
  const auto inked = [&](int32_t x, int32_t y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(rgb[i + c] - static_cast<int>((back >> (16 - 8 * c)) & 0xff)));
    return d > 48;
  };
  out = LineInk{0, h, -1, h};
  bool inRun = false;
  for (int32_t x = 0; x < w; ++x) {
    bool column = false;
    for (int32_t y = 0; y < h; ++y) {
      if (!inked(x, y)) continue;
      column = true;
      out.firstRow = std::min(out.firstRow, y);
      out.lastRow = std::max(out.lastRow, y);
    }
    if (column && !inRun) ++out.glyphs;
    inRun = column;
  }
  return out.glyphs > 0;
}

}  // namespace LineInkTest
