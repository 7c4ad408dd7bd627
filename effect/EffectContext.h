#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectTimePosition.h"
#include "effect/OutputView.h"
#include "effect/TimelineObject.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Render {
class RenderObject;
class RenderObjectAudio;
}  // namespace Render

namespace Effect {

class EffectItemColor;

struct EffectContext;

// Supplies the colours of colour items while the render context asks for an override (the
// extended-colour filters that follow the item's effect in its chain).
class ColorOverride {
 public:
  virtual ~ColorOverride() = default;
  // The colour that replaces the item's own at the context's time, as red, green, blue and alpha
  // in 0..1.
  virtual std::array<float, 4> overrideColor(const EffectItemColor& item, const EffectContext& context) const = 0;
};

// The per-object render context, built by the scene walk for each object it renders and read by
// the effects on the walk's and the object worker's threads. This is what the effect framework
// reads, with the front that the video and the audio context share (scene .. groupList); the
// renderer derives its video context (Render::RenderObject) and its audio context from it and
// says which one it is in renderKind, so that video code reaches its fields through video()
// without a cast per call. Copies are cheap: plain pointers are borrowed, shared ones counted.
struct EffectContext {
  enum class RenderKind : uint8_t { None, Video, Audio };

  Edit::Scene* scene = nullptr;            // the scene being rendered
  int32_t layer = 0;                       // 0-based layer index of the current object
  int32_t frame = 0;                       // current frame
  double time = 0;                         // current time in (fractional) frames
  double timeOverrun = 0;                  // target-object renders: the requested time minus the time used
  int32_t index = 0;                       // the part being drawn when one object is drawn as several
  int32_t num = 1;                         // the number of such parts
  int32_t partFrame = 0;                   // frame, from the object's start, at which the current part begins
  bool singleObject = false;               // effects work on the frame so far, not on one object's picture
  std::shared_ptr<TimelineObject> object;  // the current object (an Edit::Object)
  EffectTimePosition position;             // the object's position at the current time
  // The current object, the filter objects below it, then the enclosing group controls.
  std::shared_ptr<std::vector<std::shared_ptr<Edit::Object>>> groupList;
  OutputView view;
  bool skipOutputPosition = false;               // drawing outputs leave X, Y and Z out of the view
  const ColorOverride* colorOverride = nullptr;  // set while colours are overridden
  RenderKind renderKind = RenderKind::None;

  // The video render context this is; the renderer's logic error for any other context.
  Render::RenderObject& video();
  // The audio render context this is; the renderer's logic error for any other context.
  Render::RenderObjectAudio& audio();
};

}  // namespace Effect
