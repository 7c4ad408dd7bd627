/*
 * Cuts pictures in three ways: by four straight margins, along a line or band, and by a fan around
 * a point. The margin filter copies the kept rectangle into a new image, or paints the margins in
 * place under singleObject, and publishes handles whose drags write back into the margin items.
 * The line and fan filters follow one pattern: filterVideo reads the items and hands plain numbers
 * to drawMask, which fills the shared constant buffer and multiplies a soft mask into the image
 * itself. The wipe masks reach the same drawMask through clipLine and clipFan, so its arguments
 * need not stay within the item ranges.
 */
#include "effects/filters/ClipFilter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effect/AnchorList.h"
#include "effect/EffectContext.h"
#include "effect/MovementCatalog.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

constexpr const wchar_t* kCategory = L"クリッピング";
constexpr float kRadian = 0.017453292f;

float valueOf(const EffectItemNumber& item, const EffectContext& context) {
  return static_cast<float>(item.getValue(context));
}

}  // namespace

// ---- ClipFilter ----

ClipFilter::ClipFilter()
    : AnchorEffectBase(L"クリッピング", EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video) {
  filterObject = true;
  label = kCategory;
}

std::shared_ptr<Media::ResourceBuffer> ClipFilter::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  // Whole pixels, because the crop below is a copy of texels and cannot cut between them.
  const int32_t t = Filter::roundedValue(top, context);
  const int32_t b = Filter::roundedValue(bottom, context);
  const int32_t l = Filter::roundedValue(left, context);
  const int32_t r = Filter::roundedValue(right, context);
  // With no margins the picture goes back as it came, without a new image or a change to the view.
  if (t == 0 && b == 0 && l == 0 && r == 0) return picture;
  const int32_t w = static_cast<int32_t>(picture->width);
  const int32_t h = static_cast<int32_t>(picture->height);
  // Can be zero or negative, since the margins are not limited by the picture: width 100 with
  // margins 60 and 50 gives -10. Both branches below test for that before using the sizes.
  const int32_t keptWidth = w - r - l;
  const int32_t keptHeight = h - b - t;
  if (context.singleObject) {
    // The frame's background as the frame begin clears it: premultiplied, so that a transparent
    // background leaves the margins transparent.
    std::array<float, 4> c{0, 0, 0, 0};
    if (context.scene) c = context.scene->background;
    const float color[4] = {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
    // Margins that meet or cross leave nothing of the picture, so all of it takes the background.
    if (keptWidth < 1 || keptHeight < 1) {
      picture->clear(color);
    } else {
      // The rectangles are left, top, right, bottom edges, not sizes. The strips overlap in the
      // corners, which get the same colour twice.
      picture->clearRect(color, 0, 0, l, h);
      picture->clearRect(color, 0, 0, w, t);
      picture->clearRect(color, w - r, 0, w, h);
      picture->clearRect(color, 0, h - b, w, h);
    }
    return picture;
  }
  // Nothing is left to show, so there is no image at all. The test must come before the casts to
  // unsigned, which would turn a negative size into a huge one.
  if (keptWidth < 1 || keptHeight < 1) return nullptr;
  // In the picture's own format: the copy is one of texels.
  auto output =
      Filter::newPassImage(static_cast<uint32_t>(keptWidth), static_cast<uint32_t>(keptHeight), picture->format);
  // Width 640 with left 100 and right 40 keeps 500 columns, 100 to 599.
  output->copyRegionFrom(*picture, static_cast<uint32_t>(l), static_cast<uint32_t>(t), static_cast<uint32_t>(keptWidth),
                         static_cast<uint32_t>(keptHeight));
  // The crop shifts the middle of the image, and this takes the shift back. With left 100 and
  // right 40 of 640, the kept middle is at 350 instead of 320, so centerX drops by 30. With
  // moveCenter set the view stays as it is.
  if (!moveCenter.value) {
    context.view.centerX -= static_cast<float>(l - r) * 0.5f;
    context.view.centerY -= static_cast<float>(t - b) * 0.5f;
  }
  return output;
}

