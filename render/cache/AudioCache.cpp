/*
 * Resamples one-second blocks of source sound into two-channel spans. A read converts the
 * requested position into block, sample and fraction, opens a cursor there and runs one of three
 * loops, chosen by comparing step with denominator; the cursor fetches further blocks as it
 * crosses their ends. Pre-loading computes the same positions for both ends of the span and queues
 * or renders the blocks between them. Scene sources need it before the read, which never starts a
 * scene render itself. Blocks rendered inside a scene cycle wait in held_, apart from the store.
 */
#include "render/cache/AudioCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "project/Scene.h"
#include "render/cache/MediaFileHooks.h"

namespace Cache {

// A cursor over a source's blocks: the current block's two channel rows and the sample within.
// A missing block (none, or no samples) ends the reading.
class AudioCache::BlockReader {
 public:
  BlockReader(AudioCache& cache, const std::wstring& source, int32_t blockLength)
      : cache_(cache), key_{source, 0}, scene_(isSceneSource(source)), length_(blockLength) {}

  // After a false the cursor must not be read or advanced: the row pointers still refer to the
  // block just let go.
  bool open(int32_t block, int32_t offset) {
    key_.number = block;
    offset_ = offset;
    if (scene_) {
      // Held blocks come first: inside a scene cycle the store's entry for this key is still
      // pending on this thread's own render, and waiting for it would never end.
      block_ = cache_.heldBlock(key_);
      if (!block_) block_ = cache_.store_.getOrWait(key_);
    } else if (!(block_ = cache_.store_.find(key_))) {
      // The loader gets its own copy of the key, as key_ moves on with the cursor.
      const AudioCacheKey key = key_;
      block_ = cache_.store_.get(key, [cache = &cache_, key] { cache->loadFileBlock(key); });
    }
    if (!block_ || block_->samples == 0) {
      block_.reset();
      return false;
    }
    left_ = block_->getChannel(0);
    right_ = block_->getChannel(1);
    // May be less than length_. The cursor still walks the full length, so a short block is padded
    // with silence and later blocks stay in time: with length 48000 and 47000 samples, offsets
    // 47000 to 47999 read 0.
    size_ = static_cast<int32_t>(block_->samples);
    return true;
  }
  // One source sample on; false when the next block is missing.
  bool advance() {
    if (++offset_ < length_) return true;
    return open(key_.number + 1, 0);
  }
  // Channel 0 and 1 at the cursor (0 past a short block's samples).
  float left() const { return offset_ < size_ ? left_[offset_] : 0.0f; }
  float right() const { return offset_ < size_ ? right_[offset_] : 0.0f; }

 private:
  AudioCache& cache_;
  AudioCacheKey key_;
  bool scene_;
  int32_t length_;
  int32_t offset_ = 0;
  int32_t size_ = 0;
  // Shared ownership keeps the rows below valid even if the cache drops the block during the read.
  Block block_;
  const float* left_ = nullptr;
  const float* right_ = nullptr;
};

namespace {

// The scene blocks whose render walks on this thread: a pre-load of one of them comes from inside
// that render.
thread_local std::unordered_set<AudioCacheKey, MediaCacheKeyHash> t_rendering;

// The output is cut at `at`: silence from there, the part before reversed when reading backwards.
void cutOutput(Media::AudioBuffer& out, uint32_t at, bool reverse) {
  out.clearFrom(at);
  // Only the part before the cut is flipped, so the silence stays at the end: a b c 0 0, cut at 3,
  // becomes c b a 0 0.
  if (reverse) {
    std::reverse(out.getChannel(0), out.getChannel(0) + at);
    std::reverse(out.getChannel(1), out.getChannel(1) + at);
  }
}

}  // namespace

AudioCache::AudioCache() = default;

// Works in units of 1 / (rate x sourceRate) seconds, so the position stays an integer. With index
// 48000, rate 48000, sourceRate 44100, offset 0.5 and speed 1, at is 2116800000 + 1058400000 =
// 3175200000; divided by the rate that is source sample 66150, which is block 1, offset 22050,
// remainder 0.
AudioReadPosition AudioCache::getReadPosition(int64_t index, int32_t rate, int32_t sourceRate, double offset,
                                              double speed) {
  AudioReadPosition p;
  // The sign of the speed survives only in p.reverse: a backward span is read forwards and flipped
  // afterwards.
  const int64_t step = speed == 1.0 ? sourceRate : std::llround(std::fabs(static_cast<double>(sourceRate) * speed));
  int64_t at = index * step;
  if (offset != 0) {
    // Widened before multiplying, since 48000 x 48000 already exceeds a signed 32-bit integer.
    const uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(rate)) * static_cast<uint32_t>(sourceRate);
    at += std::llround(static_cast<double>(product) * offset);
    // An offset reaching before the source's start reads from its first sample instead of giving a
    // negative block.
    if (at <= 0) at = 0;
  }
  const int64_t whole = at / rate;
  p.remainder = static_cast<int32_t>(at % rate);
  p.block = static_cast<int32_t>(whole / sourceRate);
  p.offset = static_cast<int32_t>(whole % sourceRate);
  p.blockLength = sourceRate;
  p.denominator = rate;
  p.step = static_cast<int32_t>(step);
  p.reverse = speed < 0;
  return p;
}

