#pragma once

#include <cstdint>
#include <span>

#include "graphics/Direct2DService.h"
#include "platform/draw/Canvas.h"
#include "platform/draw/TextLayout.h"

namespace Media {

// A vector glyph in the unit square: at most one filled triangle (x0, y0, x1, y1, x2, y2), filled
// rectangles (left, top, right, bottom each) and round-capped lines (x0, y0, x1, y1, width each;
// the width is a fraction of the box height).
struct IconShape {
  const float* triangle = nullptr;
  std::span<const float> rectangles;
  std::span<const float> lines;
};

// The drawing record of a window, a window client or a control. A window owns its canvas and is
// its own owner; clients and controls placed in it share the window's canvas and owner, and draw
// in their own region and origin. Draw scopes nest freely: only the owner's outermost scope begins
// and ends the canvas's drawing.
// UI thread only.
class RenderTarget : public Direct2DInstance {
 public:
  // A window's own record: region and origin 0, no canvas yet, its own owner.
  RenderTarget();
  // The record of a client or control placed in a window.
  explicit RenderTarget(RenderTarget& window);
  virtual ~RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Opens a drawing region for the life of the scope (the canvas's drawing begins when the owner
  // had none open), moves the origin there and clips to it. An absolute scope takes window pixels;
  // a relative one is placed at the current region's corner.
  class DrawScope {
   public:
    DrawScope(RenderTarget& target, int32_t left, int32_t top, int32_t right, int32_t bottom, bool absolute);
    // Pops the clip, restores the region and origin and ends one level; a failing end of the
    // drawing is raised unless an exception is already passing.
    ~DrawScope() noexcept(false);
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

   private:
    void restoreRegion();

    RenderTarget& target_;
    RenderTarget& region_;
    int32_t savedX_, savedY_, savedWidth_, savedHeight_;
    int32_t savedOriginX_, savedOriginY_;
    bool clipped_ = false;
    int exceptions_;
  };

  // Ends one nesting level on the owner; the last one ends the canvas's drawing, and a failure
  // there raises "target->EndDraw".
  void endDraw();

  void fillRectangle(float left, float top, float right, float bottom, const Platform::Draw::Brush& brush);
  // The whole region, origin not added.
  void fillArea(const Platform::Draw::Brush& brush);
  // The outline inset by half a pixel on every side, so a one-pixel line covers whole pixels.
  void drawRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Platform::Draw::Brush& brush,
                     float strokeWidth, const Platform::Draw::StrokeStyle* style = nullptr);
  // From (x0 + 0.5, 0.5) to (x1 - 0.5, y1 - 0.5), corner radius 3, width 2.
  void drawRoundedRectangle(int32_t x0, int32_t x1, int32_t y1, const Platform::Draw::Brush& brush);
  // A straight line; without a style its ends are flat.
  void drawLine(float x0, float y0, float x1, float y1, const Platform::Draw::Brush& brush, float strokeWidth,
                const Platform::Draw::StrokeStyle* style = nullptr);
  // The closed polygon through count points (at least 1).
  void drawPath(const Platform::Draw::Point* points, int32_t count, const Platform::Draw::Brush& brush,
                float strokeWidth, const Platform::Draw::StrokeStyle* style);
  // The filled triangle through three points.
  void fillPath(const Platform::Draw::Point* points, const Platform::Draw::Brush& brush);
  // Closed polygons filled at once: polygon i takes the next sizes[i] points. One fill of many
  // small shapes costs far less than one fill each.
  void fillPolygons(std::span<const Platform::Draw::Point> points, std::span<const int32_t> sizes,
                    const Platform::Draw::Brush& brush);
  // Whole-pixel rectangles moved by the origin, each filled as fillRectangle would; a solid colour
  // is written straight into the pixels, so thousands of boxes cost little.
  void fillBoxes(std::span<const Platform::Draw::PixelArea> boxes, const Platform::Draw::Brush& brush);
  // Moves the pixels of the area (moved by the origin) by (dx, dy) inside it, cut to the clip; the
  // uncovered pixels keep their old values. False, nothing moved, when the clip is not whole pixels.
  bool moveArea(const Platform::Draw::PixelArea& area, int32_t dx, int32_t dy);
  // The brush through a coverage mask placed at the whole-pixel position (x, y) moved by the origin.
  void fillMask(const Platform::Draw::CoverageMask& mask, int32_t x, int32_t y, const Platform::Draw::Brush& brush);
  // The same cut to `within` (moved by the origin too).
  void fillMask(const Platform::Draw::CoverageMask& mask, int32_t x, int32_t y, const Platform::Draw::Brush& brush,
                const Platform::Draw::PixelArea& within);
  // A circle around (cx, cy), outlined or filled.
  void drawCircle(float cx, float cy, float radius, const Platform::Draw::Brush& brush, float strokeWidth,
                  const Platform::Draw::StrokeStyle* style = nullptr);
  void fillCircle(float cx, float cy, float radius, const Platform::Draw::Brush& brush);
  // Every icon coordinate maps to (scaleX * px + x, scaleY * py + y).
  void drawIcon(const IconShape& shape, float x, float y, float scaleX, float scaleY,
                const Platform::Draw::Brush& brush);
  void drawBitmap(Platform::Draw::Bitmap& bitmap, float x0, float y0, float x1, float y1, float opacity,
                  Platform::Draw::Interpolation interpolation);
  // A gradient from the left edge to the right edge (vertical: from the top to the middle, the
  // lower half keeping the end colour), its points moved to the rectangle. A horizontal one over
  // whole pixels is written as a box of column colours (Canvas::fillGradientBox).
  void fillRectangleGradient(float left, float top, float right, float bottom,
                             Platform::Draw::LinearGradientBrush& brush);
  void fillRectangleGradientVertical(float left, float top, float right, float bottom,
                                     Platform::Draw::LinearGradientBrush& brush);
  // The text in its full length in a box from (x, y); a width or height of 0 reaches the region's
  // right or bottom edge. Clipped to the box.
  void drawText(const wchar_t* text, const Platform::Draw::TextFormat& format, const Platform::Draw::Brush& brush,
                int32_t x, int32_t y, int32_t w, int32_t h);
  // The layout with its box's corner at (x, y), clipped to the box.
  void drawTextLayout(float x, float y, const Platform::Draw::TextLayout& layout, const Platform::Draw::Brush& brush);

  // The canvas drawn on: the owner's (a window replaces its canvas when it is re-created).
  Platform::Draw::Canvas* getTarget() const { return owner->target; }

  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t originX = 0, originY = 0;
  int32_t count = 0;
  Platform::Draw::Canvas* target = nullptr;
  RenderTarget* owner;

 private:
  std::shared_ptr<Platform::Draw::PathGeometry> makeCircle(float cx, float cy, float radius, const char* place) const;
  std::shared_ptr<Platform::Draw::PathGeometry> makePolygon(const Platform::Draw::Point* points, int32_t count,
                                                            const char* place) const;
};

}  // namespace Media
