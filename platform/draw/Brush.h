#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/draw/DrawTypes.h"

struct _cairo;
struct _cairo_pattern;

namespace Platform::Draw {

// What fills and strokes paint with. Brushes do not belong to one canvas: any canvas can use any
// brush. A brush is used by one thread at a time.
class Brush {
 public:
  virtual ~Brush() = default;
  // Makes the brush the source of a cairo context (layer internal).
  virtual void applyTo(_cairo* context) const = 0;
};

class SolidColorBrush final : public Brush {
 public:
  explicit SolidColorBrush(const Color& color) : color_(color) {}
  const Color& getColor() const { return color_; }
  void setColor(const Color& color) { color_ = color; }
  void applyTo(_cairo* context) const override;

 private:
  Color color_;
};

struct GradientStop {
  float position = 0;
  Color color;
};

// A linear gradient between two points in canvas coordinates. Colours are interpolated in the
// stored (sRGB, gamma 2.2) values; beyond the ends the end colours continue (clamp).
class LinearGradientBrush final : public Brush {
 public:
  explicit LinearGradientBrush(std::vector<GradientStop> stops);
  ~LinearGradientBrush() override;
  LinearGradientBrush(const LinearGradientBrush&) = delete;
  LinearGradientBrush& operator=(const LinearGradientBrush&) = delete;

  void setStartPoint(const Point& p);
  void setEndPoint(const Point& p);
  Point getStartPoint() const { return start_; }
  Point getEndPoint() const { return end_; }
  const std::vector<GradientStop>& getStops() const { return stops_; }
  void applyTo(_cairo* context) const override;
  // The colours of the stops spread from x = 0 to x = width over one row of pixels, one per column,
  // premultiplied as an ARGB32 image holds them: what cairo fills a row with. Made once per width
  // and kept with the brush (at most kRowCacheLimit pixels); `opaque` tells whether every one is.
  // Null when the row cannot be made.
  const uint32_t* rowColours(int32_t width, bool& opaque) const;

  static constexpr size_t kRowCacheLimit = size_t{1} << 20;

 private:
  struct Row {
    std::vector<uint32_t> colours;
    bool opaque = false;
  };

  std::vector<GradientStop> stops_;
  mutable std::unordered_map<int32_t, Row> rows_;
  mutable size_t rowPixels_ = 0;
  Point start_;
  Point end_;
  // Rebuilt on first use after the points changed.
  mutable _cairo_pattern* pattern_ = nullptr;
};

}  // namespace Platform::Draw