std::shared_ptr<Edit::Scene> AudioCache::resolveSceneSource(const std::wstring& source) {
  int32_t sceneId = 0;
  if (!parseSceneSource(source, sceneId)) return nullptr;
  const auto& find = MediaFileHooks::instance().findScene;
  return find ? find(sceneId) : nullptr;
}

int32_t AudioCache::getSampleRate(const std::wstring& source) const {
  if (isSceneSource(source)) {
    const std::shared_ptr<Edit::Scene> scene = resolveSceneSource(source);
    return scene ? scene->audioRate : 0;
  }
  const auto& rate = MediaFileHooks::instance().audioSampleRate;
  return rate ? rate(source) : 0;
}

// Reads and pre-loads must both name the track through here, or they would look for its blocks
// under different keys.
std::wstring AudioCache::sourceName(const std::wstring& source, uint32_t track) const {
  const auto& name = MediaFileHooks::instance().trackName;
  return track != 0 && name ? name(source, track) : source;
}

std::unique_ptr<Media::AudioBuffer> AudioCache::getAudio(const std::wstring& source, uint32_t track,
                                                         AudioSamplePosition position, uint32_t count, double offset,
                                                         double speed) {
  auto out = std::make_unique<Media::AudioBuffer>();
  if (!readAudio(*out, source, track, position, count, offset, speed)) return nullptr;
  return out;
}

bool AudioCache::readAudio(Media::AudioBuffer& out, const std::wstring& source, uint32_t track,
                           AudioSamplePosition position, uint32_t count, double offset, double speed) {
  const std::wstring name = sourceName(source, track);
  const int32_t sourceRate = getSampleRate(name);
  // Both rates are divisors in getReadPosition, so they are checked before it runs.
  if (sourceRate <= 0 || position.rate <= 0) return false;
  out.resize(count, 2);
  const AudioReadPosition p = getReadPosition(position.index, position.rate, sourceRate, offset, speed);
  float* left = out.getChannel(0);
  float* right = out.getChannel(1);
  BlockReader reader(*this, name, p.blockLength);
  // Speed 0, or one so small that the step rounds to 0, gives silence, as does a missing first
  // block. The result is still true, because the source does have sound.
  if (p.step == 0 || count == 0 || !reader.open(p.block, p.offset)) {
    out.clear();
    return true;
  }
  bool whole = false;
  // At an output rate of 48000, a 48000 source at speed 1 has step 48000 and is copied, a 44100
  // source has step 44100 and is interpolated, and a 48000 source at speed 2 has step 96000 and is
  // averaged.
  if (p.step == p.denominator) {
    whole = copySamples(reader, out, count, p);
  } else if (p.step < p.denominator) {
    whole = interpolateSamples(reader, out, count, p);
  } else {
    whole = averageSamples(reader, out, count, p);
  }
  // A cut output was already flipped by cutOutput; flipping it again would move its silence to the
  // front.
  if (whole && p.reverse) {
    std::reverse(left, left + count);
    std::reverse(right, right + count);
  }
  return true;
}

