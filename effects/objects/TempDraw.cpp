/*
 * Draws the object into a transparent image of the target's size, then makes the view neutral so
 * that its placement is not applied a second time. The toTempBuffer flag is both result and guard:
 * once it is set, filterVideo returns the picture as it came.
 */
#include "effects/objects/TempDraw.h"

#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "render/RenderObject.h"

namespace Effect {

TempDraw::TempDraw()
    : EffectBase(L"オフスクリーン描画", EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video) {}

std::shared_ptr<EffectBase> TempDraw::create() const { return std::make_shared<TempDraw>(); }

std::shared_ptr<Media::ResourceBuffer> TempDraw::filterVideo(EffectContext& context,
                                                             std::shared_ptr<Media::ResourceBuffer> picture) {
  Render::RenderObject& c = context.video();
  if (c.toTempBuffer || !picture || !c.view.target) return picture;
  c.applyPartialFilterAudio(static_cast<int32_t>(picture->width), static_cast<int32_t>(picture->height));
  auto image = std::make_shared<Media::ResourceBuffer>(c.view.target->width, c.view.target->height);
  const float clear[4] = {0, 0, 0, 0};
  image->clear(clear);
  {
    // The group list's first object is the one whose output places the group.
    struct Restore {
      Render::RenderObject& c;
      std::shared_ptr<TimelineObject> object;
      EffectTimePosition position;
      // Puts the object and its position back when the block ends, even by an exception, so the
      // group's first object is current only for the draw.
      ~Restore() {
        c.object = std::move(object);
        c.position = position;
      }
    } restore{c, c.object, c.position};
    if (c.groupList && !c.groupList->empty()) c.setCurrentObject(c.groupList->front());
    drawObjectOffscreen(c, *image, *picture);
  }
  c.toTempBuffer = true;
  c.fixedSize = true;
  // This reset has to follow the draw, which needs the placement still in the view.
  OutputView& v = c.view;
  v.x = v.y = v.z = 0;
  v.rotationX = v.rotationY = v.rotationZ = 0;
  v.zoomX = v.zoomY = v.zoomZ = 1;
  v.centerX = v.centerY = v.centerZ = 0;
  return image;
}

}  // namespace Effect
