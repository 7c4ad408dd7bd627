/*
 * Shows a hue ring around a saturation/value square and turns mouse positions on them into a
 * colour. Image, hit test, dragging and markers share one geometry, computed in resize; paint
 * draws the cached picture and lays hover outline and markers over it. Mouse moves set hoverMode,
 * a press copies it into dragMode and opens a gesture on the owner, drag steps write the owner's
 * kept hue, saturation and value, and release or cancellation closes the gesture. The colour
 * itself lives in the owner, not in the control.
 */
#include "ui/tools/EffectColorCircleControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "graphics/ColorConvert.h"
#include "platform/draw/Brush.h"
#include "platform/window/Window.h"
#include "project/UndoService.h"
#include "ui/control/ControlPaint.h"
#include "ui/tools/EffectColorSettingComponent.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kFormatRgba = 28;
// How far from the ring or the square a point still belongs to it.
constexpr int32_t kHitReach = 8;

// Half away from zero for the non-negative values the image is made of, without a library call per
// channel (the image is rebuilt at every step of a ring drag).
uint8_t roundByte(float value) { return static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

// A closed outline through four points.
void drawQuad(Media::RenderTarget& target, const Platform::Draw::Point (&corners)[4],
              const Platform::Draw::Brush& brush, float width) {
  for (int i = 0; i < 4; ++i) {
    const Platform::Draw::Point& a = corners[i];
    const Platform::Draw::Point& b = corners[(i + 1) % 4];
    target.drawLine(a.x, a.y, b.x, b.y, brush, width);
  }
}

}  // namespace

EffectColorCircleControl::Geometry EffectColorCircleControl::Geometry::compute(int32_t width, int32_t height) {
  Geometry g;
  // A control of 202 x 202 gives d = 200 and ring = 25. The hole is 150 wide, the square inscribed
  // in it 106, less 4 of clearance makes side = 102; offset is then 49 and left and top are 1.
  int32_t d = std::max(0, std::min(width, height) - 2);
  g.ring = d / 8;
  const float scale = static_cast<float>(1.0 / std::numbers::sqrt2);
  g.side = std::max(0, static_cast<int32_t>(std::trunc(static_cast<float>(d - 2 * g.ring) * scale)) - 4);
  // A square of one pixel has no span to divide saturation and value over.
  if (g.side < 2) g.side = 0;
  g.offset = (d - g.side) / 2;
  // Too little room for a square switches off the ring as well: d = 10 leaves a side of 5 - 4 = 1,
  // so diameter becomes 0.
  if (g.side == 0) d = 0;
  g.diameter = d;
  g.left = (width - d) / 2;
  g.top = (height - d) / 2;
  return g;
}

