/*
 * Runs a drawing on an image surface or a window's back buffer and turns each drawing call into
 * cairo operations on one context. beginDraw() creates that context and pins the target surface;
 * endDraw() destroys it, hands back the first recorded failure and shows the result if there was
 * none. Shape calls build a path in the context, which stroke() or fill() then paints and uses up.
 * Clips push cairo's state and keep two parallel records: the changed areas for presenting, and a
 * whole-pixel rectangle that tells the direct pixel writers where they may write.
 */
#include "platform/draw/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/draw/CoverageMask.h"
#include "platform/draw/SvgDocument.h"
#include "platform/draw/TextLayout.h"

namespace Platform::Draw {

Canvas::Canvas(std::shared_ptr<Surface> surface) : surface_(std::move(surface)) {}

// Only the window's address is kept, so the window must outlive the canvas.
Canvas::Canvas(WindowSurface& window) : window_(&window) {}

Canvas::~Canvas() {
  if (context_) cairo_destroy(context_);
}

Surface& Canvas::surface() const {
  // While a drawing is open this is the surface beginDraw() picked; otherwise the window is asked
  // afresh, since a resize may have replaced its buffer.
  if (drawing_) return *drawing_;
  return window_ ? window_->backBuffer() : *surface_;
}

void Canvas::fail(Status status) {
  // The first failure wins. Passing kOk changes nothing, so callers can hand over a status without
  // testing it.
  if (error_ == kOk) error_ = status;
}

bool Canvas::ready() {
  if (context_) return true;
  fail(kWrongState);
  return false;
}

bool Canvas::canDraw() {
  if (!ready()) return false;
  // Without a clip there is no known bound on what the call touches, so the whole buffer counts as
  // changed. Pushing a clip goes through ready() instead, or it would set this too.
  if (clipDepth_ == 0) damageAll_ = true;
  return true;
}

void Canvas::beginDraw() {
  // A call made while no drawing was open is reported by this drawing's end.
  if (context_) return fail(kWrongState);
  clipDepth_ = 0;
  clipStack_.clear();
  damage_.clear();
  damageAll_ = false;
  drawing_ = window_ ? &window_->backBuffer() : surface_.get();
  if (window_) window_->drawingBegins();
  context_ = cairo_create(drawing_->handle());
  // A new cairo context starts with its own default, so the mode chosen earlier has to be applied
  // again.
  setAntialiasMode(antialias_);
}

Status Canvas::endDraw() {
  if (!context_) return kWrongState;
  if (clipDepth_ != 0) fail(kWrongState);
  // A cairo context keeps its first error and ignores later drawing, so one check here covers
  // every call since beginDraw(). It must come before the context is destroyed.
  fail(statusFromCairo(cairo_status(context_)));
  cairo_destroy(context_);
  context_ = nullptr;
  cairo_surface_flush(drawing_->handle());
  fail(drawing_->status());
  drawing_ = nullptr;
  const Status result = error_;
  // Cleared before presenting, so that the next drawing starts without this one's failure.
  error_ = kOk;
  if (window_) {
    if (result == kOk && damageAll_) {
      window_->present();
    } else if (result == kOk && !damage_.empty()) {
      window_->presentAreas(damage_);
    }
    // Runs after a failed drawing too, so that each drawingBegins() is matched.
    window_->drawingEnded();
  }
  return result;
}

void Canvas::setAntialiasMode(AntialiasMode mode) {
  antialias_ = mode;
  if (context_) {
    cairo_set_antialias(context_, mode == AntialiasMode::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  }
}

void Canvas::clear(const Color& color) {
  if (!canDraw()) return;
  cairo_save(context_);
  // SOURCE replaces the pixels, alpha included, where the default operator would blend a
  // translucent colour. The restore keeps it from reaching later calls.
  cairo_set_operator(context_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(context_, color.r, color.g, color.b, color.a);
  cairo_paint(context_);
  cairo_restore(context_);
}

void Canvas::pushAxisAlignedClip(const Rect& rect, AntialiasMode mode) {
  if (!ready()) return;
  // Stays open until popAxisAlignedClip() restores it; cairo can widen a clip again only by
  // returning to a saved state.
  cairo_save(context_);
  double left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  if (mode == AntialiasMode::Aliased) {
    // Pixel i has its centre at i + 0.5. An edge at 10.5 gives 10 and one at 10.6 gives 11, so a
    // left edge on a centre takes that pixel and a right edge on it does not; clips sharing an
    // edge neither overlap nor leave a gap.
    left = std::ceil(left - 0.5);
    top = std::ceil(top - 0.5);
    right = std::ceil(right - 0.5);
    bottom = std::ceil(bottom - 0.5);
  }
  cairo_rectangle(context_, left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
  cairo_clip(context_);
  // Only the outermost clip is noted, as nested ones can only shrink it.
  if (clipDepth_++ == 0) noteDamage(left, top, right, bottom);
  const bool whole =
      left == std::floor(left) && top == std::floor(top) && right == std::floor(right) && bottom == std::floor(bottom);
  const PixelArea surface{0, 0, drawing_->width(), drawing_->height()};
  const PixelClip& outer = clipStack_.empty() ? PixelClip{surface, true} : clipStack_.back();
  // One fractional edge makes this clip and all clips nested in it not whole. The area is then
  // just the outer one and must not be used without checking the flag.
  PixelClip inner{outer.area, outer.whole && whole};
  if (inner.whole) {
    const auto clampTo = [](double v, int32_t low, int32_t high) {
      return static_cast<int32_t>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
    };
    const PixelArea& o = outer.area;
    // Clamped as doubles before the cast, so huge coordinates cannot overflow. Inside an outer
    // clip of 0 to 100, edges 120 and 150 both become 100, which leaves an empty area.
    inner.area = {clampTo(left, o.left, o.right), clampTo(top, o.top, o.bottom), clampTo(right, o.left, o.right),
                  clampTo(bottom, o.top, o.bottom)};
  }
  clipStack_.push_back(inner);
}

void Canvas::noteDamage(double left, double top, double right, double bottom) {
  // The whole pixels the clip touches, inside the buffer; an empty clip changes nothing.
  const auto clampTo = [](double v, int32_t high) {
    return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(high)));
  };
  const int32_t w = drawing_->width(), h = drawing_->height();
  // Rounded outwards to include partly covered pixels: edges 2.3 and 5.1 give 2 to 6.
  const PixelArea area{clampTo(std::floor(left), w), clampTo(std::floor(top), h), clampTo(std::ceil(right), w),
                       clampTo(std::ceil(bottom), h)};
  if (area.right > area.left && area.bottom > area.top) damage_.push_back(area);
}

void Canvas::popAxisAlignedClip() {
  if (!ready()) return;
  // An unmatched pop stops here, because a cairo_restore() without its save would put the context
  // into an error state.
  if (clipDepth_ == 0) return fail(kWrongState);
  --clipDepth_;
  clipStack_.pop_back();
  cairo_restore(context_);
}

void Canvas::stroke(const Brush& brush, float strokeWidth, const StrokeStyle* style) {
  // Expects the path to be in the context and canDraw() to have passed. cairo_stroke() clears the
  // path, so the next shape starts empty.
  brush.applyTo(context_);
  StrokeStyle::applyTo(context_, style, strokeWidth);
  cairo_stroke(context_);
}

void Canvas::fill(const Brush& brush, FillMode mode) {
  brush.applyTo(context_);
  cairo_set_fill_rule(context_, mode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(context_);
}

void Canvas::fillRectangle(const Rect& rect, const Brush& brush) {
  if (!canDraw()) return;
  cairo_rectangle(context_, rect.left, rect.top, rect.width(), rect.height());
  fill(brush, FillMode::Winding);
}

void Canvas::drawRectangle(const Rect& rect, const Brush& brush, float strokeWidth, const StrokeStyle* style) {
  if (!canDraw()) return;
  cairo_rectangle(context_, rect.left, rect.top, rect.width(), rect.height());
  stroke(brush, strokeWidth, style);
}

void Canvas::drawRoundedRectangle(const Rect& rect, float radiusX, float radiusY, const Brush& brush, float strokeWidth,
                                  const StrokeStyle* style) {
  if (!canDraw()) return;
  // Radii stop at half the side: a width of 20 with radiusX 15 gives 10, so the two corners meet
  // in the middle.
  const double rx = std::clamp<double>(radiusX, 0, rect.width() / 2),
               ry = std::clamp<double>(radiusY, 0, rect.height() / 2);
  // A zero radius would make the scale below non-invertible, which cairo treats as an error.
  if (rx <= 0 || ry <= 0) return drawRectangle(rect, brush, strokeWidth, style);
  constexpr double pi = std::numbers::pi;
  // Adds a quarter of a unit circle, stretched to rx by ry. The matrix is restored before stroking
  // so the pen is not stretched; the path survives, as it is not part of the saved state.
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(context_);
    cairo_translate(context_, cx, cy);
    cairo_scale(context_, rx, ry);
    cairo_arc(context_, 0, 0, 1, from, from + pi / 2);
    cairo_restore(context_);
  };
  cairo_new_sub_path(context_);
  // Clockwise from the top right, as y points down. cairo_arc() joins each arc to the previous one
  // with a line, which makes three of the sides; closing the path adds the top.
  corner(rect.right - rx, rect.top + ry, -pi / 2);
  corner(rect.right - rx, rect.bottom - ry, 0);
  corner(rect.left + rx, rect.bottom - ry, pi / 2);
  corner(rect.left + rx, rect.top + ry, pi);
  cairo_close_path(context_);
  stroke(brush, strokeWidth, style);
}

void Canvas::drawLine(const Point& from, const Point& to, const Brush& brush, float strokeWidth,
                      const StrokeStyle* style) {
  if (!canDraw()) return;
  cairo_move_to(context_, from.x, from.y);
  cairo_line_to(context_, to.x, to.y);
  stroke(brush, strokeWidth, style);
}

void Canvas::fillGeometry(const PathGeometry& geometry, const Brush& brush, const Point& offset) {
  if (!canDraw()) return;
  if (!geometry.isClosed()) return fail(kWrongState);
  geometry.appendTo(context_, offset, true);
  fill(brush, geometry.fillMode());
}

void Canvas::drawGeometry(const PathGeometry& geometry, const Brush& brush, float strokeWidth, const StrokeStyle* style,
                          const Point& offset) {
  if (!canDraw()) return;
  if (!geometry.isClosed()) return fail(kWrongState);
  geometry.appendTo(context_, offset, false);
  stroke(brush, strokeWidth, style);
}

void Canvas::drawBitmap(Bitmap& bitmap, const Rect& destination, float opacity, Interpolation interpolation,
                        const Rect* source) {
  if (!canDraw()) return;
  if (bitmap.status() != kOk) return fail(bitmap.status());
  const Rect src =
      source ? *source : Rect{0, 0, static_cast<float>(bitmap.width()), static_cast<float>(bitmap.height())};
  // A negative destination size passes and mirrors the image, which is why the shrink is measured
  // with fabs() below.
  if (src.width() <= 0 || src.height() <= 0 || destination.width() == 0 || destination.height() == 0) return;
  double scaleX = destination.width() / src.width();
  double scaleY = destination.height() / src.height();
  cairo_surface_t* image = bitmap.surface().handle();
  double scale = 1;  // of the image drawn against the bitmap
  cairo_filter_t filter = CAIRO_FILTER_BILINEAR;
  if (interpolation == Interpolation::NearestNeighbor) filter = CAIRO_FILTER_NEAREST;
  if (interpolation == Interpolation::MultiSampleLinear) {
    // cairo's GOOD filter convolves in software for shrinks below 3/4, some 40 ms for a full-HD
    // frame. The same average comes from exact halvings (2 x 2 means) until the rest shrinks by
    // less than two, where bilinear sampling still reads every source pixel.
    int32_t times = 0;
    // The axis that shrinks less sets the number of halvings, so neither has to be enlarged again.
    // 1920 x 1080 into 400 x 225 is about 0.208: two halvings give 480 x 270, leaving a factor of
    // about 0.83.
    const double larger = std::max(std::fabs(scaleX), std::fabs(scaleY));
    while (larger * std::ldexp(1.0, times + 1) <= 1 && (bitmap.width() >> (times + 1)) > 0 &&
           (bitmap.height() >> (times + 1)) > 0) {
      ++times;
    }
    if (times > 0) {
      image = halve(bitmap, times);
      if (!image) return;
      scale = std::ldexp(1.0, -times);
    } else if (larger < 0.75) {
      filter = CAIRO_FILTER_BILINEAR;
    } else {
      filter = CAIRO_FILTER_GOOD;
    }
  }
  cairo_save(context_);
  cairo_rectangle(context_, destination.left, destination.top, destination.width(), destination.height());
  cairo_clip(context_);
  cairo_translate(context_, destination.left, destination.top);
  cairo_scale(context_, scaleX / scale, scaleY / scale);
  // The offset is in pixels of the drawn image: a source left of 40 at scale 0.25 becomes 10,
  // which lands on the destination's left edge.
  cairo_set_source_surface(context_, image, -src.left * scale, -src.top * scale);
  // The pattern belongs to the context and must not be destroyed here. Its padding has no end, so
  // the clip above is what confines the paint to the destination.
  cairo_pattern_t* pattern = cairo_get_source(context_);
  cairo_pattern_set_filter(pattern, filter);
  // Edge pixels continue outwards rather than fading into transparency when scaled.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(context_, std::clamp(opacity, 0.0f, 1.0f));
  cairo_restore(context_);
}

// Entry i of halves_ holds the result of i + 1 halvings. Only the surfaces are reused; their
// pixels are redrawn on each call. The result stays owned by halves_, so the caller must not
// destroy it.
cairo_surface_t* Canvas::halve(Bitmap& bitmap, int32_t times) {
  if (halves_.size() < static_cast<size_t>(times)) halves_.resize(static_cast<size_t>(times));
  cairo_surface_t* from = bitmap.surface().handle();
  int32_t width = bitmap.width(), height = bitmap.height();
  for (int32_t i = 0; i < times; ++i) {
    // Rounded up so an odd last column is kept: 5 becomes 3, and the third column averages the
    // last pixel with its padded copy.
    width = (width + 1) / 2;
    height = (height + 1) / 2;
    std::unique_ptr<Surface>& half = halves_[static_cast<size_t>(i)];
    if (!half || half->width() != width || half->height() != height) {
      half = std::make_unique<Surface>(width, height);
      if (half->status() != kOk) {
        fail(half->status());
        // Dropped so that a later draw tries to make it again.
        half.reset();
        return nullptr;
      }
    }
    // Sampled halfway between each 2 x 2 block of pixels, bilinear sampling is their mean.
    cairo_t* context = cairo_create(half->handle());
    // A reused surface still holds the previous image, which would show through translucent pixels
    // if blended.
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_scale(context, 0.5, 0.5);
    cairo_set_source_surface(context, from, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
    cairo_paint(context);
    const cairo_status_t status = cairo_status(context);
    cairo_destroy(context);
    if (status != CAIRO_STATUS_SUCCESS) {
      fail(statusFromCairo(status));
      return nullptr;
    }
    from = half->handle();
  }
  cairo_surface_flush(from);
  return from;
}

void Canvas::drawTextLayout(const Point& origin, const TextLayout& layout, const Brush& brush, bool clip) {
  if (!canDraw()) return;
  brush.applyTo(context_);
  layout.drawTo(context_, origin, clip);
}

void Canvas::drawSvgDocument(const SvgDocument& document, float width, float height) {
  if (!canDraw()) return;
  cairo_save(context_);
  // The save around this keeps state changes made while rendering, such as a transform, from
  // reaching later calls.
  fail(document.renderTo(context_, width, height));
  cairo_restore(context_);
}

}  // namespace Platform::Draw
