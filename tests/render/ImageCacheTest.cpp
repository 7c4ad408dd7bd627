/*
 * Drives the image and model caches and the service that owns them against fake media hooks, so no
 * video file or renderer is needed. A picture is requested with preLoadFrame and collected with
 * getFrame; a scene frame stays pending in the store between the two, until the renderer's
 * callback delivers a picture or null. The hooks are global, so a FakeSources must outlive the
 * cache calls that use it. Tests that may wait on another thread run under a Watchdog.
 */
#include "render/cache/ImageCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "project/EditHooks.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/cache/CacheInstance.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;
using Cache::ImageCacheKey;
using Cache::MediaCacheKeyHash;

// Fake input files: "clip" has 30 frames at 30 fps, 16 x 4 format-88 frames whose first byte is
// the frame number; every other file is missing. Scene 3 runs 10 frames at 30000/1001.
class FakeSources {
 public:
  // Installs the hooks in the global table. The lambdas that count or look up the scene capture
  // this, so they are valid only as long as this object.
  FakeSources() {
    scene_ = std::make_shared<Edit::Scene>(3, 0);
    scene_->videoRate = 30000;
    scene_->videoScale = 1001;
    scene_->lastFrame = 9;
    Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
    // Track 0 keeps the plain path; track 1 of "clip" becomes ":1clip". One character is made from
    // the number, so this holds for tracks 1 to 9.
    hooks.trackName = [](const std::wstring& path, uint32_t track) {
      return track == 0 ? path : L":" + std::wstring(1, static_cast<wchar_t>(L'0' + track)) + path;
    };
    // The cast drops the fraction: 0.5 s gives frame 15. No value means the source has no video.
    hooks.videoFrameAt = [](const std::wstring& source, double time) -> std::optional<int32_t> {
      if (source != L"clip") return std::nullopt;
      return static_cast<int32_t>(time * 30);
    };
    hooks.readVideo = [this](const std::wstring& source, int32_t frame) -> std::shared_ptr<Media::ImageBuffer> {
      // Counted before the name is checked, so a failed read counts too.
      ++reads;
      if (source != L"clip" && source != L"still.png") return nullptr;
      auto image = Media::ImageBuffer::create(88, 16, 4, 0);
      image->data()[0] = static_cast<uint8_t>(frame);
      return image;
    };
    hooks.clearOpenFiles = [this] { ++closes; };
    hooks.findScene = [this](int32_t id) { return id == 3 ? scene_ : nullptr; };
  }
  // Puts back empty hooks, or later tests would call lambdas whose object is gone.
  ~FakeSources() { Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{}; }

  std::atomic<int> reads{0};
  std::atomic<int> closes{0};

 private:
  std::shared_ptr<Edit::Scene> scene_;
};

TEST(CacheKeysTest, EqualKeysHashAlikeAndSourceNamesAreExact) {
  const MediaCacheKeyHash hash;
  const ImageCacheKey a{L"C:/Clip.avi", 5};
  EXPECT_EQ(hash(a), hash(ImageCacheKey{L"C:/Clip.avi", 5}));
  // Each differs from a in one respect: letter case, sign, number or name. Unequal hashes are not
  // promised for unequal keys in general, only expected for these four.
  const ImageCacheKey others[] = {{L"C:/clip.avi", 5}, {L"C:/Clip.avi", -5}, {L"C:/Clip.avi", 6}, {L"", 5}};
  for (const ImageCacheKey& other : others) {
    EXPECT_FALSE(a == other);
    EXPECT_NE(hash(a), hash(other));
  }
  EXPECT_EQ(Cache::makeSceneSourceName(12), L"*12");
  EXPECT_EQ(Cache::makeObjectSourceName(18446744073709551615ull), L":18446744073709551615");
  struct Case {
    const wchar_t* source;
    bool scene;
    int32_t id;
  };
  // The number after "*" is read up to the first other character, so "*12a3" is 12, and a sign is
  // accepted. Zero, no digits, a missing "*" and anything above 2147483647 are refused.
  for (const Case& c : {Case{L"*7", true, 7}, Case{L"*2147483647", true, 2147483647}, Case{L"*2147483648", false, 0},
                        Case{L"*0", false, 0}, Case{L"*", false, 0}, Case{L"*12a3", true, 12}, Case{L"*+4", true, 4},
                        Case{L"*-4", true, -4}, Case{L"*a1", false, 0}, Case{L"1", false, 0}}) {
    int32_t id = -1;
    EXPECT_EQ(Cache::parseSceneSource(c.source, id), c.scene) << std::string(c.source, c.source + wcslen(c.source));
    if (c.scene) {
      EXPECT_EQ(id, c.id);
    }
  }
}

