/*
 * Feeds generated one-second blocks to AudioCache through the media file hooks and compares the
 * buffers it returns with a slower double-precision resampling or with the stream's own samples.
 * The fake files install the hooks when constructed and clear them when destroyed, so they are
 * created before the cache that reads through them. File blocks are loaded by preLoad or by
 * getAudio itself, while scene sources, named with a leading star, depend on a renderer callback
 * whose results the test delivers by hand. A null block stands for missing sound and must come out
 * as silence.
 */
#include "render/cache/AudioCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "project/Scene.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;
using Cache::AudioCache;
using Cache::AudioSamplePosition;

constexpr int32_t kBlocks = 4;

// A generated stream of kBlocks seconds: a ramp that wraps every 997 samples (left) and a 440 Hz
// sine (right), the same at every rate, so spans cross block boundaries with distinct values.
struct Stream {
  int32_t rate = 0;
  int32_t channels = 2;
  std::vector<float> left, right;

  Stream(int32_t rate, int32_t channels) : rate(rate), channels(channels) {
    const size_t n = static_cast<size_t>(rate) * kBlocks;
    left.resize(n);
    right.resize(n);
    for (size_t k = 0; k < n; ++k) {
      // The ramp runs from -0.5 to just below 0.5. As 997 doesn't divide the rates, blocks start
      // at different phases: at 48000, block 1 begins at 48000 % 997 = 144, so a mixed-up block
      // shows in the values.
      left[k] = static_cast<float>(static_cast<double>(k % 997) / 997.0 - 0.5);
      right[k] = channels == 1 ? left[k] : static_cast<float>(0.8 * std::sin(2 * M_PI * 440.0 * k / rate));
    }
  }
  // A block holds rate frames, left and right alternating for stereo. Null for a number outside 0
  // to 3 plays the part of the file's end.
  std::shared_ptr<Media::AudioBlockBuffer> block(int32_t number) const {
    if (number < 0 || number >= kBlocks) return nullptr;
    std::vector<float> interleaved;
    for (int32_t i = 0; i < rate; ++i) {
      const size_t k = static_cast<size_t>(number) * rate + i;
      interleaved.push_back(left[k]);
      if (channels == 2) interleaved.push_back(right[k]);
    }
    return std::make_shared<Media::AudioBlockBuffer>(
        interleaved.data(), static_cast<uint32_t>(interleaved.size() * sizeof(float)), 3, 32, channels);
  }
  double at(const std::vector<float>& channel, int64_t k) const {
    return k >= 0 && k < static_cast<int64_t>(channel.size()) ? channel[k] : 0.0;
  }
};

// Files "s44100", "s48000", "s96000" (stereo) and "m48000" (mono); scene 3 at 48 kHz.
class FakeAudioFiles {
 public:
  FakeAudioFiles() {
    for (int32_t rate : {44100, 48000, 96000}) streams_.emplace(L"s" + std::to_wstring(rate), Stream(rate, 2));
    streams_.emplace(L"m48000", Stream(48000, 1));
    scene_ = std::make_shared<Edit::Scene>(3, 0);
    // The hooks sit in a singleton and capture this, so they must be cleared before this object
    // goes.
    Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
    hooks.audioSampleRate = [this](const std::wstring& source) {
      const auto it = streams_.find(source);
      return it == streams_.end() ? 0 : it->second.rate;
    };
    hooks.readAudio = [this](const std::wstring& source, int32_t block) -> std::shared_ptr<Media::AudioBlockBuffer> {
      const auto it = streams_.find(source);
      if (it == streams_.end()) return nullptr;
      // streams_ is filled before the hooks are set and then stays unchanged, so it is read
      // without the lock; the lock is for the counter.
      std::lock_guard lock(mutex_);
      ++reads_;
      return it->second.block(block);
    };
    hooks.findScene = [this](int32_t id) { return id == 3 ? scene_ : nullptr; };
  }
  ~FakeAudioFiles() { Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{}; }
  const Stream& stream(const std::wstring& name) const { return streams_.at(name); }
  int reads() {
    std::lock_guard lock(mutex_);
    return reads_;
  }

 private:
  std::map<std::wstring, Stream> streams_;
  std::shared_ptr<Edit::Scene> scene_;
  std::mutex mutex_;
  int reads_ = 0;
};

