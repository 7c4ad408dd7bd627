/*
 * Checks that a live CacheService offers a shared buffer of each kind through the global lookup
 * and takes back its own when it goes. The lookup yields null outside that lifetime. A kind that
 * already has a buffer keeps it, and the service fills the others.
 */
#include "render/CacheService.h"

#include <gtest/gtest.h>

namespace {

using Cache::SharedBufferKind;

constexpr SharedBufferKind kKinds[] = {SharedBufferKind::VideoRead, SharedBufferKind::AudioRead,
                                       SharedBufferKind::OutputVideo, SharedBufferKind::OutputAudio};

TEST(CacheServiceTest, PublishesItsBuffersWhileItExists) {
  for (SharedBufferKind k : kKinds) EXPECT_EQ(Cache::sharedBuffer(k), nullptr);
  {
    System::Singleton<Cache::CacheService> holder;
    for (SharedBufferKind k : kKinds) ASSERT_NE(Cache::sharedBuffer(k), nullptr);
    EXPECT_NE(Cache::sharedBuffer(SharedBufferKind::VideoRead), Cache::sharedBuffer(SharedBufferKind::AudioRead));
    Cache::SharedBuffer* video = Cache::sharedBuffer(SharedBufferKind::VideoRead);
    // Declared after holder, so it unlocks before the service is torn down.
    std::lock_guard lock(video->mutex);
    video->buffer.allocMemory(4096);
    EXPECT_NE(video->buffer.data(), nullptr);
  }
  for (SharedBufferKind k : kKinds) EXPECT_EQ(Cache::sharedBuffer(k), nullptr);
}

TEST(CacheServiceTest, ABufferPublishedFirstStays) {
  Cache::SharedBuffer mine;
  ASSERT_TRUE(Cache::publishSharedBuffer(SharedBufferKind::AudioRead, &mine));
  {
    Cache::CacheService service;
    EXPECT_EQ(Cache::sharedBuffer(SharedBufferKind::AudioRead), &mine);
    EXPECT_NE(Cache::sharedBuffer(SharedBufferKind::VideoRead), nullptr);
  }
  EXPECT_EQ(Cache::sharedBuffer(SharedBufferKind::AudioRead), &mine);
  EXPECT_EQ(Cache::sharedBuffer(SharedBufferKind::VideoRead), nullptr);
  // The slot holds a bare pointer to a local, so it must be emptied before mine goes out of scope.
  Cache::unpublishSharedBuffer(SharedBufferKind::AudioRead, &mine);
}

}  // namespace