// The remainder plays no part here: a start between two source samples falls back to the earlier
// one.
bool AudioCache::copySamples(BlockReader& reader, Media::AudioBuffer& out, uint32_t count, const AudioReadPosition& p) {
  float* left = out.getChannel(0);
  float* right = out.getChannel(1);
  for (uint32_t i = 0; i < count; ++i) {
    left[i] = reader.left();
    right[i] = reader.right();
    // Also after the last sample: a span that ends exactly where a missing block begins loses
    // the sample before it, as every other cut does.
    if (!reader.advance()) {
      cutOutput(out, i, p.reverse);
      return false;
    }
  }
  return true;
}

bool AudioCache::interpolateSamples(BlockReader& reader, Media::AudioBuffer& out, uint32_t count,
                                    const AudioReadPosition& p) {
  float* left = out.getChannel(0);
  float* right = out.getChannel(1);
  // Kept as values, not pointers, because the two neighbours may lie in different blocks.
  float curL = reader.left(), curR = reader.right();
  if (!reader.advance()) {
    out.clear();
    return false;
  }
  float nextL = reader.left(), nextR = reader.right();
  const float denominator = static_cast<float>(p.denominator);
  // The distance to the next source sample, which is also the current one's weight. With
  // denominator 4, step 3 and remainder 1, w is 3 and the output is 0.75 current + 0.25 next; w
  // then drops to 0, the pair moves on, and w becomes 4.
  int64_t w = p.denominator - p.remainder;
  for (uint32_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(w) / denominator;
    left[i] = nextL + (curL - nextL) * t;
    right[i] = nextR + (curR - nextR) * t;
    w -= p.step;
    // One move is enough, since the step is smaller than the denominator.
    if (w <= 0) {
      w += p.denominator;
      curL = nextL;
      curR = nextR;
      if (i + 1 < count) {
        if (!reader.advance()) {
          cutOutput(out, i, p.reverse);
          return false;
        }
        nextL = reader.left();
        nextR = reader.right();
      }
    }
  }
  return true;
}

// Each output covers step units of source, and each source sample is denominator units long. With
// denominator 2, step 5 and remainder 0, the first output takes parts 2, 2 and 1, weighted 0.4,
// 0.4 and 0.2; the second begins with the unit left of the third sample.
bool AudioCache::averageSamples(BlockReader& reader, Media::AudioBuffer& out, uint32_t count,
                                const AudioReadPosition& p) {
  float* left = out.getChannel(0);
  float* right = out.getChannel(1);
  const float step = static_cast<float>(p.step);
  int64_t w = p.denominator - p.remainder;
  for (uint32_t i = 0; i < count; ++i) {
    int64_t need = p.step;
    float sumL = 0, sumR = 0;
    while (need > 0) {
      const int64_t part = std::min(need, w);
      if (part == p.step) {
        sumL += reader.left();
        sumR += reader.right();
      } else {
        const float weight = static_cast<float>(part) / step;
        sumL += reader.left() * weight;
        sumR += reader.right() * weight;
      }
      need -= part;
      if (part < w) {
        w -= part;
      } else {
        w = p.denominator;
        // No advance after the last output, so the read does not wait for a block it won't use.
        if ((need > 0 || i + 1 < count) && !reader.advance()) {
          // Output i is not written yet, so even a finished sum for it is dropped.
          cutOutput(out, i, p.reverse);
          return false;
        }
      }
    }
    left[i] = sumL;
    right[i] = sumR;
  }
  return true;
}

