#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PreLoadCache.h"
#include "graphics/ModelBuffer.h"
#include "render/cache/CacheKeys.h"
#include "render/cache/CacheSettings.h"

namespace Cache {

// 3D models ("ModelCacheSize", 64 MB by default), keyed by {source, 0}: the file's path, with "*"
// before it for the mirrored load. A model costs the sum of its meshes' vertex bytes, each with
// its low five bits cleared. Loads run on the cache's worker.
// Threads: any thread but the worker's.
class ModelCache {
 public:
  using Store = System::PreLoadCache<ModelCacheKey, Media::ModelBuffer, MediaCacheKeyHash>;
  using Model = std::shared_ptr<Media::ModelBuffer>;

  ModelCache();
  ModelCache(const ModelCache&) = delete;
  ModelCache& operator=(const ModelCache&) = delete;

  // The input pass: the model, loaded and waited for; empty when the file does not load.
  Model get(const std::wstring& source);
  // The pre-input pass: the model is loaded in the background.
  void preLoad(const std::wstring& source);
  void clear() { store_.clear(); }
  void setCacheSize(int32_t megabytes) {
    setting.megabytes = megabytes;
    store_.setCacheSize(megabytes);
  }
  void stop() { store_.stop(); }

  // On the worker: loads the key's model and puts it.
  void loadModel(const ModelCacheKey& key);
  static uint64_t modelCost(const Media::ModelBuffer& model);

  Store& store() { return store_; }
  CacheSizeSetting setting{"ModelCacheSize", 64};

 private:
  Store store_{setting.megabytes, 16};
};

}  // namespace Cache
