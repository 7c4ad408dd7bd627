#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/objects/OutputShaderEffect.h"
#include "render/cache/CacheInstance.h"

namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderObject;
}

namespace Effect {

// "モーションブラー": smears a moving object along its motion. Before the object is processed, the
// pre-input slot renders it again at several times between the previous frame and this one; each
// of these sub-frames is blended into a scene-sized accumulation image that the VRAM cache keeps
// from frame to frame (an exponential moving average), and the filter hands on that image, placed
// at the scene's origin, instead of the object's picture. It draws through the outputs' drawing
// engine, so it lives with the objects.
// Threads: preInputVideo on the walk's thread (it only queues work and keeps the history);
// filterVideo and the queued steps on the object thread, in queue order. What a queued step needs
// (decay, the accumulation image's key, the offscreen image) travels with it in the context's
// sub-frame record, so a later frame's walk, running ahead, never changes it under the step. The
// history is kept per request type: a file output beside the preview neither resets nor smears
// the preview's trail, and each type has its own accumulation image.
class MotionBlurFilter final : public EffectBase, public OutputShaderEffect, public Cache::CacheInstance {
 public:
  MotionBlurFilter();
  std::shared_ptr<EffectBase> create() const override;
  void preInputVideo(EffectContext& context) override;
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // The weight kept from the accumulation per sub-frame for the interval and the sub-frame count,
  // lowered near the object's ends (frames since its first and until its last frame); 0..1.
  static float decayOf(double interval, int32_t count, double sinceStart, double untilEnd);

  EffectItemNumber interval{items, L"間隔", 1, 0, 100, 0.01};
  EffectItemNumber resolution{items, L"分解能", 10, 1, 100, 1};
  EffectItemCheck afterimage{items, L"残像", false};

 private:
  class SubFrames;
  struct History {
    double previousTime = 0;
    int32_t previousFrame = INT_MAX;
  };

  // One sub-frame's picture drawn where the object's output places it and blended in.
  void execute(Render::RenderObject& context, Media::ResourceBuffer& image, Media::ResourceBuffer& accumulation);
  // The record this instance left in the context, or null.
  SubFrames* subFramesOf(Render::RenderObject& context) const;
  // The accumulation image of the record's request type at the scene's size, or null.
  std::shared_ptr<Media::ResourceBuffer> findAccumulation(const Render::RenderObject& context, int32_t group) const;

  std::array<History, 6> history_;  // by request type; walk thread only
};

}  // namespace Effect
