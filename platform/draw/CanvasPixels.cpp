// Canvas drawing that writes the surface's memory directly: whole-pixel solid boxes and moves of
// an area, for callers that draw thousands of small boxes or scroll a large area.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/draw/Canvas.h"

namespace Platform::Draw {

namespace {

// A channel as cairo stores a source colour: 16 bits, premultiplied, of which the pixel takes
// the high byte.
uint32_t channelByte(double value) {
  return static_cast<uint32_t>(static_cast<uint16_t>(std::clamp(value, 0.0, 1.0) * 65535.0 + 0.5)) >> 8;
}

// Each byte of a pixel times a / 255, rounded as the compositor does, two channels at a time.
uint32_t multiply(uint32_t pixel, uint32_t a) {
  uint32_t rb = (pixel & 0xff00ff) * a + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
  uint32_t ag = ((pixel >> 8) & 0xff00ff) * a + 0x800080;
  ag = (ag + ((ag >> 8) & 0xff00ff)) & 0xff00ff00;
  return rb | ag;
}

PixelArea intersect(const PixelArea& a, const PixelArea& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool isEmpty(const PixelArea& a) { return a.right <= a.left || a.bottom <= a.top; }

}  // namespace

bool Canvas::pixelClips() {
  clips_.clear();
  cairo_matrix_t m;
  cairo_get_matrix(context_, &m);
  if (m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0 || m.y0 != 0) return false;
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context_);
  bool whole = list->status == CAIRO_STATUS_SUCCESS;
  const PixelArea bounds{0, 0, drawing_->width(), drawing_->height()};
  for (int i = 0; whole && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    const double right = r.x + r.width, bottom = r.y + r.height;
    whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && right == std::floor(right) &&
            bottom == std::floor(bottom);
    if (!whole) break;
    const PixelArea area = intersect({static_cast<int32_t>(std::clamp<double>(r.x, 0, bounds.right)),
                                      static_cast<int32_t>(std::clamp<double>(r.y, 0, bounds.bottom)),
                                      static_cast<int32_t>(std::clamp<double>(right, 0, bounds.right)),
                                      static_cast<int32_t>(std::clamp<double>(bottom, 0, bounds.bottom))},
                                     bounds);
    if (!isEmpty(area)) clips_.push_back(area);
  }
  cairo_rectangle_list_destroy(list);
  return whole;
}

void Canvas::fillBoxes(std::span<const PixelArea> boxes, int32_t dx, int32_t dy, const Brush& brush) {
  if (!canDraw() || boxes.empty()) return;
  const auto* solid = dynamic_cast<const SolidColorBrush*>(&brush);
  if (!solid || !pixelClips()) {
    for (const PixelArea& b : boxes) {
      cairo_rectangle(context_, b.left + dx, b.top + dy, b.right - b.left, b.bottom - b.top);
      fill(brush, FillMode::Winding);
    }
    return;
  }
  const Color& c = solid->getColor();
  const double alpha = std::clamp<double>(c.a, 0, 1);
  const uint32_t a = channelByte(alpha), r = channelByte(c.r * alpha), g = channelByte(c.g * alpha),
                 b = channelByte(c.b * alpha);
  if (a == 0) return;
  const uint32_t pixel = a << 24 | r << 16 | g << 8 | b;
  const uint32_t keep = 255 - a;
  Surface& surface = *drawing_;
  cairo_surface_flush(surface.handle());
  uint8_t* data = cairo_image_surface_get_data(surface.handle());
  const int32_t stride = surface.stride();
  if (!data) return fail(kWrongState);
  PixelArea changed{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const PixelArea& box : boxes) {
    const PixelArea moved{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
    for (const PixelArea& clip : clips_) {
      const PixelArea area = intersect(moved, clip);
      if (isEmpty(area)) continue;
      changed = {std::min(changed.left, area.left), std::min(changed.top, area.top),
                 std::max(changed.right, area.right), std::max(changed.bottom, area.bottom)};
      for (int32_t y = area.top; y < area.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride) + area.left;
        const int32_t n = area.right - area.left;
        if (keep == 0) {
          std::fill_n(row, n, pixel);
          continue;
        }
        // Premultiplied, no channel of the sum passes 255.
        for (int32_t i = 0; i < n; ++i) row[i] = pixel + multiply(row[i], keep);
      }
    }
  }
  if (!isEmpty(changed)) {
    cairo_surface_mark_dirty_rectangle(surface.handle(), changed.left, changed.top, changed.right - changed.left,
                                       changed.bottom - changed.top);
  }
}

bool Canvas::moveArea(const PixelArea& area, int32_t dx, int32_t dy) {
  // With one clip rectangle every source pixel is read before anything overwrites it (rows in
  // the order the move needs).
  if (!canDraw() || !pixelClips() || clips_.size() > 1) return false;
  Surface& surface = *drawing_;
  cairo_surface_flush(surface.handle());
  uint8_t* data = cairo_image_surface_get_data(surface.handle());
  const int32_t stride = surface.stride();
  if (!data) {
    fail(kWrongState);
    return false;
  }
  const PixelArea inside = intersect(area, {0, 0, surface.width(), surface.height()});
  const PixelArea target = intersect(inside, {inside.left + dx, inside.top + dy, inside.right + dx, inside.bottom + dy});
  for (const PixelArea& clip : clips_) {
    const PixelArea to = intersect(target, clip);
    if (isEmpty(to)) continue;
    const size_t bytes = static_cast<size_t>(to.right - to.left) * 4;
    const auto copyRow = [&](int32_t y) {
      std::memmove(data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(to.left) * 4,
                   data + static_cast<ptrdiff_t>(y - dy) * stride + static_cast<ptrdiff_t>(to.left - dx) * 4, bytes);
    };
    if (dy > 0) {
      for (int32_t y = to.bottom - 1; y >= to.top; --y) copyRow(y);
    } else {
      for (int32_t y = to.top; y < to.bottom; ++y) copyRow(y);
    }
    cairo_surface_mark_dirty_rectangle(surface.handle(), to.left, to.top, to.right - to.left, to.bottom - to.top);
  }
  return true;
}

}  // namespace Platform::Draw
