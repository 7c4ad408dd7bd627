/*
 * Hands colours to cairo, either as one plain colour or as a linear gradient. The gradient's
 * pattern is built on first use and kept until a start or end point really changes. Separately,
 * rowColours renders the stops across a given width into a cached row of pixels, which does not
 * depend on those points, so moving them leaves the rows valid.
 */
#include "platform/draw/Brush.h"

#include <cairo.h>

#include <algorithm>

namespace Platform::Draw {

void SolidColorBrush::applyTo(cairo_t* context) const {
  cairo_set_source_rgba(context, color_.r, color_.g, color_.b, color_.a);
}

LinearGradientBrush::LinearGradientBrush(std::vector<GradientStop> stops) : stops_(std::move(stops)) {}

LinearGradientBrush::~LinearGradientBrush() {
  if (pattern_) cairo_pattern_destroy(pattern_);
}

void LinearGradientBrush::setStartPoint(const Point& p) {
  if (p == start_) return;
  start_ = p;
  // Drops only the brush's own reference; a context that has the pattern as its source holds
  // another.
  if (pattern_) cairo_pattern_destroy(pattern_);
  pattern_ = nullptr;
}

void LinearGradientBrush::setEndPoint(const Point& p) {
  if (p == end_) return;
  end_ = p;
  if (pattern_) cairo_pattern_destroy(pattern_);
  pattern_ = nullptr;
}

namespace {

cairo_pattern_t* createPattern(const std::vector<GradientStop>& stops, const Point& start, const Point& end) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  for (const GradientStop& s : stops) {
    cairo_pattern_add_color_stop_rgba(pattern, s.position, s.color.r, s.color.g, s.color.b, s.color.a);
  }
  // Beyond the two points the nearest end colour continues.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

}  // namespace

void LinearGradientBrush::applyTo(cairo_t* context) const {
  if (!pattern_) pattern_ = createPattern(stops_, start_, end_);
  cairo_set_source(context, pattern_);
}

const uint32_t* LinearGradientBrush::rowColours(int32_t width, bool& opaque) const {
  if (width <= 0 || static_cast<size_t>(width) > kRowCacheLimit) return nullptr;
  if (const auto it = rows_.find(width); it != rows_.end()) {
    opaque = it->second.opaque;
    return it->second.colours.data();
  }
  // The whole cache is emptied instead of single rows, which ends the life of pointers returned
  // earlier. The width was checked against the limit above, so the new row then fits.
  if (rowPixels_ + static_cast<size_t>(width) > kRowCacheLimit) {
    rows_.clear();
    rowPixels_ = 0;
  }
  Row row;
  row.colours.assign(static_cast<size_t>(width), 0);
  // Filled by cairo as a canvas fills a box whose gradient points lie on its left and right edges:
  // a gradient along x alone gives each column one colour, whatever the row.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(row.colours.data()),
                                                                 CAIRO_FORMAT_ARGB32, width, 1, width * 4);
  cairo_t* context = cairo_create(surface);
  // The gradient runs over the full width and cairo samples at pixel centres: for width 4 the
  // columns fall at 0.125, 0.375, 0.625 and 0.875.
  cairo_pattern_t* pattern = createPattern(stops_, {0, 0.5f}, {static_cast<float>(width), 0.5f});
  cairo_set_source(context, pattern);
  cairo_rectangle(context, 0, 0, width, 1);
  cairo_fill(context);
  // Cairo errors stick to the context, so one check after the fill covers the earlier steps; it
  // must be read before the context is destroyed.
  const bool made = cairo_status(context) == CAIRO_STATUS_SUCCESS;
  cairo_pattern_destroy(pattern);
  cairo_destroy(context);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  // A failed row is not cached, so a later call tries again, and opaque is left untouched.
  if (!made) return nullptr;
  // Alpha is the top byte of each pixel, and a single column below 0xff makes the row not opaque.
  row.opaque = std::all_of(row.colours.begin(), row.colours.end(), [](uint32_t c) { return c >> 24 == 0xff; });
  opaque = row.opaque;
  rowPixels_ += static_cast<size_t>(width);
  return rows_.emplace(width, std::move(row)).first->second.colours.data();
}

}  // namespace Platform::Draw