TEST(ImageCacheTest, SceneFrameOfATime) {
  struct Case {
    int32_t rate, scale, last;
    double time;
    int32_t frame;
  };
  // The frame is time * rate / scale rounded down, then kept within 0 and last: 0.99999 * 24 =
  // 23.99976 gives 23, 5.0 * 30 = 150 stops at 9, and -0.5 gives 0. The second case is the exact
  // start of frame 7, where rounding error in the double must not yield 6.
  for (const Case& c : {Case{30, 1, 99, 1.0, 30}, Case{30000, 1001, 99, 1001.0 / 30000 * 7, 7}, Case{30, 1, 9, 5.0, 9},
                        Case{30, 1, 9, -0.5, 0}, Case{24, 1, 99, 0.99999, 23}}) {
    EXPECT_EQ(Cache::sceneFrameAt(c.rate, c.scale, c.last, c.time), c.frame)
        << c.rate << "/" << c.scale << " " << c.time;
  }
}

TEST(ImageCacheTest, FileFramesLoadOnceAndTracksAreOwnSources) {
  TestSupport::Watchdog watchdog("file frames");
  FakeSources sources;
  Cache::ImageCache cache;
  cache.preLoadFrame(L"clip", 0, 0.5);
  const auto frame = cache.getFrame(L"clip", 0, 0.5);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->data()[0], 15);
  EXPECT_EQ(cache.getFrame(L"clip", 0, 0.5).get(), frame.get());
  // The pre-load and both lookups share a single read.
  EXPECT_EQ(sources.reads.load(), 1);
  // Track 1 is another source name, which this reader does not know.
  EXPECT_EQ(cache.getFrame(L"clip", 1, 0.5), nullptr);
  EXPECT_EQ(cache.getFrame(L"missing", 0, 0.5), nullptr);
  const auto still = cache.getImage(L"still.png");
  ASSERT_NE(still, nullptr);
  // Two pictures of 4 rows each are charged, the clip frame and the still; the failed lookups cost
  // nothing.
  EXPECT_EQ(cache.store().used(), 2 * 4 * static_cast<uint64_t>(frame->pitch));
}

