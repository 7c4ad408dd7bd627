/*
 * Builds small scenes in memory, has a RenderAudioWorker walk them and compares the mixed samples
 * with sums worked out by hand. In most tests add() puts objects into the layers and lays the
 * scene out, then render() queues a request and waits until the callback on the render thread has
 * copied the mix. Other tests call the worker's block and scene functions, the frame timing or
 * mixAudio directly. The fixture's project, lock and scene are shared by both threads, so a scene
 * is changed only while no render of it is running.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectNames.h"
#include "effect/MovementCatalog.h"
#include "effects/objects/AudioOutput.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/FilterObject.h"
#include "effects/objects/SceneLoad.h"
#include "effects/objects/TimeControl.h"
#include "graphics/AudioBuffer.h"
#include "project/Layer.h"
#include "project/LayerEntry.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/ReadSection.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/ControlSources.h"
#include "render/RenderAudioWorker.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Watchdog.h"

namespace {

using Render::RenderAudioWorker;
using Render::RenderTaskType;

// Sound of the frame: left = level, right = -level; with `ramp`, left is the sample's index in the
// scene's audio times 1e-6 (so concatenated frames can be compared with a block).
class ToneInput : public Effect::EffectBase {
 public:
  ToneInput(float level, bool ramp = false)
      : EffectBase(L"tone", Effect::EffectKind::Input, Effect::EffectMedia::Audio, Effect::EffectMenuClass::Audio),
        level_(level),
        ramp_(ramp) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::AudioBuffer> inputAudio(Effect::EffectContext& context) override {
    const Render::RenderObjectAudio& audio = context.audio();
    auto sound = std::make_shared<Media::AudioBuffer>();
    sound->resize(static_cast<uint32_t>(audio.sampleCount), 2);
    for (int32_t i = 0; i < audio.sampleCount; ++i) {
      // The product is formed in double and narrowed once, the same way the expected values are.
      // One sample's step of 1e-6 stays far above float rounding at the indices used here, so a
      // block that is off by a single sample fails the comparison.
      sound->getChannel(0)[i] = ramp_ ? static_cast<float>((audio.firstSample + i) * 1e-6) : level_;
      // The opposite sign on the right makes swapped channels visible, even where both gains are
      // equal.
      sound->getChannel(1)[i] = ramp_ ? 0.0f : -level_;
    }
    return sound;
  }

 private:
  float level_;
  bool ramp_;
};

// An audio group control holding fixed gains.
class GainGroup : public Effect::EffectBase, public Render::GroupAudioControlSource {
 public:
  GainGroup(float left, float right)
      : EffectBase(Effect::EffectName::GroupAudioControl, Effect::EffectKind::Control, Effect::EffectMedia::Audio,
                   Effect::EffectMenuClass::Audio),
        left_(left),
        right_(right) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  Effect::EffectItemInteger& getLayerRange() override { return range; }
  float gainLeft() const override { return left_; }
  float gainRight() const override { return right_; }
  int32_t getParentLayer() const override { return parent_; }
  void setParentLayer(int32_t layer) override { parent_ = layer; }

 private:
  // Registers itself in the base class's `items`, which exists by then because bases are
  // constructed before members. The value 1 covers just the layer after the control's own.
  Effect::EffectItemInteger range{items, L"range", 1, 0, 1000000};

 private:
  float left_, right_;
  int32_t parent_ = -1;
};

class AudioWalkTest : public testing::Test {
 protected:
  AudioWalkTest() : scene(project.findOrCreateScene(0)) {
    worker = std::make_unique<RenderAudioWorker>(RenderAudioWorker::Model{&project, &lock});
  }
  // The worker holds plain pointers to `project` and `lock`, so it has to be gone before they are.
  // Being declared last, it would also be destroyed first if this body were dropped; keep that
  // order when adding members.
  ~AudioWalkTest() override { worker.reset(); }

  // Needs at least one effect, because the first one decides whether the object acts on a range of
  // layers. The returned object may be changed afterwards, but a new start or end can alter the
  // layout, so callers then run relayoutObjects again.
  std::shared_ptr<Edit::Object> add(int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects,
                                    int32_t start = 0, int32_t end = 1000) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = start;
    object->end = end;
    object->layer = layer;
    object->effects = std::move(effects);
    object->layerRange = object->effects.front()->kind == Effect::EffectKind::Control;
    scene->ensureLayer(layer);
    // Looked up only after ensureLayer, which makes sure that the index exists.
    Edit::LayerEntry& entry = *scene->layers[layer];
    entry.objects.push_back(object);
    // Both flags are set before relayoutObjects, so that it takes the new object into the layer's
    // order and ranges.
    entry.orderDirty = true;
    entry.rangesDirty = true;
    scene->relayoutObjects();
    return object;
  }
  std::shared_ptr<Edit::Object> addTone(int32_t layer, float level,
                                        std::shared_ptr<Effect::AudioOutput> output = nullptr) {
    return add(layer, {std::make_shared<ToneInput>(level), output ? output : std::make_shared<Effect::AudioOutput>()});
  }
  // Puts a new settings object in place of the layer's current one. Volume and balance are
  // percentages: volume 100 is a gain of 1, and balance 0 leaves both sides alone.
  void setLayer(int32_t layer, float volume, float balance) {
    scene->ensureLayer(layer);
    auto settings = std::make_shared<Edit::Layer>();
    settings->volume = volume;
    settings->balance = balance;
    scene->layers[layer]->layer = settings;
  }

  struct Mix {
    std::vector<float> left, right;
    std::thread::id thread;
  };
  // Turns the asynchronous request into a call that returns the mix. The callback captures locals
  // by reference, which holds because get() blocks until set_value has run. If the callback were
  // not called, get() would wait forever; the watchdog is there for that case.
  Mix render(int32_t frame, RenderTaskType type = RenderTaskType::EditPreview) {
    TestSupport::Watchdog watchdog("audio frame");
    std::promise<Mix> done;
    worker->requestRenderingAudio(type, 0, frame, [&](int32_t, Media::AudioBuffer& buffer) {
      Mix mix;
      // Copied inside the callback, so that the test thread does not read the worker's buffer
      // after the callback has returned.
      mix.left.assign(buffer.getChannel(0), buffer.getChannel(0) + buffer.samples);
      mix.right.assign(buffer.getChannel(1), buffer.getChannel(1) + buffer.samples);
      mix.thread = std::this_thread::get_id();
      // The read scope has closed: a writer gets the lock at once.
      EXPECT_TRUE(lock.try_lock());
      lock.unlock();
      done.set_value(std::move(mix));
    });
    return done.get_future().get();
  }

  Edit::Project project;
  Edit::ModelLock lock;
  std::shared_ptr<Edit::Scene> scene;
  std::unique_ptr<RenderAudioWorker> worker;
};

// A frame's length is the distance between two rounded starts, not a rounded length of its own. At
// 30000/1001 fps and 48 kHz a frame lasts 1601.6 samples, so the starts are 0, 1602, 3203, 4805,
// 6406 and 8008, and the counts alternate between 1602 and 1601.
TEST_F(AudioWalkTest, FrameSampleCounts) {
  struct Case {
    int32_t rate, scale, audioRate, frames;
    std::vector<int32_t> counts;
  };
  for (const Case& c :
       {Case{30, 1, 48000, 3, {1600, 1600, 1600}}, Case{30000, 1001, 48000, 5, {1602, 1601, 1602, 1601, 1602}},
        Case{30000, 1001, 44100, 3, {1471, 1472, 1471}}}) {
    scene->videoRate = c.rate;
    scene->videoScale = c.scale;
    scene->audioRate = c.audioRate;
    Render::RenderObjectAudio context;
    context.scene = scene.get();
    int64_t sum = 0;
    for (int32_t f = 0; f < c.frames; ++f) {
      const int64_t n = context.sampleOfFrame(f + 1) - context.sampleOfFrame(f);
      EXPECT_EQ(n, c.counts[f]) << c.rate << "/" << c.scale << " frame " << f;
      sum += n;
    }
    // The differences telescope to the start of the frame after the last one counted. Rounding
    // each length by itself would give 5 * 1602 = 8010 here instead of 8008, and sound would drift
    // from picture.
    EXPECT_EQ(sum, context.sampleOfFrame(c.frames));
  }
  // At 44.1 kHz and 29.97 fps frames 50 and 150 start exactly halfway between two samples
  // (73573.5 and 220720.5): halves go away from zero, also for negative frames.
  scene->videoRate = 30000;
  scene->videoScale = 1001;
  scene->audioRate = 44100;
  Render::RenderObjectAudio context;
  context.scene = scene.get();
  for (const int64_t f : {49, 50, 51, 150, -50, -150}) {
    // The products are whole numbers small enough for a double to hold exactly, so the halves
    // survive the division: frame 50 gives 73573.5, which llround takes to 73574, and frame -50
    // gives -73574.
    const double exact = 44100.0 * static_cast<double>(f) * 1001 / 30000;
    EXPECT_EQ(context.sampleOfFrame(f), std::llround(exact)) << "frame " << f << ", " << exact;
  }
}

TEST_F(AudioWalkTest, LayerVolumeBalanceAndOutputItemsScaleTheMix) {
  scene->lastFrame = 100;
  struct Case {
    float layerVolume, layerBalance;
    double volume, balance;
    float left, right;  // gains of the +1 / -1 tone
  };
  // The layer's gains and the output's multiply. Layer 50/100 gives left 0.5 * 0 and right 0.5 *
  // 1; layer volume 50 with output volume 200 gives 0.5 * 2 = 1 on both sides.
  const Case cases[] = {
      {100, 0, 100, 0, 1.0f, 1.0f},   {50, 100, 100, 0, 0.0f, 0.5f},   {50, -100, 100, 0, 0.5f, 0.0f},
      {100, 0, 100, 100, 0.0f, 1.0f}, {100, 0, 100, -100, 1.0f, 0.0f}, {100, 0, 100, 50, 0.5f, 1.0f},
      {50, 0, 200, 0, 1.0f, 1.0f},    {100, 0, 0, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer " << c.layerVolume << "/" << c.layerBalance << " output " << c.volume
                                    << "/" << c.balance);
    // Without this the tones of earlier cases would stay on layer 0 and add to the mix.
    scene->clear();
    setLayer(0, c.layerVolume, c.layerBalance);
    auto output = std::make_shared<Effect::AudioOutput>();
    output->sound.volume.setValue(c.volume, 0);
    output->sound.balance.setValue(c.balance, 0);
    addTone(0, 0.5f, output);
    const Mix mix = render(3);
    ASSERT_EQ(mix.left.size(), 1600u);
    EXPECT_FLOAT_EQ(mix.left[7], 0.5f * c.left);
    EXPECT_FLOAT_EQ(mix.right[7], -0.5f * c.right);
  }
}

// The group's gains reach layer 2 and stop before layer 3. On the left that makes 0.25 + 0.125 +
// 0.125 = 0.5, on the right 0.25 + 0.5 + 0.125 = 0.875 with the tone's negative sign.
TEST_F(AudioWalkTest, ObjectsMixAndAGroupControlScalesItsRange) {
  scene->lastFrame = 100;
  addTone(0, 0.25f);
  add(1, {std::make_shared<GainGroup>(0.5f, 2.0f)});  // range 1: layer 2 only
  addTone(2, 0.25f);
  addTone(3, 0.125f);
  // At level 1.0 this tone would outweigh the others, so a walk that still played it could not
  // pass unnoticed. Its end changes after add() has laid the scene out, hence the second
  // relayoutObjects.
  addTone(4, 1.0f)->end = 2;  // ended before the frame
  scene->relayoutObjects();
  const Mix mix = render(10);
  EXPECT_FLOAT_EQ(mix.left[0], 0.25f + 0.25f * 0.5f + 0.125f);
  EXPECT_FLOAT_EQ(mix.right[1599], -(0.25f + 0.25f * 2.0f + 0.125f));
  // The callback runs on the worker's thread, not on the one that asked.
  EXPECT_NE(mix.thread, std::this_thread::get_id());
}

TEST_F(AudioWalkTest, MovieOutputMixesLikeTheAudioOutput) {
  scene->lastFrame = 100;
  auto movie = std::make_shared<Effect::MovieOutput>();
  // Volume 50 halves both sides and balance -50 halves the right once more: 0.5 on the left, 0.25
  // on the right, negative because of the tone.
  movie->sound.volume.setValue(50, 0);
  movie->sound.balance.setValue(-50, 0);
  add(0, {std::make_shared<ToneInput>(1.0f), movie});
  // Its input is audio only, so the walk takes it by its output's media (picture and sound).
  const Mix mix = render(0);
  EXPECT_FLOAT_EQ(mix.left[0], 0.5f);
  EXPECT_FLOAT_EQ(mix.right[0], -0.25f);
}

TEST_F(AudioWalkTest, MixAddsTheShorterLengthAndAMonoBlockToBothSides) {
  Render::RenderObjectAudio context;
  context.volumeLeft = 1.0f;
  context.volumeRight = 0.5f;
  Media::AudioBuffer mix;
  mix.resize(4, 2);
  // mixAudio adds to what is already there, so the sums below need a mix that starts at zero.
  mix.clear();
  Media::AudioBuffer mono;
  mono.resize(6, 1);
  for (uint32_t i = 0; i < 6; ++i) mono.getChannel(0)[i] = 1.0f;
  // The block has 6 samples and the mix 4, so only 4 may be written. The single channel goes to
  // both sides, each with its own gain: 1 * 1 and 1 * 0.5.
  Effect::OutputAudioEffect::mixAudio(context, mix, mono);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(mix.getChannel(0)[i], 1.0f);
    EXPECT_FLOAT_EQ(mix.getChannel(1)[i], 0.5f);
  }
  Media::AudioBuffer shorter;
  shorter.resize(2, 2);
  for (int ch = 0; ch < 2; ++ch) std::fill(shorter.getChannel(ch), shorter.getChannel(ch) + 2, 1.0f);
  // Now the block is the shorter one: sample 1 grows from 1 to 2, while sample 2 lies past the
  // block's end and keeps its 1.
  Effect::OutputAudioEffect::mixAudio(context, mix, shorter);
  EXPECT_FLOAT_EQ(mix.getChannel(0)[1], 2.0f);
  EXPECT_FLOAT_EQ(mix.getChannel(0)[2], 1.0f);
}

// Previews matter only for the latest state, so waiting ones collapse into a single call, while
// playback needs the sound of each frame. The two kinds are requested in turn, which shows that a
// playback request in between does not keep previews from merging.
TEST_F(AudioWalkTest, EditPreviewRequestsCoalesceAndPlaybackOnesDoNot) {
  scene->lastFrame = 100;
  addTone(0, 0.5f);
  // Hold the render thread so that requests queue up behind it.
  Sync::Event entered, open;
  worker->renderThread().pushTask(99, [&] {
    entered.set();
    open.wait();
  });
  // Requests may go in only once the render thread is inside the blocking task. Before that it
  // could take the first preview at once, and the count would depend on timing.
  entered.wait();
  std::atomic<int> preview{0}, playback{0};
  for (int i = 0; i < 3; ++i) {
    worker->requestRenderingAudio(RenderTaskType::EditPreview, 0, i, [&](int32_t, Media::AudioBuffer&) { ++preview; });
    worker->requestRenderingAudio(RenderTaskType::EditPlayback, 0, i,
                                  [&](int32_t, Media::AudioBuffer&) { ++playback; });
  }
  open.set();
  // The callbacks count on the render thread and refer to locals of this test, so all queued work
  // must be done before the counters are read and go out of scope.
  worker->renderThread().waitTasks();
  EXPECT_EQ(preview.load(), 1);
  EXPECT_EQ(playback.load(), 3);
}

// A block of scene sound equals the concatenated frame walks, also when the scene ends within it.
TEST_F(AudioWalkTest, SceneBlocksEqualConcatenatedFrames) {
  TestSupport::Watchdog watchdog("scene blocks");
  add(0, {std::make_shared<ToneInput>(0.0f, true), std::make_shared<Effect::AudioOutput>()});
  struct Case {
    int32_t rate, scale, lastFrame, block;
  };
  // A block holds 48000 samples. At 30 fps block 1 starts exactly with frame 30, but at 30000/1001
  // fps block 2 starts at sample 96000, inside frame 59, whose first sample is 94494; the part
  // before the block has to be dropped. The last two cases end the scene within block 0.
  for (const Case& c : {Case{30, 1, 100, 1}, Case{30000, 1001, 100, 2}, Case{30, 1, 10, 0}, Case{30000, 1001, 20, 0}}) {
    SCOPED_TRACE(testing::Message() << c.rate << "/" << c.scale << " last " << c.lastFrame << " block " << c.block);
    scene->videoRate = c.rate;
    scene->videoScale = c.scale;
    scene->lastFrame = c.lastFrame;
    scene->layers[0]->objects.front()->end = c.lastFrame;
    std::promise<std::shared_ptr<Media::AudioBlockBuffer>> delivered;
    // createSceneAudioBlock is called on the render thread and reads the scene, so the task opens
    // a read section that also spans flushObjectTasks. The test thread leaves the scene alone
    // until the block has been delivered.
    worker->renderThread().pushTask(7, [&] {
      Edit::ReadSection scope(nullptr, &lock);
      worker->createSceneAudioBlock(scene, c.block, [&](std::shared_ptr<Media::AudioBlockBuffer> block) {
        delivered.set_value(std::move(block));
      });
      worker->flushObjectTasks();
    });
    const auto block = delivered.get_future().get();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->samples, 48000u);
    Render::RenderObjectAudio timing;
    timing.scene = scene.get();
    // lastFrame still sounds, so silence starts with the frame after it: for lastFrame 10 at 30
    // fps that is 11 * 1600 = sample 17600.
    const int64_t end = timing.sampleOfFrame(int64_t{c.lastFrame} + 1);
    const int64_t first = int64_t{c.block} * 48000;
    for (int64_t i = 0; i < 48000; ++i) {
      const float expected = first + i < end ? static_cast<float>((first + i) * 1e-6) : 0.0f;
      ASSERT_FLOAT_EQ(block->getChannel(0)[i], expected) << i;
    }
  }
}

// The layers a time control covers get the first sample of the mapped time, rounded, not that of
// its truncated frame; the layers after it the frame's own again.
TEST_F(AudioWalkTest, ATimeControlMovesTheFirstSampleOfTheLayersItCovers) {
  scene->lastFrame = 100;
  auto control = std::make_shared<Effect::TimeControl>();
  // Keeps the position at its set value instead of letting it run with time, so frame 3 maps to
  // 12.347 % of the control's 10 frames. Going by the truncated frame 1 would give sample 1600.
  control->position.movement = &Effect::noMoveMovement();
  control->position.setValue(12.347, 0);  // 1.2347 frames: sample 1975.52
  control->layers.value = 1;
  add(0, {control}, 0, 10);
  add(1, {std::make_shared<ToneInput>(0.0f, true), std::make_shared<Effect::AudioOutput>()});
  add(2, {std::make_shared<ToneInput>(0.0f, true), std::make_shared<Effect::AudioOutput>()}, 0, 1000);
  // The object now starts at the rendered frame, yet sample 4800 is expected: firstSample counts
  // from the start of the scene, not of the object.
  scene->layers[2]->objects.front()->start = 3;
  scene->relayoutObjects();
  const Mix covered = render(3);
  // Layer 1 from sample 1976, layer 2 (after the range) from the frame's own sample 4800.
  EXPECT_FLOAT_EQ(covered.left[0], static_cast<float>(1976 * 1e-6) + static_cast<float>(4800 * 1e-6));
  // Only the first sample is moved; within the frame both layers advance one sample at a time.
  EXPECT_FLOAT_EQ(covered.left[10], static_cast<float>(1986 * 1e-6) + static_cast<float>(4810 * 1e-6));
  // Past the control's end nothing is mapped.
  const Mix after = render(20);
  // Frame 20 starts at 20 * 1600 = 32000, and both ramps read that same index.
  EXPECT_FLOAT_EQ(after.left[0], 2 * static_cast<float>(32000 * 1e-6));
}

TEST_F(AudioWalkTest, SceneAudioRendersUnderTheCallersReadScope) {
  TestSupport::Watchdog watchdog("scene audio");
  scene->lastFrame = 100;
  addTone(0, 0.5f);
  // An optional, so that the section can be closed before the end of the test, ahead of the join.
  std::optional<Edit::ReadSection> scope(std::in_place, nullptr, &lock);
  // A writer waiting for the lock must not hold up the render: the walk takes no lock of its own.
  std::thread writer([&] {
    lock.lock();
    lock.unlock();
  });
  // Gives the writer time to reach lock(). The section held here keeps it waiting there during the
  // render.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The test thread waits for this render while holding the read section. If the walk asked for
  // the lock too and queued behind the writer, writer, walk and test would wait for one another.
  const auto rendering = worker->renderSceneAudio(scene, 5);
  rendering->wait();
  ASSERT_EQ(rendering->buffer.samples, 1600u);
  EXPECT_FLOAT_EQ(rendering->buffer.getChannel(0)[3], 0.5f);
  // The writer gets the lock only after the section is closed; joining first would never return.
  scope.reset();
  writer.join();
}

// What a filter of the filter object makes of the mix: half of it, a shorter piece, or nothing.
class MixFilter : public Effect::EffectBase {
 public:
  enum Mode { Half, Shorter, Nothing };
  explicit MixFilter(Mode mode)
      : EffectBase(L"mix filter", Effect::EffectKind::Filter, Effect::EffectMedia::Audio,
                   Effect::EffectMenuClass::Audio),
        mode(mode) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  // Changes the block it is given in place, in the shorter case as well, where the remaining half
  // is also scaled. That case still expects a gain of 1, so what a filter does to a rejected block
  // must not show in the mix.
  std::shared_ptr<Media::AudioBuffer> filterAudio(Effect::EffectContext&,
                                                  std::shared_ptr<Media::AudioBuffer> sound) override {
    if (mode == Nothing) return nullptr;
    if (mode == Shorter) sound->resize(sound->samples / 2, sound->channels);
    for (int32_t c = 0; c < sound->channels; ++c) {
      for (uint32_t i = 0; i < sound->samples; ++i) sound->getChannel(c)[i] *= 0.5f;
    }
    return sound;
  }
  Mode mode;
};

// A filter's result counts only if it has the size of the mix; otherwise the mix goes on as it was
// and a warning is logged. Halved, the left side is 0.5 * 0.5 + 0.25 = 0.5; in the other two cases
// it is 0.5 + 0.25 = 0.75.
TEST_F(AudioWalkTest, AFilterObjectFiltersTheWholeMixOrLeavesIt) {
  constexpr const char* kPlace = "Effect::FilterObject::controlAudio";
  struct Case {
    const char* what;
    MixFilter::Mode mode;
    float gain;
    std::vector<std::string> warnings;
  } cases[] = {{"halved", MixFilter::Half, 0.5f, {}},
               {"shorter", MixFilter::Shorter, 1.0f, {"different audio buffer size"}},
               {"nothing", MixFilter::Nothing, 1.0f, {"no filter audio buffer"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Created anew for each case, so that the warnings compared below are those of this case
    // alone.
    TestSupport::LogCapture log;
    scene->clear();
    scene->lastFrame = 100;
    addTone(0, 0.5f);
    // The filter object acts on the mix so far: it has no layer range.
    auto filterObject = std::make_shared<Edit::Object>(nullptr);
    filterObject->end = 1000;
    filterObject->layer = 1;
    // The filter object comes first and the filters it applies follow it in the same list.
    filterObject->effects = {std::make_shared<Effect::FilterObject>(), std::make_shared<MixFilter>(k.mode)};
    scene->ensureLayer(1);
    scene->layers[1]->objects.push_back(filterObject);
    // The object is placed by hand, without add(), so the flags are set here; the addTone call
    // that follows runs relayoutObjects for this layer too.
    scene->layers[1]->orderDirty = true;
    scene->layers[1]->rangesDirty = true;
    addTone(2, 0.25f);  // after the filter object: not filtered
    const Mix mix = render(5);
    ASSERT_EQ(mix.left.size(), 1600u);
    EXPECT_FLOAT_EQ(mix.left[3], 0.5f * k.gain + 0.25f);
    EXPECT_FLOAT_EQ(mix.right[1599], -(0.5f * k.gain + 0.25f));
    EXPECT_EQ(log.texts("WARN", kPlace), k.warnings);
  }
}

// The sound of scenes through their scene objects, rendered by the walk that asks for them. Root
// shows scene 1, each scene of the cycle has a tone of its own and shows the next, the last shows
// scene 1 again: the mix is every scene's tone once, scene 1 silent where the cycle closes, with the
// recursion warning, and the frame completes.
TEST_F(AudioWalkTest, ASceneSoundCycleOfAnyLengthEndsInSilenceWithTheWarning) {
  TestSupport::Watchdog watchdog("scene sound cycles", std::chrono::seconds(60));
  System::Singleton<Cache::CacheService> caches;
  // Scene objects hold only an id; this hook finds the scene for it in the test's own project.
  Cache::MediaFileHooks::instance().findScene = [this](int32_t id) { return project.findScene(id); };
  // Sound of a shown scene goes through the audio cache, which gets missing blocks from the same
  // worker that is rendering the root. A cycle thus leads back into the running walk.
  caches->audio.setSceneBlockRenderer([this](const std::shared_ptr<Edit::Scene>& shown, int32_t block,
                                             std::function<void(Cache::AudioCache::Block)> done) {
    worker->createSceneAudioBlock(shown, block, std::move(done));
  });
  // The hooks capture the fixture, so they must not outlive the test. The destructor clears them
  // even when an ASSERT returns early, and `restore`, declared after `caches`, is destroyed before
  // it.
  struct Restore {
    Cache::AudioCache& audio;
    ~Restore() {
      audio.setSceneBlockRenderer(nullptr);
      Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
    }
  } restore{caches->audio};
  const std::shared_ptr<Edit::Scene> root = scene;
  root->lastFrame = 100;
  const float tones[] = {0.25f, 0.125f, 0.0625f};
  for (int32_t length = 1; length <= 3; ++length) {
    SCOPED_TRACE("cycle of " + std::to_string(length));
    // Each length gets ids of its own (11, then 21 and 22, then 31 to 33), so no scene or cached
    // sound of an earlier length is met again.
    const int32_t first = 10 * length;
    for (int32_t k = 1; k <= length; ++k) {
      // add() and addTone() work on the fixture's `scene`, so it points to each scene of the cycle
      // in turn and goes back to the root after the loop.
      scene = project.findOrCreateScene(first + k);
      scene->lastFrame = 100;
      auto next = std::make_shared<Effect::SceneLoad>();
      // The last scene points back to the first: for length 3 the chain is 31, 32, 33, 31. For
      // length 1 the scene shows itself.
      next->scene.value = first + (k == length ? 1 : k + 1);
      add(0, {next, std::make_shared<Effect::AudioOutput>()});
      addTone(1, tones[k - 1]);
    }
    scene = root;
    scene->clear();
    auto shown = std::make_shared<Effect::SceneLoad>();
    shown->scene.value = first + 1;
    add(0, {shown, std::make_shared<Effect::AudioOutput>()});
    TestSupport::LogCapture log;
    const Mix mix = render(3, RenderTaskType::OneOff);
    float expected = 0;
    // For length 3 this is 0.25 + 0.125 + 0.0625 = 0.4375. The tones are distinct powers of two,
    // so the sum is exact and a tone missing or played twice changes it.
    for (int32_t k = 0; k < length; ++k) expected += tones[k];
    ASSERT_EQ(mix.left.size(), 1600u);
    for (const size_t i : {size_t{0}, size_t{800}, size_t{1599}}) {
      EXPECT_FLOAT_EQ(mix.left[i], expected) << i;
      EXPECT_FLOAT_EQ(mix.right[i], -expected) << i;
    }
    const std::vector<std::string> warnings =
        log.texts("WARN", "Render::RenderWorkerBase::RenderSection::RenderSection");
    ASSERT_FALSE(warnings.empty());
    const std::string closing = "recursive scene. index=" + std::to_string(first + 1) + " ";
    // rfind with position 0 tests for a prefix. The space that ends `closing` keeps index 11 from
    // matching 110, and each warning must name the scene where the cycle closes.
    for (const std::string& w : warnings) EXPECT_EQ(w.rfind(closing, 0), 0u) << w;
  }
}

}  // namespace
