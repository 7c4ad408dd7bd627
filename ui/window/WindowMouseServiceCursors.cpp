// The program's own cursors: black shapes with a white edge, 32 x 32, the hot spot at (16, 9).

#include <array>
#include <cmath>
#include <functional>

#include "ui/window/WindowMouseService.h"

namespace Window {

namespace {

constexpr int kSize = 32;
using Mask = std::array<std::array<bool, kSize>, kSize>;
using Shape = std::function<bool(float x, float y)>;

bool inTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  const auto side = [](float px, float py, float qx, float qy, float rx, float ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  const float d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
  const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

Mask fill(const Shape& shape) {
  Mask mask{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) mask[y][x] = shape(x + 0.5f, y + 0.5f);
  }
  return mask;
}

// Left and right triangles either side of a vertical bar.
bool splitHorizontal(float x, float y) {
  return (x >= 15 && x < 17 && y >= 1 && y < 18) || inTriangle(x, y, 5, 9, 13, 4, 13, 14) ||
         inTriangle(x, y, 27, 9, 19, 4, 19, 14);
}

// Up and down triangles either side of a horizontal bar.
bool splitVertical(float x, float y) {
  return (y >= 8 && y < 10 && x >= 7 && x < 25) || inTriangle(x, y, 16, 0, 11, 6, 21, 6) ||
         inTriangle(x, y, 16, 18, 11, 12, 21, 12);
}

// A small four-pointed star.
bool colorPick(float x, float y) {
  const float dx = std::fabs(x - 16), dy = std::fabs(y - 9);
  // The star's edge: |dx|^0.5 + |dy|^0.5 within the outer radius.
  return std::sqrt(dx) + std::sqrt(dy) <= std::sqrt(6.5f);
}

}  // namespace

std::vector<uint8_t> WindowMouseService::drawProgramCursor(int32_t id) {
  Shape shape;
  switch (id) {
    case 129: shape = splitHorizontal; break;
    case 143: shape = splitVertical; break;
    case 130: shape = colorPick; break;
    default: return {};
  }
  const Mask body = fill(shape);
  std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      bool edge = false;
      for (int ny = y - 1; ny <= y + 1; ++ny) {
        for (int nx = x - 1; nx <= x + 1; ++nx) {
          if (ny >= 0 && nx >= 0 && ny < kSize && nx < kSize && body[ny][nx]) edge = true;
        }
      }
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
      if (body[y][x]) {
        p[3] = 0xFF;  // black
      } else if (edge) {
        p[0] = p[1] = p[2] = p[3] = 0xFF;  // white
      }
    }
  }
  return pixels;
}

}  // namespace Window
