#pragma once

#include <cstdint>

// Plain value types of the 2D drawing layer. Coordinates are device pixels, y downwards; colours are
// straight (not premultiplied) RGBA floats in 0..1.
namespace Platform::Draw {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  float width = 0, height = 0;
};

struct Rect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
};

// A rectangle of whole pixels: left and top inside, right and bottom just outside.
struct PixelArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelArea&) const = default;
};

enum class CapStyle { Flat, Square, Round, Triangle };
enum class LineJoin { Miter, Bevel, Round, MiterOrBevel };
enum class DashStyle { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
enum class AntialiasMode { PerPrimitive, Aliased };
enum class TextAntialiasMode { Default, ClearType, Grayscale, Aliased };
// MultiSampleLinear averages over the covered source pixels when shrinking (cairo's GOOD filter).
enum class Interpolation { NearestNeighbor, Linear, MultiSampleLinear };
enum class FillMode { Alternate, Winding };
enum class FigureBegin { Filled, Hollow };
enum class FigureEnd { Open, Closed };
enum class SweepDirection { CounterClockwise, Clockwise };
enum class ArcSize { Small, Large };

// A view of 32-bit pixels: premultiplied B, G, R, A bytes (B8G8R8A8), rows top first.
struct PixelRows {
  const uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes from one row to the next
};

}  // namespace Platform::Draw
