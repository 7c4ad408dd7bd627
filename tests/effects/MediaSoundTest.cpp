// The sound of the audio file and audio buffer objects through the audio walk, from real WAV
// files read by the built-in reader and the audio cache; and the files they refuse.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include "effects/objects/AudioLoad.h"
#include "effects/objects/AudioOutput.h"
#include "effects/objects/MovieLoad.h"
#include "foundation/EventService.h"
#include "graphics/AudioBuffer.h"
#include "project/LayerEntry.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "render/RenderAudioWorker.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Watchdog.h"

namespace {

using MediaFixture::rampFloat;

// Each test gets its own project with scene 0, an audio worker on it, and a ten-second stereo tone
// whose sample i on channel c is rampFloat(i, c). Any rendered sample can therefore be traced back
// to its exact place in the file.
class MediaSoundTest : public testing::Test {
 protected:
  MediaSoundTest() : folder(TestSupport::makeScratchFolder("media-sound")), scene(project.findOrCreateScene(0)) {
    worker = std::make_unique<Render::RenderAudioWorker>(Render::RenderAudioWorker::Model{&project, &lock});
    // Ten seconds at the scene's rate.
    tone = (folder / "tone.wav").wstring();
    MediaFixture::writeFile(folder / "tone.wav", MediaFixture::wavBytes(48000, 2, 480000));
  }
  // The worker holds raw pointers to project and lock, so it is ended here while every other
  // member is still alive.
  ~MediaSoundTest() override { worker.reset(); }

  // The input comes first and the AudioOutput second in the object's chain; both start and end are
  // inclusive frames.
  std::shared_ptr<Edit::Object> add(int32_t layer, std::shared_ptr<Effect::EffectBase> input, int32_t start,
                                    int32_t end) {
    return MediaFixture::placeObject(*scene, layer, {std::move(input), std::make_shared<Effect::AudioOutput>()}, start,
                                     end);
  }
  // The audio object of the file, given it as a new object is (length and range from the file).
  std::shared_ptr<Effect::AudioLoad> addAudio(const std::wstring& path, double speed = 100, int32_t layer = 0) {
    auto audio = std::make_shared<Effect::AudioLoad>();
    // The speed has to be in place before the file event, because the object's length is worked
    // out from both: the same tone ends at frame 299 at speed 100 and at 149 at 200.
    audio->speed.setValue(speed, 0);
    auto object = add(layer, audio, 0, 0);
    Effect::EffectItemEvent event;
    event.kind = Effect::ItemEventKind::FileGiven;
    event.filePath = path;
    send(object, event);
    return audio;
  }
  bool send(const std::shared_ptr<Edit::Object>& object, const Effect::EffectItemEvent& event) {
    return MediaFixture::sendItemEvent(scene, object, event);
  }
  struct Mix {
    std::vector<float> left, right;
  };
  // Blocks until the worker's callback has delivered the frame. The callback may capture the
  // promise by reference because get() does not return before it is fulfilled. A promise takes one
  // value only, so the callback must come exactly once per request.
  Mix render(int32_t frame) {
    TestSupport::Watchdog watchdog("audio frame");
    std::promise<Mix> done;
    worker->requestRenderingAudio(Render::RenderTaskType::EditPreview, 0, frame, [&](int32_t, Media::AudioBuffer& b) {
      // The samples are copied out of the buffer into vectors here, so the returned Mix doesn't
      // depend on the buffer after the callback.
      done.set_value(
          Mix{{b.getChannel(0), b.getChannel(0) + b.samples}, {b.getChannel(1), b.getChannel(1) + b.samples}});
    });
    return done.get_future().get();
  }