TEST(ImageCacheTest, SceneFramesAreRenderedOnlyForTheirPreLoad) {
  TestSupport::Watchdog watchdog("scene frames");
  FakeSources sources;
  Cache::ImageCache cache;
  const std::wstring scene = Cache::makeSceneSourceName(3);

  // Without a renderer a claimed frame is released at once: no picture, and nothing stays pending.
  cache.preLoadFrame(scene, 0, 0.0);
  EXPECT_EQ(cache.getFrame(scene, 0, 0.0), nullptr);
  EXPECT_FALSE(cache.store().isPending(ImageCacheKey{scene, 0}));

  std::mutex mutex;
  // Parks each completion callback under its frame number, so the test decides when a render ends
  // and with what result.
  std::map<int32_t, std::function<void(Cache::ImageCache::Image)>> inFlight;
  cache.setSceneRenderer([&](int32_t sceneId, int32_t frame, std::function<void(Cache::ImageCache::Image)> done) {
    EXPECT_EQ(sceneId, 3);
    std::lock_guard lock(mutex);
    inFlight[frame] = std::move(done);
  });
  // A frame past the end is the last one; an unrequested frame is no picture (never a hang).
  cache.preLoadFrame(scene, 0, 100.0);
  EXPECT_EQ(cache.getFrame(scene, 0, 0.0), nullptr);
  Cache::ImageCache::Image got;
  // 50.0 s is also past the end, so this waits for frame 9, the one requested above. The sleep
  // gives the thread time to start waiting; if it comes late it finds the stored picture, and the
  // test still holds.
  std::thread reader([&] { got = cache.getFrame(scene, 0, 50.0); });
  std::this_thread::sleep_for(10ms);
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(inFlight.count(9), 1u);
    auto image = Media::ImageBuffer::create(88, 8, 2, 0);
    inFlight[9](image);
  }
  reader.join();
  ASSERT_NE(got, nullptr);
  // 9 * 1001 / 30000 is about 0.3003 s, the start of frame 9, so an ordinary time reaches the same
  // entry as the clamped ones.
  EXPECT_EQ(cache.getFrame(scene, 0, 9 * 1001.0 / 30000).get(), got.get());

  // A failed render releases its key; the next pre-load renders again.
  cache.preLoadFrame(scene, 0, 0.0);
  {
    std::lock_guard lock(mutex);
    inFlight[0](nullptr);
  }
  EXPECT_EQ(cache.getFrame(scene, 0, 0.0), nullptr);
  cache.preLoadFrame(scene, 0, 0.0);
  EXPECT_TRUE(cache.store().isPending(ImageCacheKey{scene, 0}));
  {
    std::lock_guard lock(mutex);
    inFlight[0](Media::ImageBuffer::create(88, 8, 2, 0));
  }
  // Frame 0 has just been stored, so the null that follows comes from the removal. The lookup does
  // not wait, as no render is pending.
  cache.removeSceneSources();
  EXPECT_EQ(cache.getFrame(scene, 0, 0.0), nullptr);
  EXPECT_EQ(cache.getFrame(L"*4", 0, 0.0), nullptr);  // no such scene
}

TEST(ImageCacheTest, AFrameOverTheBudgetReachesItsWaiterAndLeavesNoPendingKey) {
  TestSupport::Watchdog watchdog("over budget");
  FakeSources sources;
  Cache::ImageCache cache;
  // With a budget of zero even one picture is too large to stay in the store.
  cache.setCacheSize(0);
  const std::wstring scene = Cache::makeSceneSourceName(3);
  // Keeps only the latest callback. It is called right after preLoadFrame, which relies on the
  // renderer being invoked before preLoadFrame returns.
  std::function<void(Cache::ImageCache::Image)> finish;
  cache.setSceneRenderer(
      [&](int32_t, int32_t, std::function<void(Cache::ImageCache::Image)> done) { finish = std::move(done); });
  cache.preLoadFrame(scene, 0, 0.0);
  Cache::ImageCache::Image got;
  std::thread reader([&] { got = cache.getFrame(scene, 0, 0.0); });
  std::this_thread::sleep_for(10ms);
  finish(Media::ImageBuffer::create(88, 8, 2, 0));
  reader.join();
  EXPECT_NE(got, nullptr);
  // Held for the video frame that asked, to its end.
  EXPECT_EQ(cache.getFrame(scene, 0, 0.0), got);
  cache.releaseHeldFrames();
  // Evicted by its own insert: the next lookup is no picture, and the next pre-load claims anew.
  EXPECT_EQ(cache.getFrame(scene, 0, 0.0), nullptr);
  cache.preLoadFrame(scene, 0, 0.0);
  EXPECT_TRUE(cache.store().isPending(ImageCacheKey{scene, 0}));
  // Ends the second claim without a picture; a null result must free the key just as a picture
  // does.
  finish(nullptr);
  EXPECT_FALSE(cache.store().isPending(ImageCacheKey{scene, 0}));
}

