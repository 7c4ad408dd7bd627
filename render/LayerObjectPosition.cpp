/*
 * Tells where another layer's object appears in the current video frame by asking that object's
 * second effect for its output view.
 */
#include "render/LayerObjectPosition.h"

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

namespace Render {

std::optional<Effect::OutputView> layerObjectView(const Effect::EffectContext& context, int32_t layer) {
  if (context.renderKind != Effect::EffectContext::RenderKind::Video || !context.scene) return std::nullopt;
  const std::shared_ptr<Edit::Object>& object = context.scene->getLayerObject(layer, context.frame, 1);
  if (!object || object->effects.size() < 2 || object->effects[0]->kind != Effect::EffectKind::Input) {
    return std::nullopt;
  }
  // The downcast relies on the video check above; moving a copy leaves the caller's current object
  // as it was.
  RenderObject copy = static_cast<const RenderObject&>(context);
  copy.setCurrentObject(object);
  return object->effects[1]->getOutputView(copy);
}

}  // namespace Render