  // Order matters here: members are built from top to bottom, and the constructor's initializer
  // takes the scene from project, so project must stay above scene.
  std::filesystem::path folder;
  System::Singleton<Event::EventService> events;
  MediaFixture::Services services;
  Edit::Project project;
  Edit::ModelLock lock;
  std::shared_ptr<Edit::Scene> scene;
  std::unique_ptr<Render::RenderAudioWorker> worker;
  std::wstring tone;
};

TEST_F(MediaSoundTest, AFileAtTheScenesRateGivesItsSamplesExactly) {
  addAudio(tone);
  // 480000 samples at 1600 per frame make 300 frames, so the inclusive end is 299.
  ASSERT_EQ(scene->layers[0]->objects.front()->end, 299);
  for (int32_t frame : {0, 10, 299}) {
    const Mix mix = render(frame);
    ASSERT_EQ(mix.left.size(), 1600u);
    for (uint32_t k : {0u, 1u, 777u, 1599u}) {
      // The 1600LL keeps the index in 64 bits. Frame 299 with k = 1599 gives 479999, the last
      // sample of the file.
      const int64_t i = frame * 1600LL + k;
      ASSERT_EQ(mix.left[k], rampFloat(i, 0)) << "frame " << frame << " sample " << k;
      ASSERT_EQ(mix.right[k], rampFloat(i, 1)) << "frame " << frame << " sample " << k;
    }
  }
}

TEST_F(MediaSoundTest, DoubleSpeedHalvesTheLengthAndStartsFrame30AtSecond2) {
  addAudio(tone, 200);
  // At double speed 480000 source samples fill 240000 output samples, which is 150 frames.
  EXPECT_EQ(scene->layers[0]->objects.front()->end, 149);
  const Mix mix = render(30);
  ASSERT_EQ(mix.left.size(), 1600u);
  // Output frame 30 starts at 30 * 1600 * 2 = 96000, or 2 s at 48000. Values at this speed are
  // compared within a tolerance, not bit for bit as at speed 100.
  EXPECT_NEAR(mix.left[0], rampFloat(96000, 0), 1e-4);
  EXPECT_NEAR(mix.left[100], rampFloat(96200, 0), 1e-4);  // two source samples per output sample
  EXPECT_NEAR(mix.right[1599], rampFloat(96000 + 2 * 1599, 1), 1e-4);
}

TEST_F(MediaSoundTest, ALoopedBlockRunsOnPastTheRangeEndAndTheNextStartsAgain) {
  auto audio = addAudio(tone);
  audio->loop.value = true;
  // Index 0 is the start of the played range and index 1 its end, both in seconds.
  audio->setPositionValue(0, 0);
  audio->setPositionValue(0.98, 1);
  // Frame 29 starts at 0.9667 s and runs on linearly past 0.98 s inside the block.
  const Mix last = render(29);
  // 0.98 s is sample 47040, which is k = 640 of this block (46400 + 640). From there on the
  // samples lie past the range end, so the wrap is decided for a whole block and not per sample.
  for (uint32_t k : {0u, 640u, 1000u, 1599u}) ASSERT_EQ(last.left[k], rampFloat(46400 + k, 0)) << k;
  // Frame 30 wraps to 0.02 s.
  const Mix wrapped = render(30);
  // Frame 30 starts at 1.0 s; less the 0.98 s range that leaves 0.02 s, or sample 960.
  EXPECT_EQ(wrapped.left[0], rampFloat(960, 0));
  EXPECT_EQ(wrapped.left[1599], rampFloat(960 + 1599, 0));
}

TEST_F(MediaSoundTest, ReversePlayStartsWithTheRangesLastStretchBackwards) {
  addAudio(tone, -100);
  ASSERT_EQ(scene->layers[0]->objects.front()->end, 299);
  for (int32_t frame : {0, 1, 100}) {
    const Mix mix = render(frame);
    ASSERT_EQ(mix.left.size(), 1600u);
    // Frame f plays source samples 480000 - 1600 f - 1 down to 480000 - 1600 (f + 1).
    const int64_t first = 480000 - 1600LL * frame - 1;
    for (uint32_t k : {0u, 1u, 800u, 1599u}) {
      ASSERT_EQ(mix.left[k], rampFloat(first - k, 0)) << "frame " << frame << " sample " << k;
      ASSERT_EQ(mix.right[k], rampFloat(first - k, 1)) << "frame " << frame << " sample " << k;
    }
  }
}

TEST_F(MediaSoundTest, TheAudioBufferDoublesOrReplacesTheLayersBeforeIt) {
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "cleared" : "kept");
    // Without this the second pass would still mix in the tone of the first.
    scene->layers.clear();
    addAudio(tone);
    auto buffer = std::make_shared<Effect::AudioBufferLoad>();
    buffer->clearBuffer.value = clear;
    // The buffer object sits on layer 1, after the tone on layer 0, so it finds the tone already
    // mixed. Kept, that mix is added to itself; cleared, it is replaced by the one copy.
    add(1, buffer, 0, 299);
    const Mix mix = render(5);
    const float factor = clear ? 1.0f : 2.0f;
    for (uint32_t k : {0u, 800u, 1599u}) {
      EXPECT_FLOAT_EQ(mix.left[k], factor * rampFloat(8000 + k, 0));
      EXPECT_FLOAT_EQ(mix.right[k], factor * rampFloat(8000 + k, 1));
    }
  }
}

TEST_F(MediaSoundTest, BadFilesGiveSilenceAndAreRefusedWithTheNotice) {
  MediaFixture::writeFile(folder / "broken.wav", MediaFixture::wavBytes(48000, 2, 48000, true));
  MediaFixture::writeFile(folder / "text.avi", "this is not a movie\n");
  std::string truncated = MediaFixture::wavBytes(48000, 2, 48000);
  // A plain PCM WAV header takes 44 bytes, so 30 bytes end before any sample data.
  truncated.resize(30);
  MediaFixture::writeFile(folder / "truncated.wav", truncated);
  // Pictures only: the input service opens nothing of it as sound.
  ASSERT_TRUE(MediaFixture::makeAvi(folder / "video.avi", std::string(3 * 4 * 2 * 3, '\x40'), "bgr24", 4, 2, "30",
                                    "-c:v rawvideo -pix_fmt bgr24"));
  TestSupport::HandOffReceiver receiver;
  TestSupport::MessageBoxRecorder boxes;
  for (const char* name : {"broken.wav", "text.avi", "truncated.wav", "video.avi"}) {
    SCOPED_TRACE(name);
    scene->layers.clear();
    // Emptied for each file so that the count of one below belongs to this file alone.
    boxes.requests.clear();
    auto audio = std::make_shared<Effect::AudioLoad>();
    auto object = add(0, audio, 0, 49);
    // A path that arrives with the object plays nothing and changes nothing.
    audio->file.path = (folder / name).wstring();
    EXPECT_FALSE(audio->updateInformation(nullptr));
    const Mix mix = render(3);
    for (float v : mix.left) ASSERT_EQ(v, 0.0f);
    // Chosen in the file item it is refused.
    Effect::EffectItemEvent event;
    event.kind = Effect::ItemEventKind::Changed;
    event.item = &audio->file;
    EXPECT_FALSE(send(object, event));
    // A refusal empties the path and leaves the object's range as it was.
    EXPECT_EQ(audio->file.path, L"");
    EXPECT_EQ(object->end, 49);
    // Drained before the boxes are counted, so that a notice handed over from the event has
    // arrived.
    receiver.drain();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, "このファイルには対応していません");
  }
}

}  // namespace