// The resampling in double precision, straight from its definition: the span starts at source
// position x0 (in 1/R source samples) and each output sample moves by step; copy and linear
// interpolation sample the stream at the position, the box average integrates it over the step.
std::vector<double> reference(const Stream& s, const std::vector<float>& channel, int64_t index, int32_t rate,
                              double offset, double speed, uint32_t count) {
  // Positions are whole multiples of 1/rate of a source sample, which avoids drift: from 44100 to
  // 48000 a step is 44100 units, or 0.91875 of a sample.
  const int64_t step = speed == 1.0 ? s.rate : std::llround(std::fabs(s.rate * speed));
  int64_t x0 = index * step;
  if (offset != 0) x0 = std::max<int64_t>(0, x0 + std::llround(static_cast<double>(rate) * s.rate * offset));
  std::vector<double> out(count);
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t x = x0 + static_cast<int64_t>(i) * step;
    const int64_t j = x / rate;
    const double f = static_cast<double>(x % rate) / rate;
    // With step 44100 and rate 48000, output 1 of a span starting at 0 has j = 0 and f = 0.91875,
    // so it takes 0.08125 of sample 0 and 0.91875 of sample 1.
    if (step <= rate) {
      out[i] = s.at(channel, j) * (1 - f) + s.at(channel, j + 1) * f;
    } else {
      double sum = 0;
      // Sums the samples that overlap the range from x to x + step, weighted by their share of it.
      // At step 96000 and rate 48000 from position 0, samples 0 and 1 count half each.
      for (int64_t k = j; k * rate < x + step; ++k) {
        const double lo = std::max<double>(static_cast<double>(k) * rate, static_cast<double>(x));
        const double hi = std::min<double>(static_cast<double>(k + 1) * rate, static_cast<double>(x + step));
        sum += s.at(channel, k) * (hi - lo) / static_cast<double>(step);
      }
      out[i] = sum;
    }
  }
  // A negative speed reads the same span forwards and then flips it, so index still names the
  // span's lowest source position.
  if (speed < 0) std::reverse(out.begin(), out.end());
  return out;
}

TEST(AudioCacheTest, ReadPositionTable) {
  struct Case {
    int64_t index;
    int32_t rate, sourceRate;
    double offset, speed;
    int32_t block, offsetInBlock, remainder, step;
    bool reverse;
  };
  // Without an offset, the position is index * step / rate source samples, split into block,
  // offset in the block and a remainder over rate. In the 44101 row, step 66152 is one whole
  // sample and a remainder of 18152. In the last row, 96000 * 192000 / 48000 = 384000 is the start
  // of block 4.
  const Case cases[] = {
      {48000, 48000, 48000, 0, 1.0, 1, 0, 0, 48000, false},
      {1, 48000, 44100, 0, 1.0, 0, 0, 44100, 44100, false},
      {100000, 48000, 48000, 0, 0.37, 0, 37000, 0, 17760, false},
      {10, 48000, 48000, 0, -1.0, 0, 10, 0, 48000, true},
      {100, 48000, 48000, -1.0, 1.0, 0, 0, 0, 48000, false},  // before the source start: sample 0
      {0, 48000, 44100, 0.5, 1.0, 0, 22050, 0, 44100, false},
      {1, 48000, 44101, 0, 1.5, 0, 1, 18152, 66152, false},  // 66151.5 rounds away from zero
      {96000, 48000, 96000, 0, 2.0, 4, 0, 0, 192000, false},
  };
  for (const Case& c : cases) {
    const Cache::AudioReadPosition p = AudioCache::getReadPosition(c.index, c.rate, c.sourceRate, c.offset, c.speed);
    SCOPED_TRACE(testing::Message() << c.index << " @" << c.rate << " from " << c.sourceRate << " offset " << c.offset
                                    << " speed " << c.speed);
    EXPECT_EQ(p.block, c.block);
    EXPECT_EQ(p.offset, c.offsetInBlock);
    EXPECT_EQ(p.remainder, c.remainder);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.reverse, c.reverse);
    EXPECT_EQ(p.blockLength, c.sourceRate);
    EXPECT_EQ(p.denominator, c.rate);
  }
}

