#include "render/player/MoviePlayer.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/EventService.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "graphics/XAudio2Service.h"
#include "project/EditService.h"
#include "project/UpdateSection.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderService.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using Render::RenderTaskType;

// The frame's sound: left = level, right = -level; with ramp, left is (sample number + 1000) x 1e-6
// so that the played stream can be followed sample by sample. slowFrames take 100 ms each.
class ToneInput : public Effect::EffectBase {
 public:
  explicit ToneInput(float level, bool ramp = false)
      : EffectBase(L"tone", Effect::EffectKind::Input, Effect::EffectMedia::Audio, Effect::EffectMenuClass::Audio),
        level(level),
        ramp(ramp) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::AudioBuffer> inputAudio(Effect::EffectContext& context) override {
    const Render::RenderObjectAudio& audio = context.audio();
    {
      std::lock_guard lock(mutex);
      rendered.push_back(audio.frame);
    }
    if (audio.frame >= slowFrom && audio.frame < slowTo) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto sound = std::make_shared<Media::AudioBuffer>();
    sound->resize(static_cast<uint32_t>(audio.sampleCount), 2);
    for (int32_t i = 0; i < audio.sampleCount; ++i) {
      sound->getChannel(0)[i] = ramp ? static_cast<float>((audio.firstSample + i + 1000) * 1e-6) : level;
      sound->getChannel(1)[i] = ramp ? 0.0f : -level;
    }
    return sound;
  }
  std::vector<int32_t> renderedFrames() {
    std::lock_guard lock(mutex);
    return rendered;
  }

  float level;
  bool ramp;
  int32_t slowFrom = 0;
  int32_t slowTo = 0;
  std::mutex mutex;
  std::vector<int32_t> rendered;
};

// Mixes the object's sound as it is.
class ToneOutput : public Effect::EffectBase {
 public:
  ToneOutput()
      : EffectBase(L"tone out", Effect::EffectKind::Output, Effect::EffectMedia::Audio,
                   Effect::EffectMenuClass::Audio) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  void outputAudio(Effect::EffectContext&, Media::AudioBuffer& mix,
                   const std::shared_ptr<Media::AudioBuffer>& sound) override {
    mix.addScaled(*sound, 1, 1);
  }
};

// The player of a render service over an edit service, its timer driven by a loop of the test, and
// a scene of 16 x 8 pixels at 30 fps with a picture on layer 0 and a tone on layer 1.
class MoviePlayerTest : public GpuTest::GpuFixture {
 protected:
  void SetUp() override {
    GpuFixture::SetUp();
    events.emplace();
    if (withSound()) audioOutput.emplace();
    edit.emplace();
    render.emplace();
    player = &render.value()->player;
    // The settings file outlives a test: every test starts from the shipped settings.
    player->settings = {};
    player->hooks.registerWaitHandle = [this](Platform::WaitHandle handle, std::function<void()> callback) {
      waitHandle = handle;
      tick = std::move(callback);
    };
    player->hooks.unregisterWaitHandle = [this](Platform::WaitHandle) { tick = nullptr; };
    player->hooks.setProgress = [this](const std::wstring& label, const std::wstring* detail, float ratio) {
      progress.push_back({label, detail ? *detail : L"", ratio, shown.size()});
    };
    player->hooks.setBusyCursor = [this](bool busy) { cursorBusy = busy; };
    Event::EventService& service = *events.value().operator->();
    service.videoRenderedListeners.add(nullptr, [this](RenderTaskType type, int32_t frame) {
      EXPECT_EQ(type, player->playType());
      const Media::ImageBuffer* image = player->frontVideoImage();
      EXPECT_NE(image, nullptr);
      if (image) {
        EXPECT_EQ(image->width, 16u);
        EXPECT_EQ(image->height, 8);
      }
      if (shown.empty()) renderedAtFirstShow = log.events().size();
      shown.push_back(frame);
      heardAtShow.push_back(player->audioPosition());
      shownAt.push_back(std::chrono::steady_clock::now());
      levels.push_back(player->getPlayingFrame());
    });
    service.playbackListeners.add(nullptr, [this](RenderTaskType, bool playing) {
      playbackEvents.push_back(playing);
      if (!playing) stopClock = player->clock();
    });
    scene = edit.value()->currentScene;
    scene->width = 16;
    scene->height = 8;
    scene->videoRate = 30;
    scene->videoScale = 1;
    scene->audioRate = 48000;
  }
  // Without it the player has no sound device: nothing is played and nothing moves its clock.
  virtual bool withSound() const { return true; }
  void TearDown() override {
    if (render) player->stop(false);
    render.reset();
    edit.reset();
    audioOutput.reset();
    events.reset();
    GpuFixture::TearDown();
  }