TEST(ModelCacheTest, MirroredAndPlainLoadsAreTwoEntries) {
  TestSupport::Watchdog watchdog("models");
  // The process id keeps test runs going on at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kinelo-model-cache-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "tri.obj";
  // Two triangles over four corners. The temporary stream closes at the end of this statement, so
  // the file is complete before the cache reads it.
  std::ofstream(file) << "v 0 0 0\nv 1 0 1\nv 0 1 0\nv 0 0 1\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";
  Cache::ModelCache cache;
  const std::wstring path = file.wstring();
  cache.preLoad(path);
  const auto plain = cache.get(path);
  const auto mirrored = cache.get(L"*" + path);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(mirrored, nullptr);
  EXPECT_NE(plain.get(), mirrored.get());
  EXPECT_EQ(cache.get(path).get(), plain.get());
  ASSERT_EQ(plain->meshes.size(), 1u);
  // Two faces of three corners give 6 vertices; corners 1 and 3 are used by both faces and are
  // stored twice.
  ASSERT_EQ(plain->meshes[0].vertices.size(), 6u);
  // The "*" load is the mirrored one: z negated.
  const auto zSum = [](const Media::ModelBuffer& model) {
    float sum = 0;
    for (const auto& v : model.meshes[0].vertices) sum += v.z;
    return sum;
  };
  // Corners 2 and 4 have z = 1 and the others 0, and each triangle uses one of them, so the sum is
  // 2.
  EXPECT_FLOAT_EQ(zSum(*plain), 2.0f);
  EXPECT_FLOAT_EQ(zSum(*mirrored), -2.0f);
  EXPECT_EQ(Cache::ModelCache::modelCost(*plain), 6u * 32u);
  // Each entry costs 6 * 32 = 192, and the mirrored load is charged separately, 384 together.
  EXPECT_EQ(cache.store().used(), 2u * 6u * 32u);
  EXPECT_EQ(cache.get((dir / "none.obj").wstring()), nullptr);
  std::filesystem::remove_all(dir);
}

TEST(CacheServiceTest, ClearEmptiesTheCachesClosesFilesAndRaisesTheGeneration) {
  TestSupport::Watchdog watchdog("clear");
  FakeSources sources;
  Cache::CacheService service;
  ASSERT_NE(service.image.getImage(L"still.png"), nullptr);
  // Put in directly at a stated cost of 64, with no render; the "*3" name alone marks it as a
  // scene frame.
  service.image.store().put(ImageCacheKey{L"*3", 0}, Media::ImageBuffer::create(88, 8, 2, 0), 64);
  // A scene switch drops only the scene frames.
  ASSERT_TRUE(Edit::EditHooks::instance().flushSceneCaches);
  Edit::EditHooks::instance().flushSceneCaches();
  EXPECT_EQ(service.image.store().find(ImageCacheKey{L"*3", 0}), nullptr);
  EXPECT_NE(service.image.store().find(ImageCacheKey{L"still.png", 0}), nullptr);

  // The counter is global and other tests may have raised it, so only the difference is checked.
  const uint32_t generation = Cache::mediaGeneration();
  service.clearCaches();
  EXPECT_EQ(service.image.store().used(), 0u);
  EXPECT_EQ(sources.closes.load(), 1);
  EXPECT_EQ(Cache::mediaGeneration(), generation + 1);
}

TEST(CacheServiceTest, MediaObjectsReachTheServiceTheyWereBuiltUnder) {
  struct MediaObject : Cache::CacheInstance {
    Cache::CacheService* service() const { return cacheService; }
  };
  // Built while no service exists, so its pointer is null; the second object is built after holder
  // and must see the new instance.
  EXPECT_EQ(MediaObject().service(), nullptr);
  System::Singleton<Cache::CacheService> holder;
  ASSERT_NE(Cache::CacheService::instance(), nullptr);
  EXPECT_EQ(MediaObject().service(), Cache::CacheService::instance());
}

}  // namespace