TEST(AudioCacheTest, ResamplingMatchesTheReferenceAcrossBlockBoundaries) {
  TestSupport::Watchdog watchdog("resampling");
  FakeAudioFiles files;
  AudioCache cache;
  constexpr int32_t kRate = 48000;
  constexpr uint32_t kCount = 2400;
  for (const wchar_t* name : {L"s44100", L"s48000", L"s96000"}) {
    const Stream& s = files.stream(name);
    for (double speed : {1.0, 0.5, 2.0, -1.0, 0.37}) {
      for (double offset : {0.0, 0.25}) {
        // A span centred on the start of the source's second block at this speed.
        const double perOutput = s.rate * std::fabs(speed) / kRate;
        const double span = kCount * perOutput;
        // offset is subtracted because the cache adds it again. For s96000 at speed 2 without
        // offset, one output takes 4 source samples and the span 9600, so index is 22800 and the
        // span covers 91200 to 100800, around the boundary at 96000.
        const int64_t index = static_cast<int64_t>((s.rate - span / 2 - offset * s.rate) / perOutput);
        SCOPED_TRACE(testing::Message() << std::string(name, name + 6) << " speed " << speed << " offset " << offset);
        cache.preLoad(name, 0, AudioSamplePosition{index, kRate}, kCount, offset, speed);
        const auto out = cache.getAudio(name, 0, AudioSamplePosition{index, kRate}, kCount, offset, speed);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->samples, kCount);
        ASSERT_EQ(out->channels, 2);
        const std::vector<double> left = reference(s, s.left, index, kRate, offset, speed, kCount);
        const std::vector<double> right = reference(s, s.right, index, kRate, offset, speed, kCount);
        double worst = 0;
        for (uint32_t i = 0; i < kCount; ++i) {
          worst = std::max(worst, std::fabs(out->getChannel(0)[i] - left[i]));
          worst = std::max(worst, std::fabs(out->getChannel(1)[i] - right[i]));
        }
        // One source sample of slip moves the ramp by about 0.001, a hundred times this limit,
        // while float rounding stays far below it.
        EXPECT_LT(worst, 1e-5);
      }
    }
  }
}

TEST(AudioCacheTest, SilenceRules) {
  TestSupport::Watchdog watchdog("silence");
  FakeAudioFiles files;
  AudioCache cache;
  const Stream& s = files.stream(L"s48000");
  // Past the end: the samples up to the last one before the missing block stay (that one goes
  // too), then silence; the buffer keeps its length.
  const int64_t nearEnd = int64_t{48000} * kBlocks - 100;
  // nearEnd is 191900, so i = 99 is the stream's last sample and i = 100 would fall in block 4,
  // which doesn't exist.
  auto out = cache.getAudio(L"s48000", 0, AudioSamplePosition{nearEnd, 48000}, 300, 0, 1.0);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->samples, 300u);
  for (uint32_t i = 0; i < 300; ++i) {
    const float expected = i < 99 ? s.left[nearEnd + i] : 0.0f;
    ASSERT_EQ(out->getChannel(0)[i], expected) << i;
  }
  // A span that ends exactly where the missing block begins loses its last sample the same way.
  for (const double speed : {1.0, -1.0}) {
    out = cache.getAudio(L"s48000", 0, AudioSamplePosition{nearEnd, 48000}, 100, 0, speed);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->samples, 100u);
    for (uint32_t i = 0; i < 100; ++i) {
      // Backwards, the 99 kept samples are flipped among themselves: i = 0 gives nearEnd + 98 and
      // i = 98 gives nearEnd, while the silence stays at the end.
      const float expected = i >= 99 ? 0.0f : speed > 0 ? s.left[nearEnd + i] : s.left[nearEnd + 98 - i];
      ASSERT_EQ(out->getChannel(0)[i], expected) << speed << " " << i;
    }
  }
  // A span that ends one sample earlier keeps all of its samples.
  out = cache.getAudio(L"s48000", 0, AudioSamplePosition{nearEnd, 48000}, 99, 0, 1.0);
  ASSERT_NE(out, nullptr);
  for (uint32_t i = 0; i < 99; ++i) ASSERT_EQ(out->getChannel(0)[i], s.left[nearEnd + i]) << i;
  // Backwards, the part before the cut is reversed.
  out = cache.getAudio(L"s48000", 0, AudioSamplePosition{nearEnd, 48000}, 300, 0, -1.0);
  ASSERT_NE(out, nullptr);
  for (uint32_t i = 0; i < 300; ++i) {
    const float expected = i < 99 ? s.left[nearEnd + 98 - i] : 0.0f;
    ASSERT_EQ(out->getChannel(0)[i], expected) << i;
  }
  // A first block that is missing, and speed 0: all silence.
  for (const auto& [index, speed] : {std::pair<int64_t, double>{48000 * (kBlocks + 1), 1.0}, {0, 0.0}}) {
    // The first case starts at 240000, in block 5. Both cases give a buffer of zeros, not null,
    // which is kept for sources without sound.
    out = cache.getAudio(L"s48000", 0, AudioSamplePosition{index, 48000}, 64, 0, speed);
    ASSERT_NE(out, nullptr);
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(out->getChannel(1)[i], 0.0f);
  }
  // No sound at all: no buffer.
  EXPECT_EQ(cache.getAudio(L"missing", 0, AudioSamplePosition{0, 48000}, 64, 0, 1.0), nullptr);
  EXPECT_EQ(cache.getAudio(L"*9", 0, AudioSamplePosition{0, 48000}, 64, 0, 1.0), nullptr);
}

