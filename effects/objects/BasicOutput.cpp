/*
 * Draws an object's picture with the user's placement values and, for movie objects, mixes its
 * sound as well. getOutputView merges the item values at the context's time into the context's
 * view. outputVideo picks one of three drawing routes from the state of the render object.
 * VideoOutput and MovieOutput differ in name and media, and MovieOutput adds the audio route.
 */
#include "effects/objects/BasicOutput.h"

#include "effect/EffectNames.h"
#include "effects/filters/BlendModes.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "render/ControlSources.h"
#include "render/RenderObject.h"

namespace Effect {

// The menu class is taken from the media's numeric value, so the two enums must agree for the
// media passed here.
BasicOutput::BasicOutput(const wchar_t* name, EffectMedia media)
    : MoveEffect(name, EffectKind::Output, media, static_cast<EffectMenuClass>(media)),
      blendMode(items, L"合成モード", 0, BlendMode::choiceList()) {
  setMoveItems(&position, &zoom, &rotationZ);
}

OutputView BasicOutput::getOutputView(EffectContext& context) {
  StandardOutputValues values;
  values.x = x.getValue(context);
  values.y = y.getValue(context);
  values.z = z.getValue(context);
  values.rotationX = rotationX.getValue(context);
  values.rotationY = rotationY.getValue(context);
  values.rotationZ = rotationZ.getValue(context);
  values.centerX = centerX.getValue(context);
  values.centerY = centerY.getValue(context);
  values.centerZ = centerZ.getValue(context);
  values.zoom = zoom.getValue(context);
  values.aspect = aspect.getValue(context);
  values.transparency = transparency.getValue(context);
  values.blendMode = blendMode.value;
  // The skip flag travels with the values, leaving it to applyStandardOutput to handle the
  // position.
  return applyStandardOutput(context.view, values, context.skipOutputPosition);
}

void BasicOutput::outputVideo(EffectContext& context, Media::RenderBuffer& frame,
                              const std::shared_ptr<Media::ResourceBuffer>& picture) {
  Render::RenderObject& c = context.video();
  // The composite test comes first, so inside a composite the toTempBuffer flag has no effect.
  if (c.view.composite) {
    auto* composite = c.view.composite->effects.empty()
                          ? nullptr
                          : dynamic_cast<Render::CompositeImageSource*>(c.view.composite->effects.front().get());
    // An empty effect list or a first effect of another type leaves nothing to draw into; there is
    // no fallback to the frame.
    if (!composite) return;
    const std::shared_ptr<Media::ResourceBuffer> image = composite->prepareImage(c, picture.get());
    if (!image) return;
    drawObjectToBuffer(c.callOutputEffect(), *image, picture.get(), c.vertexList.get());
  } else if (c.toTempBuffer) {
    // This route dereferences the picture and so needs one, while drawObject below is also called
    // with a null pointer.
    if (picture) drawObjectDirect(c, frame, *picture);
  } else {
    drawObject(c, frame, picture);
  }
}

VideoOutput::VideoOutput() : BasicOutput(EffectName::VideoOutput, EffectMedia::Video) {}

std::shared_ptr<EffectBase> VideoOutput::create() const { return std::make_shared<VideoOutput>(); }

MovieOutput::MovieOutput() : BasicOutput(EffectName::MovieOutput, EffectMedia::VideoAudio) {}

std::shared_ptr<EffectBase> MovieOutput::create() const { return std::make_shared<MovieOutput>(); }

// The sound items are a member of the derived class, so they are appended after the drawing items
// of BasicOutput.
void MovieOutput::outputAudio(EffectContext& context, Media::AudioBuffer& mix,
                              const std::shared_ptr<Media::AudioBuffer>& sound) {
  if (sound) outputWithItems(context, mix, *sound, this->sound);
}

}  // namespace Effect
