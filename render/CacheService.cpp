/*
 * Ties the caches to the rest of the program while the service lives: the constructor publishes
 * the shared buffers and installs two callbacks, and the destructor takes them back. A
 * process-wide generation number, raised by clearCaches, lets media objects notice that their
 * decoded state is out of date.
 */
#include "render/CacheService.h"

#include "graphics/WipeMask.h"
#include "project/EditHooks.h"
#include "render/cache/MediaFileHooks.h"

namespace Cache {

namespace {

// Starts at 1: a media object records 0 while it has never read its source.
std::atomic<uint32_t> g_mediaGeneration{1};

}  // namespace

uint32_t mediaGeneration() { return g_mediaGeneration.load(std::memory_order_acquire); }

void raiseMediaGeneration() { g_mediaGeneration.fetch_add(1, std::memory_order_acq_rel); }

CacheService::CacheService() {
  publishSharedBuffer(SharedBufferKind::VideoRead, &videoRead_);
  publishSharedBuffer(SharedBufferKind::AudioRead, &audioRead_);
  publishSharedBuffer(SharedBufferKind::OutputVideo, &outputVideo_);
  publishSharedBuffer(SharedBufferKind::OutputAudio, &outputAudio_);
  // The waveform cache is built on the audio cache, so it is paused before audio entries are
  // removed.
  Edit::EditHooks::instance().flushSceneCaches = [this] {
    waveform.pause();
    image.removeSceneSources();
    audio.removeSceneSources();
  };
  Media::setTransitionImageSource([this](const std::wstring& path) { return image.getImage(path); });
}

CacheService::~CacheService() {
  // Both callbacks capture this, so they are withdrawn before the caches they use stop.
  Media::setTransitionImageSource(nullptr);
  Edit::EditHooks::instance().flushSceneCaches = nullptr;
  waveform.stop();
  model.stop();
  audio.stop();
  image.stop();
  unpublishSharedBuffer(SharedBufferKind::OutputAudio, &outputAudio_);
  unpublishSharedBuffer(SharedBufferKind::OutputVideo, &outputVideo_);
  unpublishSharedBuffer(SharedBufferKind::AudioRead, &audioRead_);
  unpublishSharedBuffer(SharedBufferKind::VideoRead, &videoRead_);
}

void CacheService::clearCaches() {
  kept.clear();
  model.clear();
  vram.clear();
  waveform.clear();
  image.clear();
  audio.clear();
  if (const auto& clear = MediaFileHooks::instance().clearOpenFiles) clear();
  // Raised last: whoever sees the new number finds the caches already emptied.
  raiseMediaGeneration();
}

}  // namespace Cache
