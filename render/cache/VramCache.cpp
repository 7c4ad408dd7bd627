/*
 * Serves image files as GPU pictures, either from a budgeted store or made fresh for the call, and
 * keeps images that belong to objects. usesStore picks the way from the bytes requested in the
 * previous frame, which beginFrame takes from the running count, so beginFrame has to be called as
 * each frame starts. Stored pictures are shared: getResource hands them out as they are,
 * getImageResource gives a copy. mutex_ guards the store, the object images and the set of counted
 * paths; the budget and the byte counts are atomic.
 */
#include "render/cache/VramCache.h"

#include <exception>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/ImageBuffer.h"
#include "render/cache/ImageCache.h"

namespace Cache {

namespace {

// A picture the GPU does not take (its memory exhausted, a size or format it refuses) costs only
// the object that shows it: it is reported and is no picture, as a file that cannot be read, and
// the frame goes on. The next request tries again.
template <typename Make>
auto refusedAsNone(const wchar_t* source, uint32_t width, int32_t height, Make make) -> decltype(make()) {
  try {
    return make();
  } catch (const std::exception& e) {
    System::Log::error("Cache::VramCache", L"the GPU did not take a %u x %d picture%ls%ls; it is not drawn: %ls", width,
                       height, *source ? L" of " : L"", source, System::toWide(e.what()).c_str());
    return nullptr;
  }
}

// The straight 8-bit texels of an image that the upload premultiplies into half floats
// (Media::ResourceConvert), as a shared texture beside the stored picture made of them, for the
// passes that read the picture texel for texel; null for other images and pixel formats, and when
// the GPU does not take them (the picture then serves alone, as it always can).
std::shared_ptr<Media::ResourceBuffer> straightTexels(const Media::ImageBuffer& image,
                                                      const Media::ResourceBuffer& picture) {
  constexpr int32_t kRGBA = 28;
  constexpr int32_t kBGRA = 87;
  if ((image.format != kRGBA && image.format != kBGRA) || picture.format != Platform::Gpu::Format::R16G16B16A16_FLOAT) {
    return nullptr;
  }
  try {
    auto texels = std::make_shared<Media::ResourceBuffer>(0, 0);
    texels->uploadImage(image);
    // Readers go texel for texel, so both must have the same size.
    if (texels->width != picture.width || texels->height != picture.height) return nullptr;
    texels->makeShared();
    return texels;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

// Sets budget_ and the store's budget from the setting, before the first request.
VramCache::VramCache(ImageCache& images) : images_(images) { setCacheSize(setting.megabytes); }

std::unique_ptr<Media::ResourceBuffer> makeResourceBuffer(const std::shared_ptr<Media::ImageBuffer>& image,
                                                          const Media::YUVParameters& yuv, const std::wstring& source) {
  if (!image) return nullptr;
  return refusedAsNone(source.c_str(), image->width, image->height,
                       [&] { return std::make_unique<Media::ResourceBuffer>(*image, yuv); });
}

VramCache::Resource VramCache::createResource(const Media::ImageBuffer& image, const std::wstring& path) {
  return refusedAsNone(path.c_str(), image.width, image.height,
                       [&] { return std::make_shared<Media::ResourceBuffer>(image, Media::YUVParameters{}); });
}

bool VramCache::usesStore() const {
  // With a budget of 100 MB, a previous frame that asked for 100 MB or more bypasses the store,
  // and one that asked for 99 MB uses it. Pictures made without the store are counted too, so the
  // choice can turn back when demand falls.
  const uint64_t budget = budget_.load(std::memory_order_relaxed);
  return budget > 0 && previousFrameBytes_.load(std::memory_order_relaxed) < budget;
}

void VramCache::countRequest(const Media::ResourceBuffer& image) {
  requestedBytes_.fetch_add(resourceCost(image.width, image.height), std::memory_order_relaxed);
}

void VramCache::countShared(const std::wstring& path, const Media::ResourceBuffer& image) {
  // Users of a stored picture share one texture, so a path adds its bytes once a frame. The caller
  // holds mutex_, which guards the set.
  if (countedThisFrame_.insert(path).second) countRequest(image);
}

// The caller holds mutex_, through the load as well, so two threads asking for one path do not
// both upload it.
VramCache::Resource VramCache::lookupOrLoad(const std::wstring& path) {
  const ImageCacheKey key{path, 0};
  if (Resource hit = store_.find(key)) return hit;
  const std::shared_ptr<Media::ImageBuffer> image = images_.getImage(path);
  if (!image) return nullptr;
  Resource resource = createResource(*image, path);
  if (!resource) return nullptr;
  // Every reader of the file gets this one: none may draw into it.
  resource->makeShared();
  resource->straightTexels = straightTexels(*image, *resource);
  store_.insert(key, resource, resourceCost(resource->width, resource->height));
  return resource;
}

std::unique_ptr<Media::ResourceBuffer> VramCache::getImageResource(const std::wstring& path) {
  if (usesStore()) {
    Resource shared;
    {
      std::lock_guard lock(mutex_);
      shared = lookupOrLoad(path);
    }
    if (!shared) return nullptr;
    countRequest(*shared);
    // The caller gets a copy it may draw into, made after the lock is released; shared keeps the
    // source alive should the store drop it meanwhile.
    return refusedAsNone(path.c_str(), shared->width, static_cast<int32_t>(shared->height),
                         [&] { return shared->clone(); });
  }
  const std::shared_ptr<Media::ImageBuffer> image = images_.getImage(path);
  if (!image) return nullptr;
  std::unique_ptr<Media::ResourceBuffer> fresh = refusedAsNone(path.c_str(), image->width, image->height, [&] {
    return std::make_unique<Media::ResourceBuffer>(*image, Media::YUVParameters{});
  });
  if (fresh) countRequest(*fresh);
  return fresh;
}

VramCache::Resource VramCache::getResource(const std::wstring& path) {
  if (usesStore()) {
    std::lock_guard lock(mutex_);
    Resource resource = lookupOrLoad(path);
    if (resource) countShared(path, *resource);
    return resource;
  }
  const std::shared_ptr<Media::ImageBuffer> image = images_.getImage(path);
  if (!image) return nullptr;
  Resource resource = createResource(*image, path);
  // Each call makes a picture of its own here, so each one counts, unlike the stored case above.
  if (resource) countRequest(*resource);
  return resource;
}

void VramCache::preLoad(const std::wstring& path) {
  // With no budget the store is not used, so there is nothing to look up.
  if (budget_.load(std::memory_order_relaxed) == 0) {
    images_.preLoad(path);
    return;
  }
  bool stored = false;
  {
    std::lock_guard lock(mutex_);
    stored = store_.contains(ImageCacheKey{path, 0});
  }
  if (!stored) images_.preLoad(path);
}

VramCache::Resource VramCache::storeObjectImage(uint64_t objectId, uint32_t width, uint32_t height, int32_t group) {
  auto image = std::make_shared<Media::ResourceBuffer>(width, height);
  const float transparent[4] = {0, 0, 0, 0};
  // Cleared before it enters the map, so that no other thread finds it with undefined contents.
  image->clear(transparent);
  std::lock_guard lock(mutex_);
  // Starts as requested, so it outlives the next beginFrame of its group; without a
  // findObjectImage call after that, the one following erases it.
  objectImages_[{objectId, group}] = ObjectImage{image, true};
  return image;
}

VramCache::Resource VramCache::findObjectImage(uint64_t objectId, uint32_t width, uint32_t height, int32_t group) {
  std::lock_guard lock(mutex_);
  const auto it = objectImages_.find({objectId, group});
  if (it == objectImages_.end()) return nullptr;
  // Marked before the size check: a request with another size returns nothing but still keeps the
  // image past the next beginFrame.
  it->second.requested = true;
  const Media::ResourceBuffer& image = *it->second.image;
  if ((width != 0 || height != 0) && (image.width != width || image.height != height)) return nullptr;
  return it->second.image;
}

void VramCache::beginFrame(int32_t group) {
  std::lock_guard lock(mutex_);
  // Read and reset in one step, so bytes added by another thread at that moment land in one frame
  // or the other and are not lost.
  previousFrameBytes_.store(requestedBytes_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
  countedThisFrame_.clear();
  for (auto it = objectImages_.begin(); it != objectImages_.end();) {
    if (it->first.second != group) {
      ++it;
    } else if (!it->second.requested) {
      it = objectImages_.erase(it);
    } else {
      it->second.requested = false;
      ++it;
    }
  }
}

void VramCache::setCacheSize(int32_t megabytes) {
  setting.megabytes = megabytes;
  budget_.store(System::megabytesToBytes(megabytes));
  std::lock_guard lock(mutex_);
  store_.setBudget(budget_.load());
}

void VramCache::clear() {
  std::lock_guard lock(mutex_);
  store_.clear();
  // Callers that still hold one of these pictures keep it alive through their own reference.
  objectImages_.clear();
}

uint64_t VramCache::used() const {
  std::lock_guard lock(mutex_);
  return store_.used();
}

size_t VramCache::objectImageCount() const {
  std::lock_guard lock(mutex_);
  return objectImages_.size();
}

bool VramCache::isStored(const std::wstring& path) const {
  std::lock_guard lock(mutex_);
  return store_.contains(ImageCacheKey{path, 0});
}

}  // namespace Cache
