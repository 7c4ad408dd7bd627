// How the scene preview follows the timeline: the linked objects collected again (on every object
// change while the option is on) and the linked frame searched (on every cursor move) in a scene of
// 200 scene objects on 20 layers, every one showing the edited scene. No display needed.
#include <benchmark/benchmark.h>

#include <memory>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/preview/ScenePreviewComponent.h"

namespace {

constexpr int32_t kEdited = 1;

// Shows the edited scene from the object's start: the cursor's time is the time within it.
class SceneClip final : public Effect::EffectBase {
 public:
  SceneClip()
      : EffectBase(L"bench clip", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass{}) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<SceneClip>(); }
  bool isReferenceScene(const Edit::Scene& scene) override { return scene.id == kEdited; }
  bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) override {
    const double t = static_cast<double>(frame) * scene.videoScale / scene.videoRate;
    if (t > time) return false;
    time = t;
    return true;
  }
};

class Filter final : public Effect::EffectBase {
 public:
  Filter()
      : EffectBase(L"bench filter", Effect::EffectKind::Filter, Effect::EffectMedia::Video, Effect::EffectMenuClass{}) {
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<Filter>(); }
};

struct Scenes {
  Scenes() : shown(2, 1), edited(kEdited, 0) {
    edited.videoRate = 30;
    for (int32_t layer = 0; layer < 20; ++layer) {
      for (int32_t k = 0; k < 10; ++k) {
        std::shared_ptr<Edit::Object>& object = shown.cloneObject(layer, k * 1000, k * 1000 + 899);
        object->effects = {std::make_shared<SceneClip>(), std::make_shared<Filter>(), std::make_shared<Filter>()};
      }
    }
    shown.relayoutObjects();
  }
  Edit::Scene shown;
  Edit::Scene edited;
};

void BM_ScenePreviewCollectLinkedObjects(benchmark::State& state) {
  Scenes scenes;
  for (auto _ : state) {
    Component::ScenePreviewComponent::ObjectList linked =
        Component::ScenePreviewComponent::collectLinkedObjects(scenes.shown, scenes.edited);
    benchmark::DoNotOptimize(linked.data());
  }
}
BENCHMARK(BM_ScenePreviewCollectLinkedObjects)->Unit(benchmark::kMicrosecond);

void BM_ScenePreviewFindLinkedFrame(benchmark::State& state) {
  Scenes scenes;
  const Component::ScenePreviewComponent::ObjectList linked =
      Component::ScenePreviewComponent::collectLinkedObjects(scenes.shown, scenes.edited);
  int32_t cursor = 0;
  for (auto _ : state) {
    cursor = (cursor + 7) % 900;
    benchmark::DoNotOptimize(
        Component::ScenePreviewComponent::findLinkedFrame(scenes.shown, scenes.edited, linked, cursor, 4500));
  }
}
BENCHMARK(BM_ScenePreviewFindLinkedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
