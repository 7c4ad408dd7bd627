#pragma once

// The ink of menu rows on the screen, for tests that check marks and texts at known pixels.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/SyntheticInput.h"
#include "platform/window/WindowTypes.h"

namespace TestSupport {

// The ink of one shown row of a menu: where its pixels are darker than the menu's light ground.
struct RowInk {
  int32_t width = 0, height = 0;
  std::vector<bool> dark;  // row by row

  bool at(int32_t x, int32_t y) const { return dark[static_cast<size_t>(y * width + x)]; }
  // The first and last column with ink within [from, to), -1 when none.
  int32_t leftmost(int32_t from, int32_t to) const {
    for (int32_t x = from; x < to; ++x) {
      for (int32_t y = 0; y < height; ++y) {
        if (at(x, y)) return x;
      }
    }
    return -1;
  }
  int32_t rightmost() const {
    for (int32_t x = width - 1; x >= 0; --x) {
      for (int32_t y = 0; y < height; ++y) {
        if (at(x, y)) return x;
      }
    }
    return -1;
  }
  // The ink in the columns [0, to), cut to its bounding box, as text rows of "#" and ".".
  std::vector<std::string> mark(int32_t to) const {
    int32_t x0 = to, x1 = -1, y0 = height, y1 = -1;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < to; ++x) {
        if (!at(x, y)) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    std::vector<std::string> out;
    for (int32_t y = y0; y <= y1; ++y) {
      std::string line;
      for (int32_t x = x0; x <= x1; ++x) line += at(x, y) ? '#' : '.';
      out.push_back(line);
    }
    return out;
  }
};

inline bool captureInk(const Platform::Rect& r, RowInk& ink) {
  std::vector<uint8_t> rgb;
  if (!Platform::SyntheticInput::captureScreen(r, rgb)) return false;
  ink.width = r.right - r.left;
  ink.height = r.bottom - r.top;
  if (rgb.size() != static_cast<size_t>(ink.width * ink.height * 3)) return false;
  ink.dark.assign(static_cast<size_t>(ink.width * ink.height), false);
  size_t light = 0;
  for (size_t i = 0; i < ink.dark.size(); ++i) {
    const int luminance = (rgb[i * 3] * 3 + rgb[i * 3 + 1] * 6 + rgb[i * 3 + 2]) / 10;
    ink.dark[i] = luminance < 150;
    light += luminance > 200;
  }
  // A row not drawn yet is black.
  return light > ink.dark.size() / 2 && ink.rightmost() >= 0;
}

inline size_t differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return SIZE_MAX;
  size_t n = 0;
  for (size_t y = 0; y < a.size(); ++y) {
    if (a[y].size() != b[y].size()) return SIZE_MAX;
    for (size_t x = 0; x < a[y].size(); ++x) n += a[y][x] != b[y][x];
  }
  return n;
}

}  // namespace TestSupport
