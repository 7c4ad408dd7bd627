#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/PreLoadCache.h"
#include "graphics/AudioBuffer.h"
#include "render/cache/CacheKeys.h"
#include "render/cache/CacheSettings.h"

namespace Edit {
class Scene;
}

namespace Cache {

// Where a requested span starts in source terms: the block (one second of the source), the
// sample within it and the fraction remainder / denominator of a source sample; step is the
// source advance per output sample in 1/denominator units.
struct AudioReadPosition {
  int32_t block = 0;
  int32_t blockLength = 0;
  int32_t offset = 0;
  int32_t remainder = 0;
  int32_t denominator = 0;
  int32_t step = 0;
  bool reverse = false;
};

// The first sample of a requested span: its index counted from the object's start, at a rate.
struct AudioSamplePosition {
  int64_t index = 0;
  int32_t rate = 0;
};

// Decoded sound of files and scenes in one-second blocks ("AudioCacheSize", 64 MB by default;
// a block costs channels x samples x 4 bytes), resampled on request into any span at any speed.
// File blocks load on the cache's worker; scene blocks ("*" sources) come from the scene block
// renderer slot and arrive through put.
// Threads: every member from any thread but the worker's; getAudio may wait for a block being
// loaded or rendered. The renderer slot is set before renders start.
class AudioCache {
 public:
  using Store = System::PreLoadCache<AudioCacheKey, Media::AudioBlockBuffer, MediaCacheKeyHash>;
  using Block = std::shared_ptr<Media::AudioBlockBuffer>;
  // Renders one second of a scene's sound and calls done with it, or with empty when it failed.
  using SceneBlockRenderer =
      std::function<void(const std::shared_ptr<Edit::Scene>& scene, int32_t block, std::function<void(Block)> done)>;

  AudioCache();
  AudioCache(const AudioCache&) = delete;
  AudioCache& operator=(const AudioCache&) = delete;

  // count samples of the source's track in two channels from the position, where offset (seconds)
  // is the source time of position 0 and speed the play speed (negative: backwards); none when
  // the source has no sound. A scene block is only ever waited for (stored or being rendered):
  // one nobody requested is silence.
  std::unique_ptr<Media::AudioBuffer> getAudio(const std::wstring& source, uint32_t track, AudioSamplePosition position,
                                               uint32_t count, double offset, double speed);
  // The same into the caller's buffer (resized to count samples in two channels, its storage kept
  // when large enough): the mixing path. False, the buffer untouched, when there is no sound.
  bool readAudio(Media::AudioBuffer& out, const std::wstring& source, uint32_t track, AudioSamplePosition position,
                 uint32_t count, double offset, double speed);
  // Requests every block the span touches: file blocks load on the worker, scene blocks are
  // claimed and rendered (released empty at once while there is no renderer).
  void preLoad(const std::wstring& source, uint32_t track, AudioSamplePosition position, uint32_t count, double offset,
               double speed);

  // The source's sample rate; 0 when it has no sound or names no scene.
  int32_t getSampleRate(const std::wstring& source) const;
  static std::shared_ptr<Edit::Scene> resolveSceneSource(const std::wstring& source);
  static AudioReadPosition getReadPosition(int64_t index, int32_t rate, int32_t sourceRate, double offset,
                                           double speed);

  void removeSceneSources() {
    releaseHeldBlocks();
    store_.removeIf([](const AudioCacheKey& key) { return isSceneSource(key.source); });
  }
  void clear() {
    releaseHeldBlocks();
    store_.clear();
  }
  void setCacheSize(int32_t megabytes) {
    setting.megabytes = megabytes;
    store_.setCacheSize(megabytes);
  }
  void stop() { store_.stop(); }
  void setSceneBlockRenderer(SceneBlockRenderer renderer) { sceneRenderer_ = std::move(renderer); }

  // On the worker: reads the key's block and puts it.
  void loadFileBlock(const AudioCacheKey& key);
  static uint64_t blockCost(const Media::AudioBuffer& block) {
    return static_cast<uint64_t>(block.channels) * block.samples * sizeof(float);
  }

  Store& store() { return store_; }
  CacheSizeSetting setting{"AudioCacheSize", 64};

 private:
  class BlockReader;

  // The three ways of filling out with count samples from the reader: at the source's own rate,
  // between source samples (a slower step) and as weighted sums of them (a faster one). False when a
  // missing block ended the output, which is then already cut (or silent).
  static bool copySamples(BlockReader& reader, Media::AudioBuffer& out, uint32_t count, const AudioReadPosition& p);
  static bool interpolateSamples(BlockReader& reader, Media::AudioBuffer& out, uint32_t count,
                                 const AudioReadPosition& p);
  static bool averageSamples(BlockReader& reader, Media::AudioBuffer& out, uint32_t count, const AudioReadPosition& p);

  std::wstring sourceName(const std::wstring& source, uint32_t track) const;

  // Renders a scene block that is pending because its own render walks on this thread (a scene
  // cycle) once more for the asker, whose walk meets the recursion set; the asker reads that block.
  void renderRecursiveBlock(const std::shared_ptr<Edit::Scene>& scene, const AudioCacheKey& key);
  Block heldBlock(const AudioCacheKey& key);
  void releaseHeldBlocks();

  SceneBlockRenderer sceneRenderer_;
  Store store_{setting.megabytes, 16};
  // The blocks rendered for a cycle, until the pending block of the same key is put.
  std::mutex heldMutex_;
  std::unordered_map<AudioCacheKey, Block, MediaCacheKeyHash> held_;
};

}  // namespace Cache
