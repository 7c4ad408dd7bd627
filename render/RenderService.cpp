#include "render/RenderService.h"

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "render/CacheService.h"

namespace Render {

RenderService::RenderService() { connectSlots(); }

RenderService::RenderService(const RenderVideoWorker::Model& model)
    : videoWorker(model), audioWorker(RenderAudioWorker::Model{model.project, model.lock}) {
  connectSlots();
}

RenderService::~RenderService() {
  Edit::ScopeHooks::instance().stopPlayback = nullptr;
  try {
    player.stop(false);
  } catch (const System::Error& e) {
    System::Log::error("Render::RenderService::~RenderService", "%s", e.what());
  }
  // The walks that call the slot end first.
  stopThreads();
  if (Cache::CacheService* cache = Cache::CacheService::instance()) {
    cache->image.setSceneRenderer(nullptr);
    cache->audio.setSceneBlockRenderer(nullptr);
  }
}

void RenderService::connectSlots() {
  Edit::ScopeHooks::instance().stopPlayback = [this] { player.stop(false); };
  Cache::CacheService* cache = Cache::CacheService::instance();
  if (!cache) return;
  // A scene frame used as a source is rendered by the video walk that asks for it, inside it.
  cache->image.setSceneRenderer(
      [this](int32_t sceneId, int32_t frame, std::function<void(Cache::ImageCache::Image)> done) {
        const std::shared_ptr<Edit::Scene> scene = videoWorker.findScene(sceneId);
        if (!scene) {
          done(nullptr);
          return;
        }
        videoWorker.renderSceneFrame(*scene, frame, std::move(done));
      });
  // Scene sound used as a source is rendered by the audio walk that asks for it.
  cache->audio.setSceneBlockRenderer([this](const std::shared_ptr<Edit::Scene>& scene, int32_t block,
                                            std::function<void(Cache::AudioCache::Block)> done) {
    audioWorker.createSceneAudioBlock(scene, block, std::move(done));
  });
}

void RenderService::stopThreads() {
  videoWorker.stop();
  audioWorker.stop();
}

}  // namespace Render
