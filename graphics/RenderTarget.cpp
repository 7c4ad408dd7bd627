/*
 * Draws shapes, text, masks and bitmaps on a 2D target, turning coordinates local to the current
 * region into target coordinates by adding originX and originY. A DrawScope sets a region, its
 * origin and, if the region changed, a clip; its destructor puts the previous state back. Scopes
 * nest through a count on the owner, so the first opens the drawing and the last closes it.
 * Circles and polygons become geometries with the origin already added.
 */
#include "graphics/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "foundation/Exception.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/ResourceText.h"

namespace Media {

namespace Draw = Platform::Draw;

RenderTarget::RenderTarget() : owner(this) {}

// Copies the window's owner instead of taking its address, so a target made from another derived
// target still counts on the first one.
RenderTarget::RenderTarget(RenderTarget& window)
    : Direct2DInstance(window.Direct2D), target(window.target), owner(window.owner) {}

// A failure up to beginDraw() comes before the count is raised, so the count needs no undoing.
// Relative edges are offsets from the saved corner: inside a region at (100, 50), edges 10, 20,
// 60, 40 give one at (110, 70), 50 wide and 20 high.
RenderTarget::DrawScope::DrawScope(RenderTarget& target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   bool absolute)
    : target_(target), region_(target), exceptions_(std::uncaught_exceptions()) {
  RenderTarget& owner = *target.owner;
  if (owner.count == 0) {
    if (!owner.target)
      throw System::makeException("Media::RenderTarget::DrawScope::DrawScope", "render target not created.");
    owner.target->beginDraw();
  }
  ++owner.count;
  savedX_ = region_.x;
  savedY_ = region_.y;
  savedWidth_ = region_.width;
  savedHeight_ = region_.height;
  savedOriginX_ = region_.originX;
  savedOriginY_ = region_.originY;
  const int32_t width = right - left, height = bottom - top;
  if (absolute) {
    // The region is already this one, so no further clip is pushed, and clipped_, set only after a
    // push, keeps the destructor from popping one. The origin is still set, as it may differ from
    // the corner.
    if (left == savedX_ && top == savedY_ && width == savedWidth_ && height == savedHeight_) {
      region_.originX = left;
      region_.originY = top;
      return;
    }
    region_.x = left;
    region_.y = top;
  } else {
    region_.x = savedX_ + left;
    region_.y = savedY_ + top;
  }
  region_.width = width;
  region_.height = height;
  region_.originX = region_.x;
  region_.originY = region_.y;
  // A constructor that throws gets no destructor call, so the region and the count are put back
  // here; otherwise the count would stay raised and the drawing open.
  try {
    owner.target->pushAxisAlignedClip({static_cast<float>(region_.x), static_cast<float>(region_.y),
                                       static_cast<float>(region_.x + width), static_cast<float>(region_.y + height)},
                                      Draw::AntialiasMode::Aliased);
    clipped_ = true;
  } catch (...) {
    restoreRegion();
    target_.endDraw();
    throw;
  }
}

// Declared noexcept(false) because closing the last scope can throw, and a destructor is noexcept
// by default. The clip is popped first, while the drawing is still open, since endDraw() may close
// it.
RenderTarget::DrawScope::~DrawScope() noexcept(false) {
  if (clipped_) target_.owner->target->popAxisAlignedClip();
  restoreRegion();
  // Compares with the number taken at construction so that a scope living wholly inside some other
  // unwinding still reports its own failure: 1 then and 1 now is a normal exit, 0 then and 1 now
  // is not.
  if (std::uncaught_exceptions() > exceptions_) {
    // Unwinding already: keep the count balanced, but let the first error be the one reported.
    try {
      target_.endDraw();
    } catch (const std::exception&) {
    }
    return;
  }
  target_.endDraw();
}

void RenderTarget::DrawScope::restoreRegion() {
  region_.x = savedX_;
  region_.y = savedY_;
  region_.width = savedWidth_;
  region_.height = savedHeight_;
  region_.originX = savedOriginX_;
  region_.originY = savedOriginY_;
}

// With two nested scopes the inner call takes the count from 2 to 1 and stops; the outer one
// reaches 0 and ends the drawing. The count falls before the status is checked, so after a failure
// the next scope starts a new drawing.
void RenderTarget::endDraw() {
  RenderTarget& o = *owner;
  if (o.count <= 0) return;
  if (--o.count == 0) {
    const Draw::Status status = o.target->endDraw();
    if (status != Draw::kOk)
      throw System::makeFailedCallException("target->EndDraw", "Media::RenderTarget::endDraw", status);
  }
}

void RenderTarget::fillRectangle(float left, float top, float right, float bottom, const Draw::Brush& brush) {
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  getTarget()->fillRectangle({left + ox, top + oy, right + ox, bottom + oy}, brush);
}

// x and y are already target coordinates, so adding the origin as the other methods do would shift
// the area twice.
void RenderTarget::fillArea(const Draw::Brush& brush) {
  getTarget()->fillRectangle(
      {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width), static_cast<float>(y + height)},
      brush);
}

