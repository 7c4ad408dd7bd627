#pragma once

#include <memory>

namespace Effect {
struct EffectContext;
}
namespace Media {
class ResourceBuffer;
}

namespace Render {

class RenderObject;

// The before picture of a transition object: the layers above it as they showed the frame before
// the object began. Asked for in the pre-input slot (on the walk's thread, which renders it at
// once into the context's preInput) and taken as a copy in the control slot.
void requestTransitionPicture(RenderObject& context);
// A copy of the before picture; null, with the warning "no before frame buffer" or "invalid before
// frame buffer" under the place, when there is none.
std::unique_ptr<Media::ResourceBuffer> takeTransitionPicture(RenderObject& context, const char* place);
// How far the context's time is into the object: 0 at its first frame, 1 at its last.
float transitionProgress(const Effect::EffectContext& context);

}  // namespace Render