void AudioCache::preLoad(const std::wstring& source, uint32_t track, AudioSamplePosition position, uint32_t count,
                         double offset, double speed) {
  const std::wstring name = sourceName(source, track);
  const int32_t sourceRate = getSampleRate(name);
  if (sourceRate <= 0 || position.rate <= 0) return;
  const bool scene = isSceneSource(name);
  const std::shared_ptr<Edit::Scene> sceneSource = scene ? resolveSceneSource(name) : nullptr;
  const AudioReadPosition first = getReadPosition(position.index, position.rate, sourceRate, offset, speed);
  // The position just past the span, not its last sample. For 48000 samples from index 0 with both
  // rates 48000 this also requests block 1, into which copySamples advances after its final
  // sample.
  const AudioReadPosition last = getReadPosition(position.index + count, position.rate, sourceRate, offset, speed);
  for (int32_t k = first.block; k <= last.block; ++k) {
    AudioCacheKey key{name, k};
    if (!scene) {
      store_.pushLoadTask(key, [this, key] { loadFileBlock(key); });
      continue;
    }
    // Waiting for that block here would wait for this very walk.
    if (t_rendering.count(key) != 0) {
      renderRecursiveBlock(sceneSource, key);
      continue;
    }
    bool claimed = false;
    store_.get(key, {}, &claimed);
    // Unclaimed means the block is stored or someone else is producing it. After a claim, each
    // path must end in a put, even of an empty block, or readers waiting for the key would stay
    // blocked.
    if (!claimed) continue;
    if (!sceneRenderer_ || !sceneSource) {
      store_.put(key, nullptr, 0);
      continue;
    }
    // Marks the key for the duration of the renderer call, also when it throws. A mark left behind
    // would send this thread's later pre-loads of the key down the recursive path, and it would
    // never claim the block again.
    struct Rendering {
      const AudioCacheKey& key;
      explicit Rendering(const AudioCacheKey& k) : key(k) { t_rendering.insert(key); }
      ~Rendering() { t_rendering.erase(key); }
    };
    try {
      Rendering rendering(key);
      sceneRenderer_(sceneSource, k, [this, key](Block block) {
        {
          // Dropped before the put, because open prefers a held block and would go on reading it
          // instead of the finished one. The inner scope ends the lock before the store is called.
          std::lock_guard lock(heldMutex_);
          held_.erase(key);
        }
        const uint64_t cost = block ? blockCost(*block) : 0;
        store_.put(key, std::move(block), cost);
      });
    } catch (...) {
      store_.put(key, nullptr, 0);
      throw;
    }
  }
}

// The result goes to held_ rather than the store, whose entry for this key belongs to the outer
// render still in progress. An empty result leaves held_ unchanged.
void AudioCache::renderRecursiveBlock(const std::shared_ptr<Edit::Scene>& scene, const AudioCacheKey& key) {
  if (!sceneRenderer_ || !scene) return;
  sceneRenderer_(scene, key.number, [this, key](Block block) {
    if (!block) return;
    std::lock_guard lock(heldMutex_);
    held_[key] = std::move(block);
  });
}

AudioCache::Block AudioCache::heldBlock(const AudioCacheKey& key) {
  std::lock_guard lock(heldMutex_);
  const auto it = held_.find(key);
  return it != held_.end() ? it->second : nullptr;
}

void AudioCache::releaseHeldBlocks() {
  // Declared before the lock so that it is destroyed after it: the blocks are freed with the mutex
  // already released.
  std::unordered_map<AudioCacheKey, Block, MediaCacheKeyHash> released;
  std::lock_guard lock(heldMutex_);
  released.swap(held_);
}

void AudioCache::loadFileBlock(const AudioCacheKey& key) {
  const auto& read = MediaFileHooks::instance().readAudio;
  if (!read) return;
  Block block = read(key.source, key.number);
  if (!block) return;
  // Computed in its own statement, since the order in which arguments are evaluated could leave
  // the block moved from first.
  const uint64_t cost = blockCost(*block);
  store_.put(key, std::move(block), cost);
}

}  // namespace Cache
