/*
 * Checks how waveforms are built from audio blocks on a worker thread and kept in a store. Fake
 * media hooks supply the sound, so a test can count the reads or act in the middle of one. A
 * lookup that finds nothing returns null and may queue a build; the tests wait for the worker and
 * look up again for the result. Playback, file output and pause cancel builds, which then store
 * nothing.
 */
#include "render/cache/WaveformCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "render/cache/AudioCache.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/Watchdog.h"

namespace {

using Cache::WaveformCache;

// Files "long" of 2.5 s at 8000 Hz (a full-scale square wave, so every point is (0, 255)-ish) and
// its track 1 ":1long"; a gate can hold the block reads.
class FakeWaveformFiles {
 public:
  // The hooks belong to a shared instance and readAudio captures this object, so the tests declare
  // it before the caches: the caches are destroyed first, while the hooks are still in place.
  FakeWaveformFiles() {
    Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
    hooks.trackName = [](const std::wstring& path, uint32_t track) {
      return L":" + std::wstring(1, static_cast<wchar_t>(L'0' + track)) + path;
    };
    // Any source with "long" in its name has sound, which covers the track name ":1long" and names
    // such as "long1"; others report 0.
    hooks.audioSampleRate = [](const std::wstring& source) {
      return source.find(L"long") != std::wstring::npos ? 8000 : 0;
    };
    hooks.audioSampleCount = [](const std::wstring& source) -> int64_t {
      return source.find(L"long") != std::wstring::npos ? 20000 : 0;
    };
    hooks.readAudio = [this](const std::wstring&, int32_t block) -> std::shared_ptr<Media::AudioBlockBuffer> {
      ++reads;
      if (onRead) onRead(block);
      std::vector<float> samples(2 * 8000);
      // Two channels are interleaved, so i / 2 is the sample's place in time and both channels get
      // the same sign. Blocks 0 and 1 are full seconds; block 2 has sound only for i < 8000, that
      // is 4000 samples per channel or half a second, which makes the 2.5 s.
      for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = block < 2 || i < 8000 ? ((i / 2) % 2 ? 1.0f : -1.0f) : 0.0f;
      return std::make_shared<Media::AudioBlockBuffer>(samples.data(), static_cast<uint32_t>(samples.size() * 4), 3, 32,
                                                       2);
    };
  }
  ~FakeWaveformFiles() { Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{}; }

  // Atomic because the blocks are read on the worker thread while the test looks at the count.
  std::atomic<int> reads{0};
  std::function<void(int32_t)> onRead;
};

TEST(WaveformCacheTest, AFirstLookupBuildsInTheBackgroundAndTellsTheUiThread) {
  TestSupport::Watchdog watchdog("waveform build");
  FakeWaveformFiles files;
  int loaded = 0;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType command, intptr_t) {
    if (command == Event::EventCommandType::WaveformLoaded) ++loaded;
  });
  Cache::AudioCache audio;
  WaveformCache cache(audio);
  EXPECT_EQ(cache.getWaveform(L"long", 0), nullptr);
  // Wait for the build before draining, or the message that it has loaded might not have been sent
  // yet.
  cache.store().worker().waitTasks();
  receiver.drain();
  EXPECT_EQ(loaded, 1);
  const auto waveform = cache.getWaveform(L"long", 0);
  ASSERT_NE(waveform, nullptr);
  // A second takes 128 pairs of a low and a high byte, 256 bytes in all, and a part of a second
  // takes the full space: 3 * 128 = 384.
  EXPECT_EQ(waveform->pairCount, 384);  // 2.5 s make 3 seconds of points
  EXPECT_EQ(cache.store().used(), 3u * 256u);
  const auto* bytes = static_cast<const uint8_t*>(waveform->data.data());
  EXPECT_LT(bytes[0], 10);
  EXPECT_GT(bytes[1], 245);
  // Byte 200 of the third second belongs to pair 100 of 128, about 0.78 s into it and past the
  // half second of sound; 128 is the middle value, silence.
  EXPECT_EQ(bytes[2 * 256 + 200], 128);  // the silent tail of the last second
  // The blocks stay in the audio cache.
  EXPECT_NE(audio.store().find(Cache::AudioCacheKey{L"long", 2}), nullptr);
  // Another track is another waveform; a file without sound never gets one.
  EXPECT_EQ(cache.getWaveform(L"long", 1), nullptr);
  cache.store().worker().waitTasks();
  EXPECT_NE(cache.getWaveform(L"long", 1), nullptr);
  EXPECT_NE(cache.getWaveform(L"long", 1).get(), waveform.get());
  EXPECT_EQ(cache.getWaveform(L"mute", 0), nullptr);
  cache.store().worker().waitTasks();
  EXPECT_EQ(cache.getWaveform(L"mute", 0), nullptr);
}

