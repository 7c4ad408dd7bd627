/*
 * Holds shared references to recent pictures in order of arrival and drops from the oldest end
 * once the count or the byte total passes its limit.
 */
#include "render/cache/KeptPictures.h"

#include <utility>

#include "render/cache/VramCache.h"

namespace Cache {

namespace {

uint64_t costOf(const Media::ResourceBuffer& picture) { return VramCache::resourceCost(picture.width, picture.height); }

}  // namespace

void KeptPictures::keep(std::shared_ptr<Media::ResourceBuffer> picture) {
  if (!picture) return;
  // The pictures that go are released after the mutex, outside the lock.
  std::deque<std::shared_ptr<Media::ResourceBuffer>> gone;
  std::lock_guard lock(mutex_);
  bytes_ += costOf(*picture);
  pictures_.push_back(std::move(picture));
  // A ninth picture pushes out the first. One that is larger than kMaxBytes alone stays, because
  // the last picture left is not dropped here.
  while (pictures_.size() > 1 && (pictures_.size() > kMaxPictures || bytes_ > kMaxBytes)) {
    // Subtracted while the pointer is still set; the next line moves it away.
    bytes_ -= costOf(*pictures_.front());
    gone.push_back(std::move(pictures_.front()));
    pictures_.pop_front();
  }
}

void KeptPictures::clear() {
  std::deque<std::shared_ptr<Media::ResourceBuffer>> gone;
  std::lock_guard lock(mutex_);
  gone.swap(pictures_);
  bytes_ = 0;
}

size_t KeptPictures::count() const {
  std::lock_guard lock(mutex_);
  return pictures_.size();
}

uint64_t KeptPictures::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace Cache