  std::shared_ptr<Edit::Object> add(int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects,
                                    int32_t end) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = 0;
    object->end = end;
    object->layer = layer;
    object->effects = std::move(effects);
    scene->ensureLayer(layer);
    Edit::LayerEntry& entry = *scene->layers[layer];
    entry.objects.push_back(object);
    entry.orderDirty = true;
    entry.rangesDirty = true;
    scene->relayoutObjects();
    return object;
  }
  // Frames 0 .. last of a picture and a tone.
  std::shared_ptr<ToneInput> makeScene(int32_t last, float level = 0.5f, bool ramp = false) {
    add(0,
        {std::make_shared<RenderTest::SolidInput>(RenderTest::Pixel{1, 0, 0, 1}, 16, 8, "picture", &log),
         std::make_shared<RenderTest::OffsetOutput>()},
        last);
    auto tone = std::make_shared<ToneInput>(level, ramp);
    add(1, {tone, std::make_shared<ToneOutput>()}, last);
    return tone;
  }
  // Runs the player's timer until the condition holds or ten seconds have passed.
  bool runUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      if (!tick) return done();
      pollfd p{waitHandle, POLLIN, 0};
      if (::poll(&p, 1, 50) == 1) {
        std::function<void()> callback = tick;
        callback();
      }
    }
    return true;
  }
  bool runFrames(size_t count) {
    return runUntil([&] { return shown.size() >= count; });
  }

  struct Progress {
    std::wstring label;
    std::wstring detail;
    float ratio;
    size_t shownBefore;
  };

  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::XAudio2Service>> audioOutput;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Render::RenderService>> render;
  Render::MoviePlayer* player = nullptr;
  std::shared_ptr<Edit::Scene> scene;
  Platform::WaitHandle waitHandle = -1;
  std::function<void()> tick;
  std::vector<int32_t> shown;
  std::vector<double> heardAtShow;  // the player's position of the sound heard as each frame was shown
  std::vector<std::chrono::steady_clock::time_point> shownAt;
  std::vector<Render::LevelRecord> levels;
  std::vector<bool> playbackEvents;
  std::vector<Progress> progress;
  std::optional<bool> cursorBusy;
  double stopClock = 0;
  RenderTest::EventLog log;  // the pictures rendered
  size_t renderedAtFirstShow = 0;
};

TEST_F(MoviePlayerTest, ReadAheadFramesForTheBufferTimeAndTheFrameRate) {
  makeScene(299);
  struct Case {
    int32_t bufferTime, rate, video, audio;
  };
  for (const Case& c : {Case{0, 30, 2, 30}, Case{500, 30, 15, 30}, Case{500, 60, 30, 60}, Case{-5, 60, 2, 60},
                        Case{2000, 30, 60, 60}, Case{50, 30, 2, 30}}) {
    SCOPED_TRACE(testing::Message() << c.bufferTime << " ms at " << c.rate);
    scene->videoRate = c.rate;
    player->settings.BufferTime = c.bufferTime;
    player->play(RenderTaskType::EditPlayback, false);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(scene->playing);
    EXPECT_EQ(player->videoBufferFrames(), c.video);
    EXPECT_EQ(player->audioBufferFrames(), c.audio);
    // A second play while playing changes nothing.
    player->play(RenderTaskType::ScenePlayback, true);
    EXPECT_EQ(player->playType(), RenderTaskType::EditPlayback);
    player->stop(true);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(scene->playing);
  }
  EXPECT_EQ(playbackEvents.size(), 12u);
  EXPECT_EQ(cursorBusy, false);
}

