/*
 * Hands out finished waveforms from a store and, on a miss, queues a build on the store's worker,
 * so the caller gets null and has to ask again later. A build walks the source second by second
 * through the audio cache and publishes its buffer only when complete. Four atomic flags meet in
 * one cancel test, which the build polls between blocks.
 */
#include "render/cache/WaveformCache.h"

#include "foundation/HandOffQueue.h"
#include "render/cache/AudioCache.h"
#include "render/cache/MediaFileHooks.h"

namespace Cache {

WaveformCache::WaveformCache(AudioCache& audio) : audio_(audio) {}

WaveformCache::Waveform WaveformCache::getWaveform(const std::wstring& source, uint32_t track) {
  const auto& name = MediaFileHooks::instance().trackName;
  WaveformCacheKey key{track != 0 && name ? name(source, track) : source, 0};
  if (Waveform stored = store_.find(key)) return stored;
  if (store_.worker().queuedCount() < static_cast<size_t>(kQueueBound)) {
    store_.pushLoadTask(key, [this, key] { loadWaveform(key); });
  }
  return nullptr;
}

bool WaveformCache::isLoadCancelled() const {
  return stopping_.load(std::memory_order_relaxed) || cancel_.load(std::memory_order_relaxed) ||
         playing_.load(std::memory_order_relaxed) || outputRunning_.load(std::memory_order_relaxed);
}

void WaveformCache::pause() {
  cancel_.store(true);
  store_.worker().waitTasks();
  cancel_.store(false);
}

void WaveformCache::clear() {
  cancel_.store(true);
  store_.clear();
  cancel_.store(false);
}

// Nothing lowers stopping_ again, so a pause or clear that resets cancel_ afterwards cannot let
// builds resume.
void WaveformCache::stop() {
  stopping_.store(true);
  cancel_.store(true);
  store_.stop();
}

void WaveformCache::loadWaveform(const WaveformCacheKey& key) {
  if (isLoadCancelled()) return;
  const MediaFileHooks& hooks = MediaFileHooks::instance();
  const int32_t rate = hooks.audioSampleRate ? hooks.audioSampleRate(key.source) : 0;
  const int64_t samples = hooks.audioSampleCount ? hooks.audioSampleCount(key.source) : 0;
  if (rate <= 0 || samples <= 0 || isLoadCancelled()) return;
  // Rounds up so a partial last second gets its block: 48001 samples at 48000 give 2. The limit
  // below keeps seconds * 256 within int32_t.
  const int64_t seconds = (samples + rate - 1) / rate;
  if (seconds > INT32_MAX / 256) return;
  auto waveform = std::make_shared<Media::WaveformBuffer>();
  waveform->pairCount = static_cast<int32_t>(seconds * 128);
  waveform->data.allocMemory(static_cast<uint32_t>(seconds * 256));
  for (int32_t i = 0; i < seconds; ++i) {
    const AudioCacheKey block{key.source, i};
    std::shared_ptr<Media::AudioBlockBuffer> sound = audio_.store().find(block);
    if (!sound) sound = audio_.store().get(block, [this, block] { audio_.loadFileBlock(block); });
    // A second without sound passes null, so later blocks keep their position.
    waveform->setBlock(sound && sound->samples > 0 ? sound.get() : nullptr, i);
    if (isLoadCancelled()) return;
  }
  // Stored before the event is posted, so whoever reacts to it can find the waveform.
  store_.put(key, std::move(waveform), static_cast<uint64_t>(seconds) * 256);
  Event::HandOffQueue::instance().post(Event::EventCommandType::WaveformLoaded, 0);
}

}  // namespace Cache
