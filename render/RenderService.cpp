#include "render/RenderService.h"

#include "render/CacheService.h"

namespace Render {

RenderService::RenderService() { connectCaches(); }

RenderService::RenderService(const RenderVideoWorker::Model& model)
    : videoWorker(model), audioWorker(RenderAudioWorker::Model{model.project, model.lock}) {
  connectCaches();
}

RenderService::~RenderService() {
  // The walks that call the slot end first.
  stopThreads();
  if (Cache::CacheService* cache = Cache::CacheService::instance()) cache->audio.setSceneBlockRenderer(nullptr);
}

void RenderService::connectCaches() {
  Cache::CacheService* cache = Cache::CacheService::instance();
  if (!cache) return;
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