void RenderTarget::drawRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Draw::Brush& brush,
                                 float strokeWidth, const Draw::StrokeStyle* style) {
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  // Half a pixel inwards puts the line on pixel centres: edges 10 and 20 become 10.5 and 19.5, so
  // a stroke of width 1 fills pixels 10 and 19 exactly.
  getTarget()->drawRectangle({x0 + 0.5f + ox, y0 + 0.5f + oy, x1 - 0.5f + ox, y1 - 0.5f + oy}, brush, strokeWidth,
                             style);
}

void RenderTarget::drawRoundedRectangle(int32_t x0, int32_t x1, int32_t y1, const Draw::Brush& brush) {
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  getTarget()->drawRoundedRectangle({x0 + 0.5f + ox, 0.5f + oy, x1 - 0.5f + ox, y1 - 0.5f + oy}, 3.0f, 3.0f, brush,
                                    2.0f);
}

void RenderTarget::drawLine(float x0, float y0, float x1, float y1, const Draw::Brush& brush, float strokeWidth,
                            const Draw::StrokeStyle* style) {
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  getTarget()->drawLine({x0 + ox, y0 + oy}, {x1 + ox, y1 + oy}, brush, strokeWidth, style);
}

// The first point is read unchecked, so count must be at least 1. Closing the figure adds the edge
// from the last point to the first. The current origin is built in, so the geometry fits only this
// origin.
std::shared_ptr<Draw::PathGeometry> RenderTarget::makePolygon(const Draw::Point* points, int32_t count,
                                                              const char* place) const {
  std::shared_ptr<Draw::PathGeometry> path = Direct2D.factory->createPathGeometry();
  Draw::PathGeometry::Sink* sink = path->open();
  if (!sink) throw System::makeFailedCallException("path->Open", place, Draw::kWrongState);
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  sink->beginFigure({points[0].x + ox, points[0].y + oy}, Draw::FigureBegin::Filled);
  for (int32_t i = 1; i < count; ++i) sink->addLine({points[i].x + ox, points[i].y + oy});
  sink->endFigure(Draw::FigureEnd::Closed);
  if (const Draw::Status s = sink->close(); s != Draw::kOk)
    throw System::makeFailedCallException("slink->Close", place, s);
  return path;
}

void RenderTarget::drawPath(const Draw::Point* points, int32_t count, const Draw::Brush& brush, float strokeWidth,
                            const Draw::StrokeStyle* style) {
  if (count < 1) return;
  const auto path = makePolygon(points, count, "Media::RenderTarget::drawPath");
  getTarget()->drawGeometry(*path, brush, strokeWidth, style);
}

std::shared_ptr<Draw::PathGeometry> RenderTarget::makeCircle(float cx, float cy, float radius,
                                                             const char* place) const {
  std::shared_ptr<Draw::PathGeometry> path = Direct2D.factory->createPathGeometry();
  Draw::PathGeometry::Sink* sink = path->open();
  if (!sink) throw System::makeFailedCallException("path->Open", place, Draw::kWrongState);
  const float x = cx + static_cast<float>(originX), y = cy + static_cast<float>(originY);
  // Two half arcs: one arc from a point back to itself would draw nothing.
  sink->beginFigure({x - radius, y}, Draw::FigureBegin::Filled);
  // Around a centre at (50, 50) with radius 10 the outline runs from (40, 50) to (60, 50) and
  // back; both arcs turn the same way, so they form opposite halves.
  sink->addArc({{x + radius, y}, {radius, radius}});
  sink->addArc({{x - radius, y}, {radius, radius}});
  sink->endFigure(Draw::FigureEnd::Closed);
  if (const Draw::Status s = sink->close(); s != Draw::kOk)
    throw System::makeFailedCallException("slink->Close", place, s);
  return path;
}