void EffectColorCircleControl::drawImage(Media::ImageBuffer& image, const Geometry& g, float hue, int32_t angle) {
  const int32_t d = g.diameter;
  image.format = kFormatRgba;
  image.resize(static_cast<uint32_t>(d), d, 0);
  uint8_t* pixels = image.data();
  // The loops below skip whatever lies outside ring and square, so those pixels must start out
  // transparent. Rows are reached through the pitch, which need not equal d * 4.
  for (int32_t y = 0; y < d; ++y)
    std::memset(pixels + static_cast<size_t>(y) * image.pitch, 0, static_cast<size_t>(d) * 4);
  if (d <= 0) return;

  const float half = static_cast<float>(d) * 0.5f;
  const float inner = half - static_cast<float>(g.ring);
  const float outerSquared = half * half;
  const float innerSquared = inner > 0 ? inner * inner : 0.0f;
  // The hue at the top is the base angle: a fractional angle turns the ring by a fraction of a sector.
  const float shift = 6.0f - static_cast<float>(angle) / 60.0f;
  for (int32_t y = 0; y < d; ++y) {
    const float dy = static_cast<float>(y) - half;
    const float rest = outerSquared - dy * dy;
    if (rest < 0) continue;
    uint8_t* row = pixels + static_cast<size_t>(y) * image.pitch;
    // Only the columns of the row that can reach the ring (a pixel wider on each side; the test
    // below decides): the hole and the corners are passed over.
    const float outerReach = std::sqrt(rest);
    const float innerRest = innerSquared - dy * dy;
    const float innerReach = innerRest > 0 ? std::sqrt(innerRest) : -1.0f;
    const int32_t first = std::max(0, static_cast<int32_t>(half - outerReach) - 1);
    const int32_t last = std::min(d - 1, static_cast<int32_t>(half + outerReach) + 1);
    // The skipped span is a pixel short at each end, so rounding cannot swallow ring pixels. In a
    // row without a hole the bounds d and -1 keep the jump below from ever happening.
    const int32_t holeFirst = innerReach > 1 ? static_cast<int32_t>(std::ceil(half - innerReach)) + 1 : d;
    const int32_t holeLast = innerReach > 1 ? static_cast<int32_t>(half + innerReach) - 1 : -1;
    for (int32_t x = first; x <= last; ++x) {
      if (x >= holeFirst && x <= holeLast) x = holeLast + 1;
      const float dx = static_cast<float>(x) - half;
      const float squared = dx * dx + dy * dy;
      // Squared distances first: only the ring's pixels need the root and the angle.
      if (squared > outerSquared || squared < innerSquared || squared == 0) continue;
      const float r = std::sqrt(squared);
      if (r > half || r < inner) continue;
      // Position counts sixths of a turn and falls clockwise. At angle 0 the top gives 6 + 6 = 12,
      // sector 0 with v = 0, which is red; the right side gives 4.5 + 6 = 10.5, sector 4 with v
      // near 128, the yellow-green of hue 90 degrees.
      const float position = (std::atan2(dx, dy) + kPi) * 3.0f / kPi + shift;
      const float whole = std::floor(position);
      const uint8_t v = roundByte((position - whole) * 255.0f);
      const int32_t sector = static_cast<int32_t>(whole) % 6;
      uint8_t rgb[3];
      // An angle above 360 can make position negative, and % keeps the sign, so the sector is
      // brought back into 0 .. 5.
      switch (sector < 0 ? sector + 6 : sector) {
        case 0: rgb[0] = 255, rgb[1] = 0, rgb[2] = v; break;
        case 1: rgb[0] = static_cast<uint8_t>(255 - v), rgb[1] = 0, rgb[2] = 255; break;
        case 2: rgb[0] = 0, rgb[1] = v, rgb[2] = 255; break;
        case 3: rgb[0] = 0, rgb[1] = 255, rgb[2] = static_cast<uint8_t>(255 - v); break;
        case 4: rgb[0] = v, rgb[1] = 255, rgb[2] = 0; break;
        default: rgb[0] = 255, rgb[1] = static_cast<uint8_t>(255 - v), rgb[2] = 0; break;
      }
      // Coverage is the distance to the nearer edge in pixels: a quarter pixel inside gives alpha
      // 64, a pixel or more gives 255. The colour is scaled by it too, since the bitmap is created
      // as premultiplied.
      const int32_t alpha = roundByte(std::min(half - r, r - inner) * 255.0f);
      uint8_t* p = row + static_cast<size_t>(x) * 4;
      if (alpha >= 255) {
        p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255;
      } else {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(rgb[c] * alpha / 255);
        p[3] = static_cast<uint8_t>(alpha);
      }
    }
  }

  const int32_t q = g.side;
  const System::ColorRGBA pure = Media::convertHsvToRgb(hue, 1, 1);
  const float span = static_cast<float>(q - 1);
  // White on the left, the pure hue on the right: the same mix in every row, darkened to black at
  // the bottom.
  std::vector<std::array<float, 3>> mix(static_cast<size_t>(q));
  for (int32_t i = 0; i < q; ++i) {
    // Dividing by side - 1 lets the last column reach the pure hue exactly; compute never leaves a
    // side of 1, which would make this a division by zero.
    const float fx = static_cast<float>(i) / span;
    mix[static_cast<size_t>(i)] = {(pure.r - 1) * fx + 1, (pure.g - 1) * fx + 1, (pure.b - 1) * fx + 1};
  }
  for (int32_t j = 0; j < q; ++j) {
    // The top row has 255, the bottom row 0. For pure red and a side of 101, the middle pixel has
    // value 127.5 and a mix of 1, 0.5, 0.5, so it becomes 128, 64, 64.
    const float value = static_cast<float>(q - j - 1) / span * 255.0f;
    uint8_t* p = pixels + static_cast<size_t>(g.offset + j) * image.pitch + static_cast<size_t>(g.offset) * 4;
    for (const std::array<float, 3>& m : mix) {
      p[0] = roundByte(value * m[0]);
      p[1] = roundByte(value * m[1]);
      p[2] = roundByte(value * m[2]);
      p[3] = 255;
      p += 4;
    }
  }
}

