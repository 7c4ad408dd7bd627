#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "graphics/ResourceBuffer.h"

namespace Cache {

// The GPU pictures media objects keep for a frame drawn again (a converted movie frame), across
// every object: the newest kMaxPictures within kMaxBytes, and always the newest one, so that a
// project of many clips holds a few conversions, not one for each clip. An object keeps a weak
// reference and converts again once its picture has gone. clear drops them all.
// Threads: any; mutex_ guards the list and its size.
class KeptPictures {
 public:
  static constexpr size_t kMaxPictures = 8;
  static constexpr uint64_t kMaxBytes = uint64_t{256} << 20;

  void keep(std::shared_ptr<Media::ResourceBuffer> picture);
  void clear();

  size_t count() const;
  uint64_t bytes() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<Media::ResourceBuffer>> pictures_;
  uint64_t bytes_ = 0;
};

}  // namespace Cache