void RenderTarget::drawCircle(float cx, float cy, float radius, const Draw::Brush& brush, float strokeWidth,
                              const Draw::StrokeStyle* style) {
  const auto path = makeCircle(cx, cy, radius, "Media::RenderTarget::drawCircle");
  getTarget()->drawGeometry(*path, brush, strokeWidth, style);
}

void RenderTarget::fillCircle(float cx, float cy, float radius, const Draw::Brush& brush) {
  const auto path = makeCircle(cx, cy, radius, "Media::RenderTarget::fillCircle");
  getTarget()->fillGeometry(*path, brush);
}

void RenderTarget::fillPath(const Draw::Point* points, const Draw::Brush& brush) {
  const auto path = makePolygon(points, 3, "Media::RenderTarget::fillPath");
  getTarget()->fillGeometry(*path, brush);
}

// The polygons share one geometry and one fill, so a translucent brush is not laid down once per
// polygon. Sizes split the points in order: {3, 4} takes points 0 to 2, then 3 to 6.
void RenderTarget::fillPolygons(std::span<const Draw::Point> points, std::span<const int32_t> sizes,
                                const Draw::Brush& brush) {
  constexpr const char* place = "Media::RenderTarget::fillPolygons";
  if (sizes.empty()) return;
  std::shared_ptr<Draw::PathGeometry> path = Direct2D.factory->createPathGeometry();
  Draw::PathGeometry::Sink* sink = path->open();
  if (!sink) throw System::makeFailedCallException("path->Open", place, Draw::kWrongState);
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  size_t next = 0;
  for (const int32_t size : sizes) {
    // A size below 1 is caught before the cast could wrap it. The loop stops there, but figures
    // already added are still filled: with 7 points and sizes {3, 5}, 3 + 5 exceeds 7 and just the
    // triangle is drawn.
    if (size < 1 || next + static_cast<size_t>(size) > points.size()) break;
    sink->beginFigure({points[next].x + ox, points[next].y + oy}, Draw::FigureBegin::Filled);
    for (int32_t i = 1; i < size; ++i) sink->addLine({points[next + i].x + ox, points[next + i].y + oy});
    sink->endFigure(Draw::FigureEnd::Closed);
    next += static_cast<size_t>(size);
  }
  if (const Draw::Status s = sink->close(); s != Draw::kOk)
    throw System::makeFailedCallException("slink->Close", place, s);
  getTarget()->fillGeometry(*path, brush);
}

void RenderTarget::fillBoxes(std::span<const Draw::PixelArea> boxes, const Draw::Brush& brush) {
  getTarget()->fillBoxes(boxes, originX, originY, brush);
}

void RenderTarget::fillMask(const Draw::CoverageMask& mask, int32_t x0, int32_t y0, const Draw::Brush& brush) {
  getTarget()->fillMask(mask, x0 + originX, y0 + originY, brush);
}

void RenderTarget::fillMask(const Draw::CoverageMask& mask, int32_t x0, int32_t y0, const Draw::Brush& brush,
                            const Draw::PixelArea& within) {
  const Draw::PixelArea moved{within.left + originX, within.top + originY, within.right + originX,
                              within.bottom + originY};
  getTarget()->fillMask(mask, x0 + originX, y0 + originY, brush, &moved);
}

bool RenderTarget::moveArea(const Draw::PixelArea& area, int32_t dx, int32_t dy) {
  return getTarget()->moveArea({area.left + originX, area.top + originY, area.right + originX, area.bottom + originY},
                               dx, dy);
}

