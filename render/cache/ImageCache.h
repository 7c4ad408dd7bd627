#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/PreLoadCache.h"
#include "graphics/ImageBuffer.h"
#include "render/cache/CacheKeys.h"
#include "render/cache/CacheSettings.h"

namespace Cache {

// Still images and video frames in CPU memory ("ImageCacheSize", 768 MB by default), keyed by
// {source, frame}; an image costs height x pitch bytes. File frames load on the cache's worker
// through the input files (MediaFileHooks); scene frames ("*" sources) come from the scene
// renderer slot and arrive through put. A scene frame is also held by reference until the video
// frame that asked for it ends (releaseHeldFrames), so that one the budget cannot keep still
// reaches the object that asked.
// Threads: every member from any thread but the worker's; the get operations wait. The renderer
// slot is set before renders start. sceneMutex_ guards held_, rendering_ and warned_ and is held
// for container work only.
class ImageCache {
 public:
  using Store = System::PreLoadCache<ImageCacheKey, Media::ImageBuffer, MediaCacheKeyHash>;
  using Image = std::shared_ptr<Media::ImageBuffer>;
  // Renders a frame of a scene and calls done with its picture, or with empty when it failed.
  using SceneRenderer = std::function<void(int32_t sceneId, int32_t frame, std::function<void(Image)> done)>;

  ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // Frame 0 of an image file.
  Image getImage(const std::wstring& path);
  void preLoad(const std::wstring& path);
  // The frame of a video file's track or of a scene at a time in seconds. A scene frame is only
  // ever waited for (stored or being rendered): one nobody requested is no picture.
  Image getFrame(const std::wstring& source, uint32_t track, double time);
  // Requests that frame: a file frame loads on the worker; a scene frame is claimed and rendered
  // (released empty at once while there is no renderer).
  void preLoadFrame(const std::wstring& source, uint32_t track, double time);

  template <typename Predicate>
  void removeIf(const Predicate& predicate) {
    store_.removeIf(predicate);
  }
  // Also lets go of the scene frames held for the frame being rendered.
  void removeSceneSources() {
    store_.removeIf([](const ImageCacheKey& key) { return isSceneSource(key.source); });
    releaseHeldFrames();
  }
  void clear() {
    store_.clear();
    releaseHeldFrames();
  }
  void setCacheSize(int32_t megabytes);
  void stop() { store_.stop(); }
  void setSceneRenderer(SceneRenderer renderer) { sceneRenderer_ = std::move(renderer); }

  // The end of a video frame render (render thread, once its object tasks have run): the scene
  // frames held for it are let go.
  void releaseHeldFrames();

  // On the worker: reads the key's frame and puts it.
  void loadFileFrame(const ImageCacheKey& key);
  static uint64_t imageCost(const Media::ImageBuffer& image);

  Store& store() { return store_; }
  CacheSizeSetting setting{"ImageCacheSize", 768};

 private:
  // The key of a time: the track's source name and the frame; false when there is no such frame.
  bool frameKey(const std::wstring& source, uint32_t track, double time, ImageCacheKey& key) const;

  // The scene frame's render is done: held for the frame being rendered, then stored (with one
  // warning per scene while it is larger than the budget).
  void putSceneFrame(const ImageCacheKey& key, int32_t sceneId, Image image);
  // A frame whose own render is still walking on this thread asked for again: a scene that shows
  // itself. The walk is run once more, so that its recursion check gives the background, and the
  // picture goes to the asking object only; the pending frame is left to its own render.
  void renderRecursiveFrame(const ImageCacheKey& key, int32_t sceneId);

  SceneRenderer sceneRenderer_;
  Store store_{setting.megabytes, 16};
  std::mutex sceneMutex_;
  std::unordered_map<ImageCacheKey, Image, MediaCacheKeyHash> held_;
  std::unordered_set<ImageCacheKey, MediaCacheKeyHash> rendering_;
  std::unordered_set<std::wstring> warned_;
};

// The frame of a scene at a time in seconds: rate x time / scale (plus 1e-9 against rounding
// down), the last frame when beyond it, 0 when negative.
int32_t sceneFrameAt(int32_t rate, int32_t scale, int32_t lastFrame, double time);

}  // namespace Cache