EffectColorCircleControl::Mode EffectColorCircleControl::hitMode(const Geometry& g, int32_t x, int32_t y) {
  if (g.diameter == 0) return ModeNone;
  const int32_t px = x - g.left, py = y - g.top;
  const double r = std::hypot(px - g.diameter / 2.0, py - g.diameter / 2.0);
  // Distance from the ring's centre line less half its thickness, so it is negative on the ring.
  // With diameter 200 and ring 25, a point at r = 90 gives 3 - 12 = -9.
  const int32_t ringDistance = std::abs(static_cast<int32_t>(r) - (g.diameter - g.ring) / 2) - g.ring / 2;
  const int32_t o = g.offset, q = g.side;
  // The largest overshoot past the four sides; inside the square all four are negative or zero.
  const int32_t squareDistance = std::max({o - px, px - q - o, o - py, py - q - o});
  if (ringDistance > kHitReach && squareDistance > kHitReach) return ModeNone;
  // In the gap between the shapes both may be within reach; the nearer one wins and a tie goes to
  // the square.
  return ringDistance < squareDistance ? ModeRing : ModeSquare;
}

EffectColorCircleControl::EffectColorCircleControl(Window::WindowControlList& parent,
                                                   EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(parent, 0, 0, 1, 1), owner(owner) {}

void EffectColorCircleControl::rebuildImage() {
  // Saturation and value play no part in the image, so changing them costs no rebuild. The base
  // angle is not compared either: after changing it, call invalidateImage, whose -1 matches no hue
  // in 0 .. 1.
  if (cachedHue == owner.keptHue && image.width == static_cast<uint32_t>(geometry.diameter) &&
      image.height == geometry.diameter) {
    return;
  }
  cachedHue = owner.keptHue;
  drawImage(image, geometry, owner.keptHue, owner.ColorCircleAngle);
  bitmap_ = geometry.diameter > 0 ? image.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied)
                                  : Media::ComResource<Platform::Draw::Bitmap>();
  ++rebuildCount;
}

void EffectColorCircleControl::resize() {
  // The geometry has to be renewed first, because rebuildImage compares the image's size with it.
  geometry = Geometry::compute(controlRect.width, controlRect.height);
  rebuildImage();
}

void EffectColorCircleControl::onMouseMove(int32_t x, int32_t y) {
  const Mode mode = hitMode(geometry, x, y);
  if (mode == hoverMode) return;
  hoverMode = mode;
  paint();
}

void EffectColorCircleControl::onMouseLeave() {
  hoverMode = ModeNone;
  paint();
}

void EffectColorCircleControl::onLeftDown(int32_t x, int32_t y) {
  // The mode comes from the last hover test, not from x and y, so a press with no hover starts
  // nothing. A second press during a drag is ignored.
  if (hoverMode == ModeNone || dragMode != ModeNone) return;
  dragMode = hoverMode;
  if (service) service->beginDrag(0, 0, &Window::WindowMouseService::CursorColorPick);
  // The gesture opens before the first change is applied, so the colour set by the press itself
  // belongs to it.
  owner.beginGesture();
  applyPosition(x, y);
}

void EffectColorCircleControl::onDragMove(int32_t x, int32_t y) {
  if (dragMode != ModeNone) applyPosition(x, y);
}

void EffectColorCircleControl::onLeftUp(int32_t, int32_t) { endDrag(); }

void EffectColorCircleControl::onPressCancelled() { endDrag(); }

void EffectColorCircleControl::endDrag() {
  if (dragMode == ModeNone) return;
  // Clearing the mode first makes a repeated call return early, so each beginGesture is matched by
  // a single endGesture.
  dragMode = ModeNone;
  owner.endGesture();
  if (service) {
    // The button may come up far from where the drag began, so the hover mode is worked out again
    // from the pointer's present position, converted to the control's own coordinates.
    const Platform::Point p = Platform::screenToClient(window, service->system().getCursorPos());
    onMouseMove(p.x - controlRect.left, p.y - controlRect.top);
  }
}