TEST_F(MoviePlayerTest, FromTheLastFrameItIsShownAndPlaybackStopsFiftyMillisecondsLater) {
  makeScene(29);
  scene->cursorFrame = 29;
  player->play(RenderTaskType::EditPlayback, false);
  EXPECT_EQ(cursorBusy, true);
  ASSERT_TRUE(runUntil([&] { return !player->isPlaying(); }));
  EXPECT_EQ(shown, std::vector<int32_t>{29});
  EXPECT_GT(stopClock, 29.0 / 30 + 0.05);
  EXPECT_EQ(scene->cursorFrame, 29);
  EXPECT_EQ(playbackEvents, (std::vector<bool>{true, false}));
  EXPECT_EQ(cursorBusy, false);
}

TEST_F(MoviePlayerTest, PauseKeepsTheFrameShownLastStopGoesBackAndAnEditPauses) {
  makeScene(299);
  scene->cursorFrame = 10;
  player->play(RenderTaskType::EditPlayback, false);
  ASSERT_TRUE(runFrames(5));
  player->stop(false);
  EXPECT_EQ(scene->cursorFrame, shown.back());
  EXPECT_GT(shown.back(), 10);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << "frames in order";

  const int32_t paused = scene->cursorFrame;
  shown.clear();
  player->play(RenderTaskType::EditPlayback, false);
  ASSERT_TRUE(runFrames(3));
  EXPECT_GE(shown.front(), paused);
  player->stop(true);
  EXPECT_EQ(scene->cursorFrame, paused);

  shown.clear();
  player->play(RenderTaskType::EditPlayback, false);
  ASSERT_TRUE(runFrames(3));
  {
    // Every edit stops playback before it takes the lock.
    Edit::UpdateSection scope = edit.value()->beginEdit();
    EXPECT_FALSE(player->isPlaying());
  }
  EXPECT_EQ(scene->cursorFrame, shown.back());
}

TEST_F(MoviePlayerTest, FillFirstShowsNothingUntilTheReadAheadIsFull) {
  makeScene(299);
  player->settings.BufferTime = 500;  // 15 frames
  player->play(RenderTaskType::EditPlayback, true);
  EXPECT_TRUE(player->isFillingFirst());
  ASSERT_TRUE(runFrames(3));
  ASSERT_TRUE(runUntil([&] { return !player->isFillingFirst(); }));
  EXPECT_GE(renderedAtFirstShow, 15u) << "the first frame waited for a full read-ahead";
  std::vector<Progress> before;
  for (const Progress& p : progress) {
    if (p.shownBefore == 0) before.push_back(p);
  }
  ASSERT_FALSE(before.empty());
  for (const Progress& p : before) {
    EXPECT_EQ(p.label, L"バッファリング中");
    EXPECT_LE(p.ratio, 1.0f);
    wchar_t expected[32];
    std::swprintf(expected, 32, L"(%3.1f%%)", p.ratio * 100.0);
    EXPECT_EQ(p.detail, expected);
  }
  EXPECT_EQ(shown.front(), 0);
  EXPECT_EQ(progress.back().label, L"") << "cleared once the sound started";
  player->stop(false);
}

TEST_F(MoviePlayerTest, LevelRecordsFollowTheShownFramesUnlessTheMeterIsHidden) {
  makeScene(299, 0.5f);
  player->play(RenderTaskType::EditPlayback, false);
  // A start whose sound was not rendered in time restarts it a second later (an underrun): the
  // shown frames then wait that long for their levels.
  ASSERT_TRUE(runUntil([&] { return shown.size() >= 12 && !levels.empty() && levels.back().channels[0].peak != -60; }));
  player->stop(false);
  // Both sides at -6 dB once the shown frames' sound was measured, the right one of negative
  // samples by their magnitude.
  size_t measured = 0;
  for (const Render::LevelRecord& r : levels) {
    if (r.channels[0].peak == -60) continue;  // no sound of a shown frame measured yet
    ++measured;
    EXPECT_LE(r.frame, shown.back());
    for (const Render::LevelRecord::Channel& c : r.channels) {
      EXPECT_NEAR(c.peak, -6.0206f, 1e-3);
      EXPECT_NEAR(c.hold, -6.0206f, 1e-3);
      EXPECT_GT(c.rms, -60);
      EXPECT_EQ(c.reserved, -60);
    }
  }
  EXPECT_GT(measured, 0u);

  levels.clear();
  shown.clear();
  player->settings.VisibleLevelMeter = 0;
  player->play(RenderTaskType::EditPlayback, false);
  ASSERT_TRUE(runFrames(12));
  player->stop(false);
  for (const Render::LevelRecord& r : levels) {
    for (const Render::LevelRecord::Channel& c : r.channels) {
      EXPECT_EQ(c.peak, -60);
      EXPECT_EQ(c.rms, -60);
      EXPECT_EQ(c.hold, -60);
    }
  }
}