void ClipFilter::collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height) {
  const OutputView view = context.callOutputEffect();
  const Matrix4 matrix = context.getGroupMatrix(view) * context.getCameraMatrix(view);
  const int32_t point = sectionPointAtFrame(context);
  // A negative index means no section point at this frame; the handle then stands for the current
  // value.
  const uint32_t id = point >= 0 ? static_cast<uint32_t>(point) : AnchorId::kCurrentValue;
  // Handle positions are measured from the middle of the picture, hence the half sizes.
  const float w = static_cast<float>(width) * 0.5f;
  const float h = static_cast<float>(height) * 0.5f;
  struct Handle {
    EffectItemNumber& item;
    uint32_t flag;
    Vector4 inside;  // the position under singleObject, where the margin lies inside the picture
    Vector4 edge;    // the edge of the cropped picture
  };
  const bool single = context.singleObject;
  const float l = single ? static_cast<float>(Filter::roundedValue(left, context)) : 0;
  const float t = single ? static_cast<float>(Filter::roundedValue(top, context)) : 0;
  const float r = single ? static_cast<float>(Filter::roundedValue(right, context)) : 0;
  const float b = single ? static_cast<float>(Filter::roundedValue(bottom, context)) : 0;
  // At width 640 and left 100 the left handle is at 100 - 320 = -220 under singleObject, where the
  // picture keeps its full size, and at -320 on a cropped picture, whose edge already is the
  // margin.
  const Handle handles[] = {
      {left, ClipFlag::kLeft, {l - w, 0, 0, 1}, {-w, 0, 0, 1}},
      {top, ClipFlag::kTop, {0, t - h, 0, 1}, {0, -h, 0, 1}},
      {right, ClipFlag::kRight, {w - r, 0, 0, 1}, {w, 0, 0, 1}},
      {bottom, ClipFlag::kBottom, {0, h - b, 0, 1}, {0, h, 0, 1}},
  };
  const std::shared_ptr<Edit::Object> object = context.currentObjectShared();
  for (const Handle& handle : handles) {
    // An item without movement gets its handle at every frame; a moving one only where it has an
    // anchor at the current frame.
    if (handle.item.movement != &noMoveMovement() && !handle.item.hasCurrentAnchor(context)) continue;
    context.anchors->addSmallPoint(object, self, id, single ? handle.inside : handle.edge, matrix, handle.flag);
  }
}

// Returns true for every drag with an object, even when no margin changed; other events are left
// to the caller.
bool ClipFilter::anchorEvent(Anchor::AnchorDrag& event) {
  if (event.event != Anchor::AnchorEventKind::Drag || !event.object) return false;
  const Vector4 old = event.currentPosition;
  const Vector4 moved = unprojectDrag(event, old, static_cast<float>(event.dx), static_cast<float>(event.dy));
  const double dx = moved.x - old.x;
  const double dy = moved.y - old.y;
  const int32_t id = static_cast<int32_t>(event.id);
  bool changed = false;
  // Margins grow inwards, so the right and bottom ones take the negated offset: 5 to the right
  // adds 5 to left but takes 5 from right.
  if (event.flags & ClipFlag::kLeft) changed |= left.offsetAnchorValue(*event.object, id, dx);
  if (event.flags & ClipFlag::kRight) changed |= right.offsetAnchorValue(*event.object, id, -dx);
  if (event.flags & ClipFlag::kTop) changed |= top.offsetAnchorValue(*event.object, id, dy);
  if (event.flags & ClipFlag::kBottom) changed |= bottom.offsetAnchorValue(*event.object, id, -dy);
  // The next drag step starts from currentPosition, so it advances only when a margin took the
  // offset.
  if (changed) event.currentPosition = moved;
  return true;
}

// ---- LineClipFilter ----

LineClipResource::LineClipResource() {
  FilterShaders::load(halfPlane, "clipHalfPlane");
  FilterShaders::load(band, "clipBand");
  Filter::createConstant(constant);
}

LineClipFilter::LineClipFilter() : ResourceFilter(L"斜めクリッピング") {
  filterObject = true;
  label = kCategory;
  coordinates = &center;
}

std::shared_ptr<Media::ResourceBuffer> LineClipFilter::filterVideo(EffectContext& context,
                                                                   std::shared_ptr<Media::ResourceBuffer> picture) {
  drawMask(*picture, valueOf(angle, context), Filter::roundedValue(width, context), valueOf(x, context),
           valueOf(y, context), Filter::roundedValue(blur, context));
  return picture;
}

