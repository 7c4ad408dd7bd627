#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace Media {
class ResourceBuffer;
}

namespace Render {

// The named temporary images of one frame render ("tempbuffer" of the virtual buffer output, the
// images that scripts store by name, and what "*name" file items read).
// Key: the exact byte string of the name. Budget: the sum of width x height (pixels) of the stored
// images, at most the limit. Eviction: least recently used first, after every insert.
// An image that its own insert evicts (larger than the limit) stays usable by the caller that holds
// it; later readers of the name find nothing, and the first such eviction of a frame is logged.
// Threads: the object worker of the render that owns it, one task at a time.
class ResourceCache {
 public:
  explicit ResourceCache(uint64_t limit) : limit_(limit) {}
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  // The stored image, moved to the front; null when there is none.
  std::shared_ptr<Media::ResourceBuffer> find(const std::string& name);
  // The stored image when it has exactly that size, else a new one of the frame format that replaces
  // it; stored anew at the front in both cases.
  std::shared_ptr<Media::ResourceBuffer> getOrCreate(const std::string& name, uint32_t width, uint32_t height);
  // Stores the image at the front under the name (replacing an entry of that name), then trims.
  void insert(const std::string& name, std::shared_ptr<Media::ResourceBuffer> image, uint64_t size);
  // Evicts the least recently used entries while the total is over the limit.
  void trim();

  uint64_t total() const { return total_; }
  uint64_t limit() const { return limit_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uint64_t size = 0;
    std::shared_ptr<Media::ResourceBuffer> image;
    std::string name;
  };
  using List = std::list<Entry>;

  List entries_;  // most recently used first
  std::unordered_map<std::string, List::iterator> index_;
  uint64_t total_ = 0;
  uint64_t limit_;
  bool evictionLogged_ = false;
};

}  // namespace Render