TEST_F(MoviePlayerTest, AnUnderrunRestartsTheSoundOneSecondAheadWhileThePictureGoesOn) {
  std::shared_ptr<ToneInput> tone = makeScene(299);
  tone->slowFrom = 20;
  tone->slowTo = 45;  // 0.8 s of sound takes 2.5 s to render
  player->play(RenderTaskType::EditPlayback, false);
  ASSERT_TRUE(runUntil([&] { return player->statistics().underruns > 0; }));
  const size_t atUnderrun = shown.size();
  ASSERT_TRUE(runFrames(atUnderrun + 10)) << "the picture goes on";
  const std::vector<int32_t> frames = tone->renderedFrames();
  player->stop(false);
  // The sound's frames were asked in order until the starved one, then about a second past the
  // clock at the underrun.
  bool jumped = false;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i] > frames[i - 1] + 20) jumped = true;
  }
  EXPECT_TRUE(jumped);
}

// A picture whose frames from `from` on wait at the input until the test lets them through.
class HeldPicture final : public RenderTest::SolidInput {
 public:
  HeldPicture() : SolidInput({1, 0, 0, 1}, 16, 8) {}
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext& context) override {
    const int32_t frame = context.video().baseFrame;
    {
      std::unique_lock lock(mutex);
      if (frame >= from) {
        waiting = frame;
        changed.notify_all();
        changed.wait(lock, [&] { return frame < from; });
        waiting = -1;
      }
    }
    return SolidInput::inputVideo(context);
  }
  // Whether the frame came to wait here within ten seconds.
  bool waitsAt(int32_t frame) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return waiting == frame; });
  }
  // Frames from this one on wait; the ones before it that wait go on.
  void hold(int32_t frame) {
    {
      std::lock_guard lock(mutex);
      from = frame;
    }
    changed.notify_all();
  }
  void release() { hold(INT32_MAX); }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  int32_t from = INT32_MAX;
  int32_t waiting = -1;
};

// The player without a sound device on a clock the test moves (each read moves it on by a
// microsecond, so that a wait for a frame due within the look-ahead ends), its timer run by hand,
// the workers waited for between ticks: what happens at a time is decided by the time alone.
class MoviePlayerClockTest : public MoviePlayerTest {
 protected:
  static constexpr int64_t kSecond = 1000000000;

  void SetUp() override {
    MoviePlayerTest::SetUp();
    player->timeSource = [this] { return time.fetch_add(1000) + 1000; };
    service().videoRenderedListeners.add(nullptr,
                                         [this](RenderTaskType, int32_t) { shownTime.push_back(time.load()); });
  }
  void TearDown() override {
    picture->release();
    MoviePlayerTest::TearDown();
  }
  Event::EventService& service() { return *events.value().operator->(); }
  bool withSound() const override { return false; }
  // Frames 0 .. last of the held picture.
  void makeHeldScene(int32_t last) { add(0, {picture, std::make_shared<RenderTest::OffsetOutput>()}, last); }
  void runTick() {
    ASSERT_TRUE(tick);
    std::function<void()> callback = tick;
    callback();
  }
  void waitWorkers() {
    Render::RenderService& r = *render.value().operator->();
    r.videoWorker.renderThread().waitTasks();
    r.videoWorker.objectThread().waitTasks();
  }
  // Moves the time on until the playback clock reads the seconds.
  void clockTo(double seconds) { time += std::llround((seconds - player->clock()) * kSecond); }

  std::atomic<int64_t> time{kSecond};
  std::shared_ptr<HeldPicture> picture = std::make_shared<HeldPicture>();
  std::vector<int64_t> shownTime;
};