// Icon coordinates are scaled, then moved by (x0, y0): the rectangle 1, 2, 3, 4 at scale 2 and
// (10, 20) covers (12, 24) to (16, 28). An incomplete group at the end of a list is ignored.
void RenderTarget::drawIcon(const IconShape& shape, float x0, float y0, float scaleX, float scaleY,
                            const Draw::Brush& brush) {
  if (shape.triangle) {
    const float* t = shape.triangle;
    const Draw::Point points[3] = {{scaleX * t[0] + x0, scaleY * t[1] + y0},
                                   {scaleX * t[2] + x0, scaleY * t[3] + y0},
                                   {scaleX * t[4] + x0, scaleY * t[5] + y0}};
    fillPath(points, brush);
  }
  for (size_t i = 0; i + 4 <= shape.rectangles.size(); i += 4) {
    const float* r = &shape.rectangles[i];
    fillRectangle(scaleX * r[0] + x0, scaleY * r[1] + y0, scaleX * r[2] + x0, scaleY * r[3] + y0, brush);
  }
  if (shape.lines.empty()) return;
  const Draw::StrokeStyle* round = Resource::StrokeStyleResource().roundStyle();
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  for (size_t i = 0; i + 5 <= shape.lines.size(); i += 5) {
    const float* l = &shape.lines[i];
    // These lines go straight to the target, so the origin is added here; fillPath() and
    // fillRectangle() add it themselves. The stroke width follows scaleY alone.
    getTarget()->drawLine({scaleX * l[0] + x0 + ox, scaleY * l[1] + y0 + oy},
                          {scaleX * l[2] + x0 + ox, scaleY * l[3] + y0 + oy}, brush, scaleY * l[4], round);
  }
}

void RenderTarget::drawBitmap(Draw::Bitmap& bitmap, float x0, float y0, float x1, float y1, float opacity,
                              Draw::Interpolation interpolation) {
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  getTarget()->drawBitmap(bitmap, {x0 + ox, y0 + oy, x1 + ox, y1 + oy}, opacity, interpolation);
}

void RenderTarget::fillRectangleGradient(float left, float top, float right, float bottom,
                                         Draw::LinearGradientBrush& brush) {
  // Infinity and NaN fail this test, and the bound keeps the conversion to int32_t in range.
  const auto whole = [](float v) { return v == std::floor(v) && std::fabs(v) < 1e9f; };
  if (whole(left) && whole(top) && whole(right) && whole(bottom) && left <= right && top <= bottom) {
    getTarget()->fillGradientBox({static_cast<int32_t>(left) + originX, static_cast<int32_t>(top) + originY,
                                  static_cast<int32_t>(right) + originX, static_cast<int32_t>(bottom) + originY},
                                 brush);
    return;
  }
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  const float middle = (top + bottom) * 0.5f + oy;
  // Brush points are in target coordinates, hence the origin, while fillRectangle() takes local
  // edges and adds it itself. The equal y values make the colour change along x only. The caller's
  // brush keeps these points afterwards.
  brush.setStartPoint({left + ox, middle});
  brush.setEndPoint({right + ox, middle});
  fillRectangle(left, top, right, bottom, brush);
}

void RenderTarget::fillRectangleGradientVertical(float left, float top, float right, float bottom,
                                                 Draw::LinearGradientBrush& brush) {
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  const float centre = (left + right) * 0.5f + ox;
  brush.setStartPoint({centre, top + oy});
  // The gradient ends halfway down: from 0 to 40 it finishes at 20, and the lower half gets what
  // the brush's extend mode gives.
  brush.setEndPoint({centre, (top + bottom) * 0.5f + oy});
  fillRectangle(left, top, right, bottom, brush);
}

void RenderTarget::drawText(const wchar_t* text, const Draw::TextFormat& format, const Draw::Brush& brush, int32_t x0,
                            int32_t y0, int32_t w, int32_t h) {
  // Zero width or height means up to the region's edge, which is in target coordinates, so the
  // origin is taken off: with x 110, width 50 and originX 110, text at x0 5 gets 50 - 5 = 45. Text
  // starting past the edge gets 0, not a negative size.
  const int32_t right = w != 0 ? x0 + w : x + width - originX;
  const int32_t bottom = h != 0 ? y0 + h : y + height - originY;
  std::shared_ptr<Draw::TextLayout> layout = Resource::TextLayout::create(format, text, 0);
  layout->setMaxWidth(static_cast<float>(std::max(right - x0, 0)));
  layout->setMaxHeight(static_cast<float>(std::max(bottom - y0, 0)));
  drawTextLayout(static_cast<float>(x0), static_cast<float>(y0), *layout, brush);
}

void RenderTarget::drawTextLayout(float x0, float y0, const Draw::TextLayout& layout, const Draw::Brush& brush) {
  getTarget()->drawTextLayout({x0 + static_cast<float>(originX), y0 + static_cast<float>(originY)}, layout, brush,
                              true);
}

}  // namespace Media
