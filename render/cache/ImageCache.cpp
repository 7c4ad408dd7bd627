/*
 * Turns a source and a time into a key of name and frame number, then finds or produces the
 * picture for it. File frames are loaded by a task given to store_, which reads through the hooks
 * and puts the result. Scene frames are claimed in preLoadFrame, rendered and delivered to
 * putSceneFrame, so that request must come before getFrame, which starts no render for them. held_
 * keeps delivered scene frames until releaseHeldFrames, whatever the store does with them.
 */
#include "render/cache/ImageCache.h"

#include <cmath>

#include "foundation/Log.h"
#include "project/Scene.h"
#include "render/cache/MediaFileHooks.h"

namespace Cache {

ImageCache::ImageCache() = default;

uint64_t ImageCache::imageCost(const Media::ImageBuffer& image) {
  // Height and pitch may be negative, so only their sizes count: -1080 rows of 7680 bytes cost
  // 8294400.
  return static_cast<uint64_t>(std::abs(image.height)) * static_cast<uint64_t>(std::abs(image.pitch));
}

int32_t sceneFrameAt(int32_t rate, int32_t scale, int32_t lastFrame, double time) {
  if (scale <= 0) return 0;
  // Rate 30000 and scale 1001 at 1 second give 29.97, so frame 29.
  const double at = std::floor(static_cast<double>(rate) * time / static_cast<double>(scale) + 1e-9);
  // Written as a negation so that NaN also gives 0.
  if (!(at >= 0)) return 0;
  if (at > static_cast<double>(lastFrame)) return lastFrame < 0 ? 0 : lastFrame;
  return static_cast<int32_t>(at);
}

bool ImageCache::frameKey(const std::wstring& source, uint32_t track, double time, ImageCacheKey& key) const {
  const MediaFileHooks& hooks = MediaFileHooks::instance();
  int32_t sceneId = 0;
  if (parseSceneSource(source, sceneId)) {
    const std::shared_ptr<Edit::Scene> scene = hooks.findScene ? hooks.findScene(sceneId) : nullptr;
    if (!scene) return false;
    key.source = source;
    key.number = sceneFrameAt(scene->videoRate, scene->videoScale, scene->lastFrame, time);
    return true;
  }
  // The frame is looked up, and later read, under the track's name, not under the path given.
  key.source = hooks.trackName ? hooks.trackName(source, track) : source;
  const std::optional<int32_t> frame = hooks.videoFrameAt ? hooks.videoFrameAt(key.source, time) : std::nullopt;
  if (!frame) return false;
  key.number = *frame;
  return true;
}

ImageCache::Image ImageCache::getImage(const std::wstring& path) {
  ImageCacheKey key{path, 0};
  // A hit needs no loader: none is made.
  if (Image hit = store_.find(key)) return hit;
  return store_.get(key, [this, key] { loadFileFrame(key); });
}

void ImageCache::preLoad(const std::wstring& path) {
  ImageCacheKey key{path, 0};
  store_.pushLoadTask(key, [this, key] { loadFileFrame(key); });
}

void ImageCache::setCacheSize(int32_t megabytes) {
  setting.megabytes = megabytes;
  store_.setCacheSize(megabytes);
  std::lock_guard lock(sceneMutex_);
  // A new budget may change which scenes are too large, so each may be reported again.
  warned_.clear();
}

void ImageCache::releaseHeldFrames() {
  // Declared before the lock, so it is destroyed after it: the references are let go with the
  // mutex already released.
  std::unordered_map<ImageCacheKey, Image, MediaCacheKeyHash> released;
  std::lock_guard lock(sceneMutex_);
  released.swap(held_);
}

ImageCache::Image ImageCache::getFrame(const std::wstring& source, uint32_t track, double time) {
  ImageCacheKey key;
  if (!frameKey(source, track, time, key)) return nullptr;
  if (isSceneSource(key.source)) {
    {
      // held_ comes first, since a frame too large for the budget may be nowhere else.
      std::lock_guard lock(sceneMutex_);
      const auto it = held_.find(key);
      if (it != held_.end()) return it->second;
    }
    return store_.getOrWait(key);
  }
  if (Image hit = store_.find(key)) return hit;
  return store_.get(key, [this, key] { loadFileFrame(key); });
}

void ImageCache::preLoadFrame(const std::wstring& source, uint32_t track, double time) {
  ImageCacheKey key;
  if (!frameKey(source, track, time, key)) return;
  if (!isSceneSource(key.source)) {
    store_.pushLoadTask(key, [this, key] { loadFileFrame(key); });
    return;
  }
  int32_t sceneId = 0;
  parseSceneSource(key.source, sceneId);
  bool recursive = false;
  {
    std::lock_guard lock(sceneMutex_);
    recursive = rendering_.count(key) != 0;
  }
  // Waiting for that frame here would wait for this very walk.
  if (recursive) {
    renderRecursiveFrame(key, sceneId);
    return;
  }
  bool claimed = false;
  // Only the call that gets the claim goes on to render. From then on each way out has to put
  // something for the key, or callers waiting in getFrame would not be answered.
  store_.get(key, {}, &claimed);
  if (!claimed) return;
  if (!sceneRenderer_) {
    store_.put(key, nullptr, 0);
    return;
  }
  struct Rendering {
    ImageCache& cache;
    const ImageCacheKey& key;
    Rendering(ImageCache& c, const ImageCacheKey& k) : cache(c), key(k) {
      std::lock_guard lock(cache.sceneMutex_);
      cache.rendering_.insert(key);
    }
    // Runs on a throw as well, before the catch block below puts the empty result.
    ~Rendering() {
      std::lock_guard lock(cache.sceneMutex_);
      cache.rendering_.erase(key);
    }
  };
  try {
    Rendering rendering(*this, key);
    sceneRenderer_(sceneId, key.number,
                   [this, key, sceneId](Image image) { putSceneFrame(key, sceneId, std::move(image)); });
  } catch (...) {
    store_.put(key, nullptr, 0);
    throw;
  }
}

void ImageCache::renderRecursiveFrame(const ImageCacheKey& key, int32_t sceneId) {
  if (!sceneRenderer_) return;
  // The store is left alone; the picture goes into held_, where getFrame looks first.
  sceneRenderer_(sceneId, key.number, [this, key](Image image) {
    if (!image) return;
    std::lock_guard lock(sceneMutex_);
    held_[key] = std::move(image);
  });
}

void ImageCache::putSceneFrame(const ImageCacheKey& key, int32_t sceneId, Image image) {
  const uint64_t cost = image ? imageCost(*image) : 0;
  if (image) {
    const uint64_t budget = store_.budget();
    bool warn = false;
    {
      std::lock_guard lock(sceneMutex_);
      // Held before the put below, so the frame can be found even if the store does not keep it.
      held_[key] = image;
      // insert reports true only for a scene not yet in the set, so a repeated oversize frame
      // stays quiet.
      if (cost > budget) warn = warned_.insert(key.source).second;
    }
    if (warn) {
      const MediaFileHooks& hooks = MediaFileHooks::instance();
      const std::shared_ptr<Edit::Scene> scene = hooks.findScene ? hooks.findScene(sceneId) : nullptr;
      System::Log::warn("Cache::ImageCache::preLoadFrame",
                        L"the frame of scene %d (%ls, %u x %d) needs %llu bytes, more than the image cache's budget "
                        L"of %llu bytes: it is rendered for each use and not kept",
                        sceneId, scene ? scene->name.c_str() : L"", image->width, std::abs(image->height),
                        static_cast<unsigned long long>(cost), static_cast<unsigned long long>(budget));
    }
  }
  store_.put(key, std::move(image), cost);
}

void ImageCache::loadFileFrame(const ImageCacheKey& key) {
  const MediaFileHooks& hooks = MediaFileHooks::instance();
  if (!hooks.readVideo) return;
  Image image = hooks.readVideo(key.source, key.number);
  if (!image) return;
  // Worked out before the move leaves image empty.
  const uint64_t cost = imageCost(*image);
  store_.put(key, std::move(image), cost);
}

}  // namespace Cache