TEST(AudioCacheTest, AMonoFileFillsBothChannels) {
  FakeAudioFiles files;
  AudioCache cache;
  const Stream& s = files.stream(L"m48000");
  const auto out = cache.getAudio(L"m48000", 0, AudioSamplePosition{47990, 48000}, 32, 0, 1.0);
  ASSERT_NE(out, nullptr);
  for (uint32_t i = 0; i < 32; ++i) {
    EXPECT_EQ(out->getChannel(0)[i], s.left[47990 + i]);
    EXPECT_EQ(out->getChannel(1)[i], s.left[47990 + i]);
  }
  // A mono block is charged one float per frame, although getAudio fills two channels from it.
  EXPECT_EQ(AudioCache::blockCost(*s.block(0)), 48000u * 4u);
}

TEST(AudioCacheTest, FileBlocksLoadOnceAndSceneBlocksOnlyForTheirPreLoad) {
  TestSupport::Watchdog watchdog("scene blocks");
  FakeAudioFiles files;
  AudioCache cache;
  cache.preLoad(L"s48000", 0, AudioSamplePosition{47000, 48000}, 2000, 0, 1.0);
  ASSERT_NE(cache.getAudio(L"s48000", 0, AudioSamplePosition{47000, 48000}, 2000, 0, 1.0), nullptr);
  // Samples 47000 to 48999 touch blocks 0 and 1; two reads show that getAudio reused what preLoad
  // had fetched.
  EXPECT_EQ(files.reads(), 2);

  const std::wstring scene = L"*3";
  EXPECT_EQ(cache.getSampleRate(scene), 48000);
  // Unrequested: silence, nothing pending. Without a renderer a pre-load releases its claim.
  const auto silent = cache.getAudio(scene, 0, AudioSamplePosition{0, 48000}, 16, 0, 1.0);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(silent->getChannel(0)[0], 0.0f);
  // The release matters: a key left pending would keep later readers waiting for a block that
  // nobody is rendering.
  cache.preLoad(scene, 0, AudioSamplePosition{0, 48000}, 16, 0, 1.0);
  EXPECT_FALSE(cache.store().isPending(Cache::AudioCacheKey{scene, 0}));

  std::vector<std::pair<int32_t, std::function<void(AudioCache::Block)>>> requested;
  cache.setSceneBlockRenderer(
      [&](const std::shared_ptr<Edit::Scene>& s, int32_t block, std::function<void(AudioCache::Block)> done) {
        EXPECT_EQ(s->id, 3);
        // Holding on to done leaves the blocks pending until the test delivers them.
        requested.emplace_back(block, std::move(done));
      });
  cache.preLoad(scene, 0, AudioSamplePosition{47990, 48000}, 20, 0, 1.0);
  ASSERT_EQ(requested.size(), 2u);
  EXPECT_EQ(requested[0].first, 0);
  EXPECT_EQ(requested[1].first, 1);
  std::unique_ptr<Media::AudioBuffer> got;
  // getAudio waits for the pending blocks, which this thread has yet to deliver, so the call needs
  // a thread of its own.
  std::thread reader([&] { got = cache.getAudio(scene, 0, AudioSamplePosition{47990, 48000}, 20, 0, 1.0); });
  // Gives the reader time to get into its wait before the blocks arrive; the expected samples are
  // the same if it comes late.
  std::this_thread::sleep_for(10ms);
  const Stream& s = files.stream(L"s48000");
  requested[0].second(s.block(0));
  requested[1].second(nullptr);  // a failed render: silence from there on
  reader.join();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->getChannel(0)[0], s.left[47990]);
  // Index 10 is source sample 48000, the first of the failed block.
  EXPECT_EQ(got->getChannel(0)[10], 0.0f);
  // Drops the scene's blocks while the file block with the same number stays cached.
  cache.removeSceneSources();
  EXPECT_EQ(cache.store().find(Cache::AudioCacheKey{scene, 0}), nullptr);
  EXPECT_NE(cache.store().find(Cache::AudioCacheKey{L"s48000", 0}), nullptr);
}

}  // namespace
