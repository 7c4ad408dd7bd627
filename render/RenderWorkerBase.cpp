#include "render/RenderWorkerBase.h"

namespace Render {

RenderWorkerBase::RenderWorkerBase() {
  sceneKeys_.max_load_factor(1.0f);
  sceneKeys_.reserve(8);
}

}  // namespace Render
