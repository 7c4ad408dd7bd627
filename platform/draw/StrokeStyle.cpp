#include "platform/draw/StrokeStyle.h"

#include <cairo.h>

#include <algorithm>

namespace Platform::Draw {

namespace {

cairo_line_cap_t capOf(CapStyle cap) {
  switch (cap) {
    case CapStyle::Round: return CAIRO_LINE_CAP_ROUND;
    // cairo has no triangle cap; the square cap covers the triangle's extent.
    case CapStyle::Square:
    case CapStyle::Triangle: return CAIRO_LINE_CAP_SQUARE;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

std::vector<float> namedDashes(DashStyle style) {
  switch (style) {
    case DashStyle::Dash: return {2, 2};
    case DashStyle::Dot: return {0, 2};
    case DashStyle::DashDot: return {2, 2, 0, 2};
    case DashStyle::DashDotDot: return {2, 2, 0, 2, 0, 2};
    default: return {};
  }
}

}  // namespace

StrokeStyle::StrokeStyle(const StrokeStyleProperties& properties, std::vector<float> dashes)
    : properties_(properties),
      dashes_(properties.dashStyle == DashStyle::Custom ? std::move(dashes) : namedDashes(properties.dashStyle)) {
  for (float& d : dashes_) d = std::max(d, 0.0f);
}

void StrokeStyle::applyTo(cairo_t* context, const StrokeStyle* style, float strokeWidth) {
  cairo_set_line_width(context, strokeWidth);
  if (!style) {
    cairo_set_line_cap(context, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(context, 10.0);
    cairo_set_dash(context, nullptr, 0, 0);
    return;
  }
  const StrokeStyleProperties& p = style->properties_;
  // cairo has one cap for figure ends and dash ends alike: a dashed line takes the dash cap.
  const bool dashed = !style->dashes_.empty();
  cairo_set_line_cap(context, capOf(dashed ? p.dashCap : p.startCap));
  switch (p.lineJoin) {
    case LineJoin::Round: cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND); break;
    case LineJoin::Bevel: cairo_set_line_join(context, CAIRO_LINE_JOIN_BEVEL); break;
    default: cairo_set_line_join(context, CAIRO_LINE_JOIN_MITER); break;
  }
  // Both count the miter's length in the same ratio to the stroke width; never below 1.
  cairo_set_miter_limit(context, std::max(p.miterLimit, 1.0f));
  if (!dashed) {
    cairo_set_dash(context, nullptr, 0, 0);
    return;
  }
  double lengths[16];
  const size_t n = std::min<size_t>(style->dashes_.size(), 16);
  double total = 0;
  for (size_t i = 0; i < n; ++i) {
    lengths[i] = style->dashes_[i] * strokeWidth;
    total += lengths[i];
  }
  if (total <= 0) {
    // An all-zero pattern would draw nothing at all in cairo; a solid line is the useful reading.
    cairo_set_dash(context, nullptr, 0, 0);
    return;
  }
  cairo_set_dash(context, lengths, static_cast<int>(n), p.dashOffset * strokeWidth);
}

}  // namespace Platform::Draw
