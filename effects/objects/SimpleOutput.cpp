/*
 * Ends an object's video chain, either by drawing the picture on the frame or by storing it under
 * a name. SimpleOutput tests whether the placement needs resampling and then takes a direct copy
 * or the general drawing path. getOutputView works out placement on a copy of the view, while
 * outputVideo changes the context's own view. TempBufferOutput draws nothing on the frame and
 * marks the context through toTempBuffer.
 */
#include "effects/objects/SimpleOutput.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectNames.h"
#include "effects/filters/BlendModes.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ResourceBuffer.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"

namespace Effect {

namespace {

bool isWhole(float value) { return value == std::trunc(value); }

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The result has no fraction.
float roundedItem(const EffectItemNumber& item, const EffectContext& context) {
  return static_cast<float>(std::round(item.getValue(context)));
}

}  // namespace

SimpleOutput::SimpleOutput()
    : EffectBase(EffectName::SimpleOutput, EffectKind::Output, EffectMedia::Video, EffectMenuClass::Video),
      blendMode(items, L"合成モード", 0, BlendMode::choiceList()) {}

std::shared_ptr<EffectBase> SimpleOutput::create() const { return std::make_shared<SimpleOutput>(); }

OutputView SimpleOutput::getOutputView(EffectContext& context) {
  // Working on a copy keeps repeated calls from adding the offset or zoom twice.
  OutputView view = context.view;
  if (!context.skipOutputPosition) {
    view.x += roundedItem(x, context);
    view.y += roundedItem(y, context);
  }
  const float g = static_cast<float>(zoom.getValue(context) * 0.01);
  if (g != 1.0f) {
    view.zoomX *= g;
    view.zoomY *= g;
    view.zoomZ *= g;
  }
  // Multiplies into the alpha already there: transparency 25 turns 0.5 into 0.375.
  view.alpha *= static_cast<float>(1.0 - transparency.getValue(context) * 0.01);
  // Choice 0 keeps the blend mode the view already has; other values are held within 0 to 30.
  if (blendMode.value != 0) view.blendMode = std::clamp(blendMode.value, 0, 30);
  return view;
}

void SimpleOutput::outputVideo(EffectContext& context, Media::RenderBuffer& frame,
                               const std::shared_ptr<Media::ResourceBuffer>& picture) {
  Render::RenderObject& c = context.video();
  OutputView& v = c.view;
  const float g = static_cast<float>(zoom.getValue(c) * 0.01);
  // The item offsets are not in v yet, but they are rounded to whole numbers and cannot turn a
  // whole position into a fractional one.
  const bool direct = picture && g == 1.0f && v.zoomX == 1 && v.zoomY == 1 && v.zoomZ == 1 && v.rotationX == 0 &&
                      v.rotationY == 0 && v.rotationZ == 0 && isWhole(v.x) && isWhole(v.y) && isWhole(v.z) &&
                      isWhole(v.centerX) && isWhole(v.centerY) && isWhole(v.centerZ);
  if (direct) {
    if (!c.skipOutputPosition) {
      v.x += roundedItem(x, c);
      v.y += roundedItem(y, c);
    }
    // The direct path adds the layer's offset to the position by hand before it copies.
    if (v.layerMatrix) {
      v.x += static_cast<float>(v.layerMatrix->x);
      v.y += static_cast<float>(v.layerMatrix->y);
    }
    drawObjectDirect(c, frame, *picture);
    return;
  }
  v.camera.reset();
  v.groupControl.reset();
  drawObject(c, frame, picture);
}

TempBufferOutput::TempBufferOutput()
    : EffectBase(L"仮想バッファ出力", EffectKind::Output, EffectMedia::Video, EffectMenuClass::Video) {}

std::shared_ptr<EffectBase> TempBufferOutput::create() const { return std::make_shared<TempBufferOutput>(); }

void TempBufferOutput::outputVideo(EffectContext& context, Media::RenderBuffer&,
                                   const std::shared_ptr<Media::ResourceBuffer>& picture) {
  Render::RenderObject& c = context.video();
  // Without a picture or cache nothing is stored, and toTempBuffer keeps its value.
  if (!picture || !c.resourceCache) return;
  const std::shared_ptr<Media::ResourceBuffer> target =
      c.resourceCache->getOrCreate(kImageName, picture->width, picture->height);
  // No blend state: the previous content is replaced.
  Media::BuiltinShaders::get().shaders->copy.drawResourceFromResource(*target, *picture, nullptr, nullptr);
  // A TempDraw that meets this flag returns its picture unchanged.
  c.toTempBuffer = true;
}

// Starts from the context's view, so fields not reset below, such as the blend mode, carry over.
OutputView TempBufferOutput::getOutputView(EffectContext& context) {
  OutputView view = context.view;
  view.x = view.y = view.z = 0;
  view.rotationX = view.rotationY = view.rotationZ = 0;
  view.centerX = view.centerY = view.centerZ = 0;
  view.zoomX = view.zoomY = view.zoomZ = 1;
  view.alpha = 1;
  return view;
}

}  // namespace Effect