// A fractional band width from clipLine is truncated before it arrives, so 0.5 becomes 0 and draws
// the half plane.
void LineClipFilter::drawMask(Media::ResourceBuffer& image, float lineAngle, int32_t bandWidth, float centreX,
                              float centreY, int32_t feather) {
  LineClipResource& r = resource();
  const float a = lineAngle * kRadian;
  // The centre in pixels, negated: width 640 with centreX 20 gives -340. The byte offsets here
  // must match the layout given at LineClipResource::constant.
  r.constant.set(0, -(static_cast<float>(image.width) * 0.5f + centreX));
  r.constant.set(4, -(static_cast<float>(image.height) * 0.5f + centreY));
  // Angle 0 gives (0, -1), which is up because y grows downwards; 90 gives (1, 0).
  r.constant.set(8, std::sin(a));
  r.constant.set(12, -std::cos(a));
  // The added pixel keeps the edge width above zero when feather is 0.
  r.constant.set(16, static_cast<float>(feather + 1));
  // Half the band with its sign, which tells a kept band from a cleared one: 100 gives 50, -100
  // gives -50.
  r.constant.set(20, static_cast<float>(bandWidth) * 0.5f);
  r.constant.upload();
  (bandWidth == 0 ? r.halfPlane : r.band)
      .drawResource(image, r.constant.buffer.get(), Filter::blendState(Filter::kBlendMask));
}

// ---- AngleClipFilter ----

AngleClipResource::AngleClipResource() {
  FilterShaders::load(narrow, "clipFanNarrow");
  // Also draws the fan of exactly 180 degrees.
  FilterShaders::load(wide, "clipFanWide");
  Filter::createConstant(constant);
}

AngleClipFilter::AngleClipFilter() : ResourceFilter(L"扇クリッピング") {
  filterObject = true;
  label = kCategory;
  coordinates = &center;
}

std::shared_ptr<Media::ResourceBuffer> AngleClipFilter::filterVideo(EffectContext& context,
                                                                    std::shared_ptr<Media::ResourceBuffer> picture) {
  drawMask(*picture, valueOf(base, context), valueOf(range, context), valueOf(x, context), valueOf(y, context),
           Filter::roundedValue(blur, context), centred.value);
  return picture;
}

void AngleClipFilter::drawMask(Media::ResourceBuffer& image, float baseAngle, float rangeAngle, float centreX,
                               float centreY, int32_t feather, bool centring) {
  float a = baseAngle;
  float b = rangeAngle;
  // Base 0 and range 90 start at -45, so the fan runs to 45. For a negative range the half turn
  // puts the fan on the opposite side: base 0 and range -90 end up as 135 to 225, centred on 180.
  if (centring) {
    if (b < 0) a += 180;
    a -= b * 0.5f;
  }
  // Turns a negative range into a positive one over the same fan: 0 and -90 become -90 and 90. It
  // must follow the centring, which needs the sign.
  if (b < 0) {
    a += b;
    b = -b;
  }
  if (b <= 0) return;
  // A full turn has no edges to soften, so the image is cleared without a shader.
  if (b >= 360) {
    static constexpr float kClear[4] = {0, 0, 0, 0};
    image.clear(kClear);
    return;
  }
  AngleClipResource& r = resource();
  const auto direction = [](float degrees) {
    const float t = degrees * kRadian;
    return std::array<float, 2>{-std::sin(t), std::cos(t)};
  };
  const float edge = static_cast<float>(feather + 1) * 0.5f;
  // Grows with the softness and peaks at a half circle: the first term counts only between 90 and
  // 270 degrees. With edge 1, a range of 90 gives about 1.35 and 180 gives 3.5.
  const float limit =
      (std::max(90.0f - std::abs(b - 180.0f), 0.0f) / 45.0f + std::sin(b * 0.5f * kRadian) * 0.5f + 1.0f) * edge;
  r.constant.set(0, -(static_cast<float>(image.width) * 0.5f + centreX));
  r.constant.set(4, -(static_cast<float>(image.height) * 0.5f + centreY));
  r.constant.set(8, direction(a));
  r.constant.set(16, direction(a + b + 180));
  // Bisects the two vectors above: a fan from 0 to 90 gives (0, 1), (1, 0) and about (0.71, 0.71).
  r.constant.set(24, direction(a + b * 0.5f - 90));
  r.constant.set(32, edge);
  r.constant.set(36, limit);
  r.constant.upload();
  (b < 180 ? r.narrow : r.wide).drawResource(image, r.constant.buffer.get(), Filter::blendState(Filter::kBlendMask));
}

}  // namespace Effect
