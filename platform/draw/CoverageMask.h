#pragma once

#include <cstdint>
#include <memory>

#include "platform/draw/DrawTypes.h"
#include "platform/draw/Geometry.h"
#include "platform/draw/StrokeStyle.h"

struct _cairo_surface;

namespace Platform::Draw {

class TextLayout;

// The coverage of a path, filled or stroked, rasterised once by the canvas's rasteriser into an
// 8-bit mask and then drawn in any brush at whole-pixel positions (Canvas::fillMask): drawn at
// (x, y) it covers what the path drawn at (x + phase.x, y + phase.y) covers. Immutable once made.
class CoverageMask {
 public:
  static std::shared_ptr<CoverageMask> fill(const PathGeometry& path, const Point& phase);
  static std::shared_ptr<CoverageMask> stroke(const PathGeometry& path, float width, const StrokeStyle* style,
                                              const Point& phase);
  // The glyphs of a layout drawn with its box's corner at the drawing position, cut to its box:
  // drawn in a solid brush, the pixels of drawing the layout itself, for a fraction of the cost.
  static std::shared_ptr<CoverageMask> text(const TextLayout& layout);
  ~CoverageMask();
  CoverageMask(const CoverageMask&) = delete;
  CoverageMask& operator=(const CoverageMask&) = delete;

  // Nothing covered (an empty path or no memory): nothing is drawn.
  bool empty() const { return surface_ == nullptr; }
  // Where the mask's top-left pixel lies from the drawing position.
  int32_t left() const { return left_; }
  int32_t top() const { return top_; }
  _cairo_surface* handle() const { return surface_; }

 private:
  CoverageMask() = default;
  static std::shared_ptr<CoverageMask> make(const PathGeometry& path, float width, const StrokeStyle* style,
                                            const Point& phase, bool stroked);
  _cairo_surface* surface_ = nullptr;
  int32_t left_ = 0, top_ = 0;
};

}  // namespace Platform::Draw
