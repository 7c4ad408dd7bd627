/*
 * Turns a path or a text layout into an 8-bit cairo surface plus the offset of its top-left pixel.
 * Paths go through one helper twice, first to measure and then to draw, so the measured box and
 * the drawn pixels agree; text takes its box from the layout. The factories start from an empty
 * mask and add the surface only when there is an area and cairo could allocate it, so callers get
 * a non-null mask whose empty() may be true.
 */
#include "platform/draw/CoverageMask.h"

#include <cairo.h>

#include <cmath>

#include "platform/draw/TextLayout.h"

namespace Platform::Draw {

namespace {

// Puts the path and its fill rule or stroke settings on the context but draws nothing; the caller
// follows with the matching extents, fill or stroke call.
void paint(cairo_t* context, const PathGeometry& path, float width, const StrokeStyle* style, const Point& phase,
           bool stroked) {
  path.appendTo(context, phase, !stroked);
  if (stroked) {
    StrokeStyle::applyTo(context, style, width);
  } else {
    cairo_set_fill_rule(context,
                        path.fillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  }
}

}  // namespace

std::shared_ptr<CoverageMask> CoverageMask::fill(const PathGeometry& path, const Point& phase) {
  return make(path, 0, nullptr, phase, false);
}

std::shared_ptr<CoverageMask> CoverageMask::stroke(const PathGeometry& path, float width, const StrokeStyle* style,
                                                   const Point& phase) {
  return make(path, width, style, phase, true);
}

std::shared_ptr<CoverageMask> CoverageMask::make(const PathGeometry& path, float width, const StrokeStyle* style,
                                                 const Point& phase, bool stroked) {
  std::shared_ptr<CoverageMask> mask(new CoverageMask());
  // The extents first, on a scratch context; one pixel more on each side for the antialiasing.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* context = cairo_create(scratch);
    paint(context, path, width, style, phase, stroked);
    if (stroked) {
      cairo_stroke_extents(context, &x1, &y1, &x2, &y2);
    } else {
      cairo_fill_extents(context, &x1, &y1, &x2, &y2);
    }
    cairo_destroy(context);
    cairo_surface_destroy(scratch);
  }
  // Written as negations so that NaN extents also end here instead of reaching the integer casts.
  if (!(x2 > x1) || !(y2 > y1)) return mask;
  // With extents 2.3 to 5.6, left_ is 2 - 1 = 1 and the width 6 + 1 - 1 = 6, so the mask holds
  // pixels 1 to 6.
  mask->left_ = static_cast<int32_t>(std::floor(x1)) - 1;
  mask->top_ = static_cast<int32_t>(std::floor(y1)) - 1;
  const int32_t w = static_cast<int32_t>(std::ceil(x2)) + 1 - mask->left_;
  const int32_t h = static_cast<int32_t>(std::ceil(y2)) + 1 - mask->top_;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return mask;
  }
  cairo_t* context = cairo_create(surface);
  // Shifts the measured box so that its top-left pixel falls on (0, 0) of the surface.
  cairo_translate(context, -mask->left_, -mask->top_);
  paint(context, path, width, style, phase, stroked);
  if (stroked) {
    cairo_stroke(context);
  } else {
    cairo_fill(context);
  }
  cairo_destroy(context);
  cairo_surface_flush(surface);
  // The mask owns the surface from here and its destructor releases it.
  mask->surface_ = surface;
  return mask;
}

std::shared_ptr<CoverageMask> CoverageMask::text(const TextLayout& layout) {
  std::shared_ptr<CoverageMask> mask(new CoverageMask());
  const PixelArea ink = layout.inkArea();
  if (ink.right <= ink.left || ink.bottom <= ink.top) return mask;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, ink.right - ink.left, ink.bottom - ink.top);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return mask;
  }
  // Glyphs laid over an empty mask leave their own coverage, which a brush through the mask puts
  // on the pixels as drawing the glyphs would.
  cairo_t* context = cairo_create(surface);
  cairo_set_source_rgba(context, 0, 0, 0, 1);
  layout.drawTo(context, {static_cast<float>(-ink.left), static_cast<float>(-ink.top)}, true);
  cairo_destroy(context);
  cairo_surface_flush(surface);
  mask->surface_ = surface;
  mask->left_ = ink.left;
  mask->top_ = ink.top;
  return mask;
}

CoverageMask::~CoverageMask() {
  if (surface_) cairo_surface_destroy(surface_);
}

}  // namespace Platform::Draw
