#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PreLoadCache.h"
#include "graphics/AudioBuffer.h"
#include "render/cache/CacheKeys.h"
#include "render/cache/CacheSettings.h"

namespace Cache {

class AudioCache;

// The timeline's waveforms of whole files ("WaveformCacheSize", 64 MB by default), keyed by
// {source, 0}; a waveform costs 256 bytes per second. A lookup never waits: a missing waveform is
// built on the cache's worker (at most two queued) from the audio cache's blocks, and the UI
// thread is told with WaveformLoaded when it is stored. A build stops, storing nothing, while the
// cache is paused or stopping, the edited scene plays or a file output runs.
// Threads: getWaveform and pause on the UI thread; the playing and output flags are set by the
// threads that start and stop those; builds on the worker.
class WaveformCache {
 public:
  using Store = System::PreLoadCache<WaveformCacheKey, Media::WaveformBuffer, MediaCacheKeyHash>;
  using Waveform = std::shared_ptr<Media::WaveformBuffer>;

  explicit WaveformCache(AudioCache& audio);
  WaveformCache(const WaveformCache&) = delete;
  WaveformCache& operator=(const WaveformCache&) = delete;

  // The stored waveform, or empty after queuing its build when the queue has room.
  Waveform getWaveform(const std::wstring& source, uint32_t track);
  // Stops the build in progress and drops the queued ones, then lets builds run again.
  void pause();
  // Pauses around the emptying of the store.
  void clear();
  // The first step of shutdown: builds stay cancelled and the worker ends.
  void stop();
  void setCacheSize(int32_t megabytes) {
    setting.megabytes = megabytes;
    store_.setCacheSize(megabytes);
  }

  void setPlaying(bool playing) { playing_.store(playing, std::memory_order_relaxed); }
  void setOutputRunning(bool running) { outputRunning_.store(running, std::memory_order_relaxed); }
  bool isLoadCancelled() const;

  // On the worker: builds the key's waveform and stores it.
  void loadWaveform(const WaveformCacheKey& key);

  Store& store() { return store_; }
  CacheSizeSetting setting{"WaveformCacheSize", 64};

 private:
  static constexpr int32_t kQueueBound = 2;

  AudioCache& audio_;
  Store store_{setting.megabytes, kQueueBound};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> playing_{false};
  std::atomic<bool> outputRunning_{false};
};

}  // namespace Cache