TEST(WaveformCacheTest, PlaybackStopsABuildAndTheNextLookupStartsAgain) {
  TestSupport::Watchdog watchdog("waveform cancel");
  FakeWaveformFiles files;
  Cache::AudioCache audio;
  WaveformCache cache(audio);
  // Runs on the thread that reads the block, so playback starts while the build is already under
  // way.
  files.onRead = [&](int32_t block) {
    if (block == 1) cache.setPlaying(true);
  };
  EXPECT_EQ(cache.getWaveform(L"long", 0), nullptr);
  cache.store().worker().waitTasks();
  // Looks in the store directly, because getWaveform() would queue another build on a miss.
  EXPECT_EQ(cache.store().find(Cache::WaveformCacheKey{L"long", 0}), nullptr);
  // A cancelled build has to clear its pending mark as well, or later lookups would go on waiting
  // for it and never queue a new one.
  EXPECT_FALSE(cache.store().isPending(Cache::WaveformCacheKey{L"long", 0}));
  // While playing, builds stop at once; afterwards the next lookup builds it whole.
  EXPECT_EQ(cache.getWaveform(L"long", 0), nullptr);
  cache.store().worker().waitTasks();
  EXPECT_EQ(cache.store().find(Cache::WaveformCacheKey{L"long", 0}), nullptr);
  // Changed only after the worker is idle, as it calls this function without a lock. Left in
  // place, a read of block 1 could switch playback on again.
  files.onRead = nullptr;
  cache.setPlaying(false);
  EXPECT_EQ(cache.getWaveform(L"long", 0), nullptr);
  cache.store().worker().waitTasks();
  EXPECT_NE(cache.getWaveform(L"long", 0), nullptr);

  // A file output stops builds the same way.
  cache.setOutputRunning(true);
  EXPECT_TRUE(cache.isLoadCancelled());
  cache.setOutputRunning(false);
  EXPECT_FALSE(cache.isLoadCancelled());
}

TEST(WaveformCacheTest, AtMostTwoBuildsQueueAndPauseDropsThem) {
  TestSupport::Watchdog watchdog("waveform queue");
  FakeWaveformFiles files;
  Cache::AudioCache audio;
  WaveformCache cache(audio);
  Sync::Event entered, open;
  // This task keeps the worker busy until the gate opens, so that the builds asked for below stay
  // in the queue.
  cache.store().pushLoadTask(Cache::WaveformCacheKey{L"gate", 0}, [&] {
    entered.set();
    open.wait();
  });
  // Once the task has started it no longer counts as queued, so the count below covers the builds
  // alone.
  entered.wait();
  for (const wchar_t* name : {L"long1", L"long2", L"long3", L"long4"}) EXPECT_EQ(cache.getWaveform(name, 0), nullptr);
  // long1 and long2 fill the queue. long3 and long4 are turned away without a pending mark, so a
  // later lookup can ask for them again.
  EXPECT_EQ(cache.store().worker().queuedCount(), 2u);
  EXPECT_FALSE(cache.store().isPending(Cache::WaveformCacheKey{L"long3", 0}));
  // Paused: the queued builds run cancelled and store nothing.
  std::thread opener([&] {
    // The delay gives pause() time to cancel the builds before the gate lets the worker reach
    // them. Another thread has to open the gate, since this one is inside pause() by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    open.set();
  });
  cache.pause();
  opener.join();
  EXPECT_EQ(cache.store().find(Cache::WaveformCacheKey{L"long1", 0}), nullptr);
  // The builds saw the cancellation before their first block, so nothing was read.
  EXPECT_EQ(files.reads.load(), 0);
  // The cancellation by pause() does not last: once it has returned, new builds can run.
  EXPECT_FALSE(cache.isLoadCancelled());
}

}  // namespace
