// Canvas drawing that writes the surface's memory directly: whole-pixel solid boxes, gradient boxes
// and coverage masks, and moves of an area, for callers that draw thousands of small things or
// scroll a large area. The arithmetic is the compositor's, so that the pixels are the ones cairo
// would make.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/draw/Canvas.h"
#include "platform/draw/CoverageMask.h"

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

// The sum of two pixels' bytes, each held at 255 as the compositor does.
uint32_t addSaturated(uint32_t x, uint32_t y) {
  uint32_t rb = (x & 0xff00ff) + (y & 0xff00ff);
  rb |= 0x1000100 - ((rb >> 8) & 0xff00ff);
  uint32_t ag = ((x >> 8) & 0xff00ff) + ((y >> 8) & 0xff00ff);
  ag |= 0x1000100 - ((ag >> 8) & 0xff00ff);
  return (rb & 0xff00ff) | (ag & 0xff00ff) << 8;
}

// A premultiplied pixel laid over another.
uint32_t over(uint32_t source, uint32_t pixel) { return addSaturated(multiply(pixel, 255 - (source >> 24)), source); }

// A solid colour as the compositor takes it: premultiplied, a byte per channel.
uint32_t solidPixel(const Color& c) {
  const double alpha = std::clamp<double>(c.a, 0, 1);
  return channelByte(alpha) << 24 | channelByte(c.r * alpha) << 16 | channelByte(c.g * alpha) << 8 |
         channelByte(c.b * alpha);
}

// Gradient points further out than this are scaled to fit the compositor's fixed-point range,
// which changes their colours: such boxes go through cairo.
constexpr int32_t kGradientReach = 16383;

PixelArea intersect(const PixelArea& a, const PixelArea& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool isEmpty(const PixelArea& a) { return a.right <= a.left || a.bottom <= a.top; }

}  // namespace

bool Canvas::pixelClip(PixelArea& clip) {
  cairo_matrix_t m;
  cairo_get_matrix(context_, &m);
  if (m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0 || m.y0 != 0) return false;
  if (clipStack_.empty()) {
    clip = {0, 0, drawing_->width(), drawing_->height()};
    return true;
  }
  clip = clipStack_.back().area;
  return clipStack_.back().whole;
}

bool Canvas::pixelClips() {
  clips_.clear();
  PixelArea clip;
  if (!pixelClip(clip)) return false;
  if (!isEmpty(clip)) clips_.push_back(clip);
  return true;
}

uint8_t* Canvas::beginPixels() {
  cairo_surface_flush(drawing_->handle());
  uint8_t* data = cairo_image_surface_get_data(drawing_->handle());
  if (!data) fail(kWrongState);
  return data;
}

void Canvas::endPixels(const PixelArea& changed) {
  if (isEmpty(changed)) return;
  cairo_surface_mark_dirty_rectangle(drawing_->handle(), changed.left, changed.top, changed.right - changed.left,
                                     changed.bottom - changed.top);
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
  const uint32_t pixel = solidPixel(solid->getColor());
  if (pixel >> 24 == 0) return;
  const uint32_t keep = 255 - (pixel >> 24);
  uint8_t* data = beginPixels();
  if (!data) return;
  const int32_t stride = drawing_->stride();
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
  endPixels(changed);
}

void Canvas::fillMask(const CoverageMask& mask, int32_t x, int32_t y, const Brush& brush, const PixelArea* within) {
  if (!canDraw() || mask.empty()) return;
  const auto* solid = dynamic_cast<const SolidColorBrush*>(&brush);
  PixelArea clip;
  if (!solid || !pixelClip(clip)) {
    if (within) {
      cairo_save(context_);
      cairo_rectangle(context_, within->left, within->top, std::max(within->right - within->left, 0),
                      std::max(within->bottom - within->top, 0));
      cairo_clip(context_);
    }
    brush.applyTo(context_);
    cairo_mask_surface(context_, mask.handle(), x + mask.left(), y + mask.top());
    if (within) cairo_restore(context_);
    return;
  }
  cairo_surface_t* coverage = mask.handle();
  const int32_t left = x + mask.left(), top = y + mask.top();
  PixelArea area = intersect(
      {left, top, left + cairo_image_surface_get_width(coverage), top + cairo_image_surface_get_height(coverage)},
      clip);
  if (within) area = intersect(area, *within);
  const uint32_t pixel = solidPixel(solid->getColor());
  if (isEmpty(area) || pixel == 0) return;
  const uint8_t* bytes = cairo_image_surface_get_data(coverage);
  uint8_t* data = bytes ? beginPixels() : nullptr;
  if (!data) return;
  const int32_t stride = drawing_->stride(), maskStride = cairo_image_surface_get_stride(coverage);
  for (int32_t row = area.top; row < area.bottom; ++row) {
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
    const uint8_t* in = bytes + static_cast<ptrdiff_t>(row - top) * maskStride - left;
    for (int32_t column = area.left; column < area.right; ++column) {
      const uint32_t m = in[column];
      if (m == 0) continue;
      const uint32_t source = m == 255 ? pixel : multiply(pixel, m);
      out[column] = source >> 24 == 255 ? source : over(source, out[column]);
    }
  }
  endPixels(area);
}

void Canvas::fillGradientBox(const PixelArea& box, LinearGradientBrush& brush) {
  if (!canDraw() || isEmpty(box)) return;
  PixelArea clip;
  if (pixelClip(clip)) {
    const PixelArea area = intersect(box, clip);
    if (isEmpty(area)) return;
    // A box cut on the left would begin its colours at another column than cairo's fill does.
    bool opaque = false;
    const uint32_t* colours =
        box.left >= clip.left && box.right <= kGradientReach ? brush.rowColours(box.right - box.left, opaque) : nullptr;
    uint8_t* data = colours ? beginPixels() : nullptr;
    if (data) {
      const int32_t stride = drawing_->stride(), n = area.right - area.left;
      const uint32_t* from = colours + (area.left - box.left);
      for (int32_t row = area.top; row < area.bottom; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride) + area.left;
        if (opaque) {
          std::memcpy(out, from, static_cast<size_t>(n) * 4);
          continue;
        }
        for (int32_t i = 0; i < n; ++i) {
          const uint32_t source = from[i];
          if (source >> 24 == 255) {
            out[i] = source;
          } else if (source != 0) {
            out[i] = over(source, out[i]);
          }
        }
      }
      endPixels(area);
      return;
    }
    if (colours) return;  // the surface's memory failed, which endDraw() reports
  }
  const auto left = static_cast<float>(box.left), right = static_cast<float>(box.right);
  const float middle = (static_cast<float>(box.top) + static_cast<float>(box.bottom)) * 0.5f;
  brush.setStartPoint({left, middle});
  brush.setEndPoint({right, middle});
  fillRectangle({left, static_cast<float>(box.top), right, static_cast<float>(box.bottom)}, brush);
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
  const PixelArea target =
      intersect(inside, {inside.left + dx, inside.top + dy, inside.right + dx, inside.bottom + dy});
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