// A normal start sets the clock a third of a second before the first frame, a fill-first start
// half an hour before it (the read-ahead starts it).
TEST_F(MoviePlayerClockTest, TheClockStartsADelayBeforeTheFirstFrame) {
  makeHeldScene(299);
  scene->cursorFrame = 30;  // 1 s
  for (const bool fillFirst : {false, true}) {
    player->play(RenderTaskType::EditPlayback, fillFirst);
    EXPECT_NEAR(player->clock(), 1 - (fillFirst ? 1800 : 0.333), 1e-4) << fillFirst;
    player->stop(true);
  }
  // Not full, the read-ahead does not start the clock: the first frame shows 0.333 s after play,
  // not while it is still beyond the look-ahead of 16 ms.
  const int64_t start = time.load();
  player->play(RenderTaskType::EditPlayback, false);
  runTick();
  waitWorkers();
  time = start + kSecond * 310 / 1000;
  runTick();
  waitWorkers();
  EXPECT_TRUE(shown.empty()) << "shown at " << player->clock();
  time = start + kSecond * 334 / 1000;
  runTick();
  ASSERT_EQ(shown, std::vector<int32_t>{30});
  EXPECT_LT(shownTime[0] - start, kSecond * 335 / 1000) << "shown when its time had come, without a wait";
}

// A frame that arrives more than one frame late while an earlier one waits to be shown is dropped
// at once; the one frame late is kept, and so is a late frame with none before it. Either way the
// worker then skips the frames before the one due, which count as dropped too.
TEST_F(MoviePlayerClockTest, AFrameArrivingMoreThanAFrameLateBehindAnotherIsDropped) {
  struct Case {
    const char* what;
    int32_t held;  // the frame that waits at the input while the clock moves
    int32_t due;   // the frame due when it arrives
    int32_t drops;
  } const cases[] = {
      {"two late behind frame 0", 1, 3, 1 + 1},  // frame 1 at arrival, frame 2 skipped
      {"one late behind frame 0", 1, 2, 0},
      {"two late, nothing before it", 0, 2, 0 + 1},  // frame 1 skipped
  };
  makeHeldScene(299);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    picture->hold(c.held);
    player->play(RenderTaskType::EditPlayback, false);
    runTick();  // frames 0 .. 3 asked for, none due
    ASSERT_TRUE(picture->waitsAt(c.held));
    clockTo((c.due + 0.5) / 30);
    picture->release();
    waitWorkers();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(player->statistics().droppedFrames, c.drops);
    player->stop(true);
  }
}

// Frames the worker skips because the play position has passed them are never shown: they count
// as dropped when a later frame arrives, and those after the last one to arrive when playback
// reaches the end.
TEST_F(MoviePlayerClockTest, FramesTheWorkerSkipsBehindThePlayPositionCountAsDropped) {
  makeHeldScene(7);
  picture->hold(0);
  player->play(RenderTaskType::EditPlayback, false);
  runTick();  // frames 0 .. 3 asked for
  ASSERT_TRUE(picture->waitsAt(0));
  clockTo(5.5 / 30);
  picture->hold(5);  // frame 0 comes in late, 1 .. 3 are skipped
  waitWorkers();
  EXPECT_EQ(player->statistics().droppedFrames, 0) << "nothing later has arrived yet";
  runTick();  // frame 0 shown alone; frames 4 .. 7 asked for, 4 skipped, 5 held
  ASSERT_TRUE(picture->waitsAt(5));
  EXPECT_EQ(shown, std::vector<int32_t>{0});
  clockTo(8.2 / 30);
  picture->release();  // frame 5 comes in, 6 and 7 are skipped
  waitWorkers();
  EXPECT_EQ(player->statistics().droppedFrames, 4) << "frames 1 .. 4";
  clockTo(7.0 / 30 + 0.051);
  runTick();  // frame 5 shown; the end
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(shown, (std::vector<int32_t>{0, 5}));
  EXPECT_EQ(player->statistics().droppedFrames, 6) << "frames 1 .. 4, 6 and 7";
}

