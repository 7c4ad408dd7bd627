#pragma once

#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemReference.h"
#include "effects/objects/InputMovieEffect.h"
#include "render/cache/CacheInstance.h"

namespace Edit {
class Scene;
}

namespace Effect {

// "シーン": another scene of the project played as a clip, with position, speed and loop like a
// video. Its frames and sound come through the image and audio caches under the scene's source
// name, rendered there on demand by nested scene renders; a scene that includes itself is stopped
// by the walk's recursion check, not here.
// Threads: the video and audio slots on the render workers; the rest on the UI thread.
class SceneLoad final : public EffectBase, public InputMovieEffect, public Cache::CacheInstance {
 public:
  SceneLoad();
  std::shared_ptr<EffectBase> create() const override;

  bool updateInformation(const Edit::Scene* scene) override;
  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
  void preInputVideo(EffectContext& context) override;
  std::shared_ptr<Media::AudioBuffer> inputAudio(EffectContext& context) override;
  void preInputAudio(EffectContext& context) override;
  std::wstring getDisplayName() override;
  uint32_t getSourceSize() override;
  // Its sound can always be split off, as one audio object.
  int32_t getTrackInfo(int32_t query) override { return query == 0 ? 1 : 0; }
  bool isReferenceScene(const Edit::Scene& scene) override;
  bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) override;
  int32_t getReferenceScene() override { return scene.value; }
  EffectItemTimeRangeConverter* getInputMovieEffect() override { return this; }
  void setupItemControl(ItemControlSetup& setup) override;
  bool onItemEvent(EffectItemEvent& event) override;

  // The cache source name of the chosen scene ("*" and its id).
  std::wstring sourceName() const;

  EffectItemTimeRangeNumber position{items, L"再生位置", 0, 0, 100000, 0.001};
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, 4};
  EffectItemScene scene{items, L"シーン", 0};
  EffectItemCheck loop{items, L"ループ再生", false};
};

}  // namespace Effect
