/*
 * Gives a transition the picture it starts from and how far it has run. The request leaves a
 * render result in the context's preInput, and the take step turns that into a resource buffer, so
 * the request has to come first. A request that finds no worker, scene or object leaves preInput
 * as it was.
 */
#include "render/TransitionPicture.h"

#include <algorithm>

#include "effect/EffectContext.h"
#include "effect/TimelineObject.h"
#include "foundation/Log.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"

namespace Render {

void requestTransitionPicture(RenderObject& context) {
  const Effect::TimelineObject* object = context.object.get();
  if (!context.worker || !context.scene || !object) return;
  context.preInput =
      context.worker->renderSceneResource(*context.scene, object->start - 1, context.time, context.layer - 1);
}

std::unique_ptr<Media::ResourceBuffer> takeTransitionPicture(RenderObject& context, const char* place) {
  if (!context.preInput) {
    System::Log::warn(place, "no before frame buffer");
    return nullptr;
  }
  auto* rendering = dynamic_cast<RenderVideoWorker::RenderingBuffer*>(context.preInput.get());
  if (!rendering || !rendering->buffer || !rendering->buffer->texture) {
    System::Log::warn(place, "invalid before frame buffer");
    return nullptr;
  }
  return rendering->buffer->createResourceBuffer(true);
}

// A span of at least 1 keeps an object with start equal to end from dividing by zero. Start 10,
// end 20 and time 15 give 0.5.
float transitionProgress(const Effect::EffectContext& context) {
  const Effect::TimelineObject* object = context.object.get();
  if (!object) return 0;
  const double span = std::max(static_cast<double>(object->end) - object->start, 1.0);
  return static_cast<float>(std::clamp((context.time - object->start) / span, 0.0, 1.0));
}

}  // namespace Render