// A picture of the frame's size whose channels run from below 0 to above 1, another stretch of
// the run each frame (frame 0 .. 3 cover it in 2,048 steps).
class RampPicture final : public RenderTest::SolidInput {
 public:
  RampPicture() : SolidInput({0, 0, 0, 0}, 16, 8) {}
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext& context) override {
    const auto frame = static_cast<size_t>(context.video().baseFrame);
    std::vector<RenderTest::Pixel> pixels(128);
    for (size_t i = 0; i < pixels.size(); ++i) {
      for (size_t c = 0; c < 4; ++c) {
        pixels[i][c] = -0.1f + 1.2f * static_cast<float>((frame * 128 + i) * 4 + c) / 2048.0f;
      }
    }
    return GpuTest::makeImage(16, 8, pixels);
  }
};

// The picture the player shows is its frame in 8 bits as the device's own conversion gives it:
// every value clamped into 0..1 and rounded alike.
TEST_F(MoviePlayerClockTest, TheShownPictureIsTheFrameInEightBitsAsTheDeviceWritesIt) {
  add(0, {std::make_shared<RampPicture>(), std::make_shared<RenderTest::OffsetOutput>()}, 3);
  auto pictures = std::make_shared<std::vector<std::vector<uint8_t>>>();
  service().videoRenderedListeners.add(nullptr, [this, pictures](RenderTaskType, int32_t) {
    const Media::ImageBuffer* image = player->frontVideoImage();
    if (!image) return;
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < image->height; ++y) {
      const uint8_t* row = image->data() + static_cast<size_t>(y) * image->pitch;
      bytes.insert(bytes.end(), row, row + image->width * 4);
    }
    pictures->push_back(std::move(bytes));
  });
  player->play(RenderTaskType::EditPlayback, false);
  runTick();  // frames 0 .. 3 asked for
  waitWorkers();
  for (int32_t frame = 0; frame <= 3; ++frame) {
    clockTo((frame + 0.5) / 30);
    runTick();
  }
  ASSERT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 3}));
  ASSERT_EQ(pictures->size(), 4u);
  player->stop(true);

  Render::RenderVideoWorker& worker = render.value()->videoWorker;
  for (int32_t frame = 0; frame <= 3; ++frame) {
    Media::ImageBuffer reference;
    worker.requestRenderingFrame(RenderTaskType::OneOff, scene->id, frame,
                                 [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                   std::mutex mutex;
                                   Media::readBackRenderBuffer(buffer, mutex, reference);
                                 });
    waitWorkers();
    ASSERT_EQ(reference.width, 16u);
    int wrong = 0;
    for (int32_t y = 0; y < 8; ++y) {
      for (size_t x = 0; x < 16 * 4; ++x) {
        const uint8_t want = reference.data()[static_cast<size_t>(y) * reference.pitch + x];
        const uint8_t got = (*pictures)[static_cast<size_t>(frame)][static_cast<size_t>(y) * 64 + x];
        if (got != want && ++wrong <= 5) {
          ADD_FAILURE() << "frame " << frame << " value " << y * 64 + static_cast<int32_t>(x) << ": shown " << int{got}
                        << ", device " << int{want};
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "frame " << frame;
  }
}

// A tick that comes late drops the frames whose time is over, at most four of them: a pause after
// it keeps the frame on screen, not one that was dropped unseen.
TEST_F(MoviePlayerClockTest, APauseAfterALateTickKeepsTheFrameShownLast) {
  struct Case {
    const char* what;
    double firstTick;  // the clock at a tick before the late one, in frames past the start; < 0: none
    double lateTick;
    std::vector<int32_t> shown;
    int32_t cursor;
  } const cases[] = {
      {"frames 31 .. 34 dropped after 30", 0, 6.5, {30}, 30},
      {"frames 30 .. 33 dropped, none shown", -1, 5.5, {}, 30},
      {"frame 31 dropped, 32 shown", 0, 2.4, {30, 32}, 32},
  };
  makeHeldScene(299);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->cursorFrame = 30;  // 1 s
    shown.clear();
    player->play(RenderTaskType::EditPlayback, false);
    // Four ticks ask for the read-ahead of 15 frames, none of them due yet.
    for (int i = 0; i < 4; ++i) {
      runTick();
      waitWorkers();
    }
    ASSERT_TRUE(shown.empty());
    if (c.firstTick >= 0) {
      clockTo(1 + c.firstTick / 30);
      runTick();
    }
    clockTo(1 + c.lateTick / 30);
    runTick();
    player->stop(false);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(scene->cursorFrame, c.cursor);
  }
}

// Playback ends at the first tick more than 50 ms after the last frame's time.
TEST_F(MoviePlayerClockTest, PlaybackEndsFiftyMillisecondsAfterTheLastFrame) {
  makeHeldScene(5);
  player->play(RenderTaskType::EditPlayback, false);
  runTick();
  waitWorkers();
  runTick();  // the last frames asked for
  waitWorkers();
  const double end = 5.0 / 30;
  clockTo(end + 0.049);
  runTick();  // frames 0 .. 3 dropped, their time over
  runTick();  // frame 4 dropped, the last shown
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(shown, std::vector<int32_t>{5});
  clockTo(end + 0.051);
  runTick();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(scene->cursorFrame, 0) << "back where it started";
}

// The disk driver writes what the device plays: the ramp of the mix comes out in order, sample by
// sample, without a gap or a repeat.
class MoviePlayerDiskTest : public MoviePlayerTest {
 protected:
  void SetUp() override {
    output = TestSupport::makeScratchFolder("render/player") / "played.raw";
    std::filesystem::remove(output);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    MoviePlayerTest::SetUp();
  }
  void TearDown() override {
    MoviePlayerTest::TearDown();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("SDL_DISKAUDIOFILE");
  }
  std::filesystem::path output;
};

TEST_F(MoviePlayerDiskTest, TheFileHoldsTheRenderedMixInOrder) {
  makeScene(44, 0, true);  // 1.5 s
  player->play(RenderTaskType::EditPlayback, false);
  ASSERT_TRUE(runUntil([&] { return !player->isPlaying(); }));
  EXPECT_EQ(player->statistics().underruns, 0);
  render.reset();  // closes the device: the file is complete
  audioOutput.reset();
  std::vector<float> data(std::filesystem::file_size(output) / sizeof(float));
  ASSERT_GT(data.size(), 0u);
  std::ifstream in(output, std::ios::binary);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(float)));
  size_t first = 0;
  while (first < data.size() / 2 && data[2 * first] == 0) ++first;
  ASSERT_LT(first, data.size() / 2) << "nothing was played";
  EXPECT_NEAR(data[2 * first], 1000e-6, 1e-7) << "the sound starts at the first frame";
  size_t run = 1;
  for (size_t i = first + 1; i < data.size() / 2 && data[2 * i] != 0; ++i, ++run) {
    ASSERT_NEAR(data[2 * i] - data[2 * i - 2], 1e-6, 2e-8) << "sample " << i - first;
  }
  // At least the first 1.2 s of the 1.5 s played before the end of playback.
  EXPECT_GT(run, 48000u * 12 / 10);
}

