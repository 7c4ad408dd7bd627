#include "platform/draw/Brush.h"

#include <cairo.h>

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
  if (pattern_) cairo_pattern_destroy(pattern_);
  pattern_ = nullptr;
}

void LinearGradientBrush::setEndPoint(const Point& p) {
  if (p == end_) return;
  end_ = p;
  if (pattern_) cairo_pattern_destroy(pattern_);
  pattern_ = nullptr;
}

void LinearGradientBrush::applyTo(cairo_t* context) const {
  if (!pattern_) {
    pattern_ = cairo_pattern_create_linear(start_.x, start_.y, end_.x, end_.y);
    for (const GradientStop& s : stops_) {
      cairo_pattern_add_color_stop_rgba(pattern_, s.position, s.color.r, s.color.g, s.color.b, s.color.a);
    }
    cairo_pattern_set_extend(pattern_, CAIRO_EXTEND_PAD);
  }
  cairo_set_source(context, pattern_);
}

}  // namespace Platform::Draw
