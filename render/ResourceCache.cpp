/*
 * Keeps a frame's temporary images by name within a size limit, dropping the least recently used
 * first. The list holds the entries with the newest in front, and the index points into it, so the
 * two must change together, along with the running total.
 */
#include "render/ResourceCache.h"

#include "foundation/Log.h"
#include "graphics/ResourceBuffer.h"

namespace Render {

std::shared_ptr<Media::ResourceBuffer> ResourceCache::find(const std::string& name) {
  const auto it = index_.find(name);
  if (it == index_.end()) return nullptr;
  // Splicing moves the entry without invalidating the iterator that the index holds.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->image;
}

std::shared_ptr<Media::ResourceBuffer> ResourceCache::getOrCreate(const std::string& name, uint32_t width,
                                                                  uint32_t height) {
  std::shared_ptr<Media::ResourceBuffer> image;
  const auto it = index_.find(name);
  if (it != index_.end() && it->second->image && it->second->image->width == width &&
      it->second->image->height == height) {
    image = it->second->image;
  } else {
    // The new image replaces one of another size under the same name.
    image = std::make_shared<Media::ResourceBuffer>(width, height);  // texture made at once
  }
  // Widened before multiplying, so large sizes do not wrap at 32 bits. The caller's pointer stays
  // valid even if this insert evicts the entry.
  insert(name, image, static_cast<uint64_t>(width) * height);
  return image;
}

void ResourceCache::insert(const std::string& name, std::shared_ptr<Media::ResourceBuffer> image, uint64_t size) {
  if (const auto it = index_.find(name); it != index_.end()) {
    total_ -= it->second->size;
    entries_.erase(it->second);
    index_.erase(it);
  }
  entries_.push_front(Entry{size, std::move(image), name});
  index_.emplace(name, entries_.begin());
  total_ += size;
  trim();
  if (!index_.contains(name) && !evictionLogged_) {
    // Whoever reads the name later in this frame finds nothing; say so once per frame.
    evictionLogged_ = true;
    System::Log::warn("Render::ResourceCache::insert",
                      "temporary image evicted by its own insert. name=%s size=%llu limit=%llu", name.c_str(),
                      static_cast<unsigned long long>(size), static_cast<unsigned long long>(limit_));
  }
}

void ResourceCache::trim() {
  // A total equal to the limit stays: at 16588800, eight 1920 x 1080 images of 2073600 fit and a
  // ninth evicts the oldest.
  while (total_ > limit_ && !entries_.empty()) {
    Entry& last = entries_.back();
    total_ -= last.size;
    index_.erase(last.name);
    entries_.pop_back();
  }
}

}  // namespace Render