void EffectColorCircleControl::applyPosition(int32_t x, int32_t y) {
  const Geometry& g = geometry;
  if (dragMode == ModeRing) {
    const double dx = x - g.left - g.diameter / 2.0, dy = y - g.top - g.diameter / 2.0;
    // The exact centre has no direction, so the hue stays as it was.
    if (dx == 0 && dy == 0) return;
    // Turns clockwise from the top, the inverse of the ring's drawing: a point at the right gives
    // 0.25 + 1 at angle 0, and dropping the whole part leaves hue 0.25, or 90 degrees.
    const double turn = std::atan2(dx, -dy) / (2 * std::numbers::pi) + owner.ColorCircleAngle / 360.0 + 1;
    owner.keptHue = static_cast<float>(turn - std::floor(turn));
  } else {
    const float span = static_cast<float>(g.side - 1);
    // Clamping lets a drag leave the square and hold the nearest edge. With left 1, offset 49 and
    // side 102, x = 50 gives 0 and x = 151 gives 1.
    owner.keptSaturation = std::clamp(static_cast<float>(x - g.left - g.offset) / span, 0.0f, 1.0f);
    owner.keptValue = std::clamp(1.0f - static_cast<float>(y - g.top - g.offset) / span, 0.0f, 1.0f);
  }
  // The colour is derived from the kept values and never read back into them here: grey and black
  // carry no hue, so the ring would otherwise lose its position.
  owner.currentColor = Media::convertHsvToRgb(owner.keptHue, owner.keptSaturation, owner.keptValue);
  owner.applyColor();
}

void EffectColorCircleControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  fillArea(brushes[Window::StyleBrushList::Grouping]);
  const Geometry& g = geometry;
  if (g.diameter <= 0) return;
  // Picks up a hue changed outside the control or an invalidated image; when nothing differs it
  // returns at once.
  rebuildImage();
  const auto left = static_cast<float>(g.left), top = static_cast<float>(g.top), d = static_cast<float>(g.diameter);
  if (Platform::Draw::Bitmap* b = bitmap_.get()) {
    drawBitmap(*b, left, top, left + d, top + d, 1.0f, Platform::Draw::Interpolation::Linear);
  }
  const float cx = left + d / 2, cy = top + d / 2;
  const auto ring = static_cast<float>(g.ring), q = static_cast<float>(g.side);
  if (hoverMode == ModeRing) {
    drawCircle(cx, cy, d / 2, brushes[Window::StyleBrushList::AnchorHover], 1.5f);
    drawCircle(cx, cy, (d - 2 * ring) / 2, brushes[Window::StyleBrushList::AnchorHover], 1.5f);
  } else if (hoverMode == ModeSquare) {
    const float h = q / 2 + 0.5f;
    drawQuad(*this, {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}},
             brushes[Window::StyleBrushList::AnchorHover], 1.2f);
  }

  // The hue marker: a thin box across the ring at the kept hue.
  const float theta = (owner.keptHue - static_cast<float>(owner.ColorCircleAngle) / 360.0f) * 2 * kPi;
  // Unit vector from the centre towards the hue; y grows downwards, hence the minus. Hue 0.25 at
  // angle 0 gives (1, 0), the right side, where the ring shows that hue.
  const float along[2] = {std::sin(theta), -std::cos(theta)};
  const float across[2] = {-along[1], along[0]};
  // The box is centred on the middle of the ring and stops a pixel short of both edges: with d =
  // 200 and ring = 25 it is centred at radius 87.5 and spans 76 to 99.
  const float mx = cx + (d - ring) / 2 * along[0], my = cy + (d - ring) / 2 * along[1];
  const float hl = (ring - 2) / 2;
  auto corner = [&](float a, float c) {
    return Platform::Draw::Point{mx + a * along[0] + c * across[0], my + a * along[1] + c * across[1]};
  };
  drawQuad(*this, {corner(-hl, -1.5f), corner(hl, -1.5f), corner(hl, 1.5f), corner(-hl, 1.5f)},
           brushes[Window::StyleBrushList::Anchor], 2.0f);

  // Saturation grows to the right and value upwards: 0.5 and 0.5 lie at the centre, 1 and 1 at the
  // top right corner.
  const float sx = cx + (owner.keptSaturation - 0.5f) * q, sy = cy + (0.5f - owner.keptValue) * q;
  // The wider stroke goes first, so a pixel of it remains visible on both sides of the narrower
  // one.
  drawCircle(sx, sy, 3.5f, brushes[Window::StyleBrushList::AnchorEdge], 4.0f);
  drawCircle(sx, sy, 3.5f, brushes[Window::StyleBrushList::Anchor], 2.0f);
}

}  // namespace Component
