#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

#include "foundation/LruCache.h"
#include "graphics/ResourceBuffer.h"
#include "render/cache/CacheKeys.h"
#include "render/cache/CacheSettings.h"

namespace Media {
class ImageBuffer;
}

namespace Cache {

class ImageCache;

// GPU copies of image files ("VramCacheSize", 384 MB by default, 0 turns it off), keyed by
// {path, 0}, each costing width x height x 8 bytes, and the per-object GPU images of filters that
// keep an image of an object between frames. A frame uses the store only when what the previous
// frame requested fitted into the budget, so a frame needing more uploads anew instead of
// thrashing. A stored image is shared by every reader: it counts once in a frame however many
// objects show it; an owned copy or an image uploaded past the store counts at every request. A
// stored image of an 8-bit file keeps the file's texels beside it (ResourceBuffer::straightTexels,
// width x height x 4 bytes more, which the budget does not count).
// Per-object images are kept outside the byte budget (a budget of 0 or a full store must not lose
// them), keyed by {object id, group}: an image of a group goes when no frame of that group asked
// for it since the group's previous top-level frame began, and on clear. The render workers use
// the request type as the group, so that a file output between two preview frames does not take
// the preview's images away.
// Threads: the lookups on the render object worker (GPU work is serialised there); beginFrame
// on the video render thread between frames; clear and setCacheSize from the UI thread. mutex_
// guards store_, objectImages_ and countedThisFrame_ and is held while a load runs (which may wait
// for the image cache; that cache never takes this mutex).
class VramCache {
 public:
  using Resource = std::shared_ptr<Media::ResourceBuffer>;

  explicit VramCache(ImageCache& images);
  VramCache(const VramCache&) = delete;
  VramCache& operator=(const VramCache&) = delete;

  // A new GPU image of the file that the caller owns and may draw into; null when it does not load
  // or the GPU does not take it.
  std::unique_ptr<Media::ResourceBuffer> getImageResource(const std::wstring& path);
  // A GPU image of the file that the caller only reads: the stored one, marked shared, when the
  // frame goes through the store (a reader that draws into it takes Media::writable first).
  Resource getResource(const std::wstring& path);
  void preLoad(const std::wstring& path);

  // Makes a transparent width x height image for the object (replacing its older one).
  Resource storeObjectImage(uint64_t objectId, uint32_t width, uint32_t height, int32_t group = 0);
  // The object's image; with a non-zero size only when it has exactly that size.
  Resource findObjectImage(uint64_t objectId, uint32_t width, uint32_t height, int32_t group = 0);

  // The start of a top-level frame of the group: the requests counted so far become the previous
  // frame's, and the group's per-object images nobody asked for since its previous start go.
  void beginFrame(int32_t group = 0);
  void setCacheSize(int32_t megabytes);
  void clear();

  // Null when the GPU does not take the picture (reported, naming the path when there is one).
  static Resource createResource(const Media::ImageBuffer& image, const std::wstring& path = {});
  static uint64_t resourceCost(uint32_t width, uint32_t height) { return uint64_t{width} * height * 8; }

  uint64_t requestedBytes() const { return requestedBytes_.load(std::memory_order_relaxed); }
  uint64_t previousFrameBytes() const { return previousFrameBytes_.load(std::memory_order_relaxed); }
  uint64_t used() const;
  size_t objectImageCount() const;
  bool isStored(const std::wstring& path) const;

  CacheSizeSetting setting{"VramCacheSize", 384};

 private:
  struct ObjectImage {
    Resource image;
    bool requested = false;
  };

  // Whether this frame goes through the store (decided from the previous frame).
  bool usesStore() const;
  // The stored GPU image of the file, uploaded and stored on a miss; under mutex_.
  Resource lookupOrLoad(const std::wstring& path);
  void countRequest(const Media::ResourceBuffer& image);
  // Counts the stored image of the path the first time a frame asks for it; under mutex_.
  void countShared(const std::wstring& path, const Media::ResourceBuffer& image);

  ImageCache& images_;
  System::LruCache<ImageCacheKey, Media::ResourceBuffer, MediaCacheKeyHash> store_;
  mutable std::mutex mutex_;
  std::atomic<uint64_t> requestedBytes_{0};
  std::atomic<uint64_t> previousFrameBytes_{0};
  std::atomic<uint64_t> budget_{0};
  std::map<std::pair<uint64_t, int32_t>, ObjectImage> objectImages_;
  // The stored images counted since the frame began.
  std::unordered_set<std::wstring> countedThisFrame_;
};

// A new GPU image of the picture with those conversion settings; null for no picture and for one
// the GPU does not take (reported, naming the source when one is given).
std::unique_ptr<Media::ResourceBuffer> makeResourceBuffer(const std::shared_ptr<Media::ImageBuffer>& image,
                                                          const Media::YUVParameters& yuv,
                                                          const std::wstring& source = {});

}  // namespace Cache