// The disk driver waiting 43 ms after each block of 1024 frames at 48 kHz: a device that takes its
// sound at about half the speed of the steady clock.
class MoviePlayerSlowDeviceTest : public MoviePlayerDiskTest {
 protected:
  void SetUp() override {
    ::setenv("SDL_DISKAUDIODELAY", "43", 1);
    MoviePlayerDiskTest::SetUp();
  }
  void TearDown() override {
    MoviePlayerDiskTest::TearDown();
    ::unsetenv("SDL_DISKAUDIODELAY");
  }
};

TEST_F(MoviePlayerSlowDeviceTest, ThePictureKeepsToTheSoundHeard) {
  makeScene(44);  // 1.5 s
  player->play(RenderTaskType::EditPlayback, false);
  ASSERT_TRUE(runUntil([&] { return !player->isPlaying(); }));
  EXPECT_EQ(player->statistics().underruns, 0);
  ASSERT_GE(shown.size(), 2u);
  // The device did play slower than the steady clock (a busy machine only makes it slower).
  const double heardSpan = heardAtShow.back() - heardAtShow.front();
  const double steadySpan = std::chrono::duration<double>(shownAt.back() - shownAt.front()).count();
  ASSERT_LT(heardSpan, 0.8 * steadySpan);
  // No frame is shown before its sound is heard; a frame shown a tick late shows after it.
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_GE(heardAtShow[i], shown[i] / 30.0 - 0.05) << "frame " << shown[i];
  }
  EXPECT_GE(shown.back(), 30) << "the picture went on to the end";
}

}  // namespace
