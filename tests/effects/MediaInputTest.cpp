// The media input base through the media objects: information refresh, the time mapping (range,
// speed, loop, reverse), the length and play-range reactions to file, speed and frame-range
// changes, tracks, and the image sequence's files.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "effect/EffectContext.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "effects/objects/AudioLoad.h"
#include "effects/objects/ImageLoad.h"
#include "effects/objects/MovieLoad.h"
#include "effects/objects/SceneLoad.h"
#include "foundation/EventService.h"
#include "foundation/Text.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "render/CacheService.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"

namespace {

using Cache::MediaFileInformation;
using Effect::ItemEventKind;

// Describes a video without a file behind it. The frame rate is rate / scale and the duration
// frameCount * scale / rate: 300 frames at 30 / 1 last 10 s, while 300 frames at 30000 / 1001 last
// 10.01 s. The 1920 x 1080 size is what the source size test expects; tests that care about the
// pixel format overwrite it in the returned value.
MediaFileInformation videoFile(int32_t frames, uint32_t rate, uint32_t scale, bool sound = false) {
  MediaFileInformation info;
  info.flags = MediaFileInformation::kHasVideo | (sound ? MediaFileInformation::kHasAudio : 0);
  info.frameCount = frames;
  info.rate = rate;
  info.scale = scale;
  info.width = 1920;
  info.height = 1080;
  info.pixelFormat = 88;
  info.readerName = L"fake reader";
  return info;
}

// Describes a sound without a file behind it. The sample count is seconds * rate, so 10 s at 48000
// gives 480000 samples. No frame rate is set, which matters for reverse play: such a source has no
// last frame to start from.
MediaFileInformation audioFile(double seconds, uint32_t rate = 48000) {
  MediaFileInformation info;
  info.flags = MediaFileInformation::kHasAudio;
  info.sampleRate = rate;
  info.sampleCount = static_cast<int64_t>(seconds * rate);
  info.channels = 2;
  info.bitsPerSample = 16;
  info.audioFormatTag = 1;
  return info;
}

// Files as the information slot reports them, by path and kind, counting the opens.
class FakeFiles {
 public:
  // Takes over the information slot for as long as the object lives. The slot's function captures
  // this, so the object has to stay at its address and the destructor has to clear the slot;
  // otherwise a later call would reach a destroyed map.
  FakeFiles() {
    Cache::MediaFileHooks::instance().openInformation =
        [this](const std::wstring& path, Cache::MediaFileKind kind) -> std::optional<MediaFileInformation> {
      // The media objects may ask from several threads at once, as the test with the reader
      // threads does, so the lookup and the copy of the result both happen under the lock.
      std::lock_guard lock(mutex_);
      // Counted before the lookup, so a request for an unknown path counts as an open too. The
      // tests use this to see that a failed read is remembered as well.
      ++opens;
      const auto found = files_.find(path);
      if (found == files_.end()) return std::nullopt;
      // A file answers only for the kind of stream it has. A video without sound asked for as
      // audio returns nothing, just like an unknown path, and that is how the tests produce an
      // unsupported file.
      const bool wanted = kind == Cache::MediaFileKind::Audio ? (found->second.flags & MediaFileInformation::kHasAudio)
                                                              : (found->second.flags & MediaFileInformation::kHasVideo);
      if (!wanted) return std::nullopt;
      return found->second;
    };
  }
  ~FakeFiles() { Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{}; }
  void add(const std::wstring& path, const MediaFileInformation& info) {
    std::lock_guard lock(mutex_);
    // Adding a path again replaces its description, which lets a test reuse one path for several
    // cases.
    files_[path] = info;
  }

  std::atomic<int> opens{0};

 private:
  std::mutex mutex_;
  std::map<std::wstring, MediaFileInformation> files_;
};

// Looks a movement up by its display name in the current catalogue, so tests set the same shared
// movement the items would use. The result is a reference into the catalogue and not a new object.
const Effect::MovementBase& movement(const wchar_t* name) {
  return Effect::MovementCatalog::current().findMovement(name);
}

// Gives each test a project with scene 0, a set of fake files and helpers to place an object, ask
// about a moment and send an event. The usual course is to add files, create a media effect, place
// it, refresh its information, and then query positions or send an event and look at the object's
// start and end.
class MediaInputTest : public testing::Test {
 protected:
  MediaInputTest() : scene(project.findOrCreateScene(0)) {}

  // An object on layer 0 with the effect as its input.
  std::shared_ptr<Edit::Object> place(const std::shared_ptr<Effect::EffectBase>& effect, int32_t start, int32_t end) {
    // The effect is the only one in the chain, so it is also the first, and that is the one
    // sendItemEvent delivers to.
    return MediaFixture::placeObject(*scene, 0, {effect}, start, end);
  }
  // Builds the context a media object needs to answer for one moment. The time is in scene frames
  // and may have a fraction; frame is its floor. It counts from the start of the scene and not of
  // the object, so a piece starting at 150 is asked with 150 for its first picture.
  Effect::EffectContext at(const std::shared_ptr<Edit::Object>& object, double time, double overrun = 0) {
    Effect::EffectContext context;
    context.scene = scene.get();
    context.object = object;
    context.frame = static_cast<int32_t>(std::floor(time));
    context.time = time;
    context.timeOverrun = overrun;
    context.position = Effect::EffectTimePosition::atTime(*object, context.frame, time);
    return context;
  }
  // Sends the event inside an update scope and returns the handler's answer.
  bool send(const std::shared_ptr<Edit::Object>& object, const Effect::EffectItemEvent& event) {
    return MediaFixture::sendItemEvent(scene, object, event);
  }
  // The path travels in the event only; it is the handler's task to store it in the file item, and
  // the tests check that it did.
  static Effect::EffectItemEvent given(const std::wstring& path) {
    Effect::EffectItemEvent event;
    event.kind = ItemEventKind::FileGiven;
    event.filePath = path;
    return event;
  }
  // Reports an item that already holds its new value, so the caller has to set the value before
  // sending. The event keeps a pointer to the item and must not outlive it.
  static Effect::EffectItemEvent changed(Effect::EffectItem& item) {
    Effect::EffectItemEvent event;
    event.kind = ItemEventKind::Changed;
    event.item = &item;
    return event;
  }

  // The declaration order matters: scene is initialised from project, and on destruction the scene
  // and project go first, while the event service and the file slot still exist.
  System::Singleton<Event::EventService> events;
  FakeFiles files;
  Edit::Project project;
  std::shared_ptr<Edit::Scene> scene;
};

// Follows the open counter through the life of cached information: the first use opens the file, a
// second one does not, a raised generation makes the next use open it again, and a failure is
// cached in the same way. The return value alone could not tell a cached answer from a fresh read.
TEST_F(MediaInputTest, InformationIsReadOnceAndAgainAfterAGenerationChange) {
  files.add(L"/m/movie.avi", videoFile(300, 30, 1, true));
  auto movie = std::make_shared<Effect::MovieLoad>();
  movie->file.path = L"/m/movie.avi";
  ASSERT_TRUE(movie->updateInformation(nullptr));
  const Effect::MediaInformation info = movie->information();
  EXPECT_DOUBLE_EQ(info.duration, 10.0);
  EXPECT_DOUBLE_EQ(info.frameRate, 30.0);
  EXPECT_TRUE(info.hasAudio);
  EXPECT_EQ(files.opens.load(), 1);
  EXPECT_TRUE(movie->updateInformation(nullptr));
  EXPECT_EQ(files.opens.load(), 1);
  // Clearing the caches raises the generation: the next use reads the file again.
  Cache::raiseMediaGeneration();
  EXPECT_TRUE(movie->updateInformation(nullptr));
  EXPECT_EQ(files.opens.load(), 2);
  // A failed read is not repeated until the generation moves.
  movie->file.path = L"/m/missing.avi";
  // The path was assigned directly and no event was sent, so the stored information is dropped by
  // hand before the new path is asked for.
  movie->invalidateInformation();
  EXPECT_FALSE(movie->updateInformation(nullptr));
  EXPECT_FALSE(movie->updateInformation(nullptr));
  EXPECT_EQ(files.opens.load(), 3);
}

// The shown value is the source frame number counted from 1, that is, seconds times frame rate,
// rounded, plus 1; converting back gives the start time of that frame. A round trip therefore
// snaps to a frame instead of returning the input.
TEST_F(MediaInputTest, DisplayValuesRoundToSourceFramesAndPassThroughWithoutOne) {
  files.add(L"/m/30.avi", videoFile(300, 30, 1));
  files.add(L"/m/2997.avi", videoFile(300, 30000, 1001));
  auto movie = std::make_shared<Effect::MovieLoad>();
  struct Case {
    const wchar_t* path;
    double seconds, shown, back;
  };
  // 9.9667 s at 30 frames per second is 299.001, rounded to 299 and shown as 300, which converts
  // back to 299 / 30. One second at 30000 / 1001 is 29.97, rounded to 30 and shown as 31. The
  // unknown file has no frame rate, so 2.5 stays 2.5 both ways.
  const Case cases[] = {{L"/m/30.avi", 0, 1, 0},
                        {L"/m/30.avi", 9.9667, 300, 299.0 / 30},
                        // The panel rounds (the cache truncates the same time to index 29).
                        {L"/m/2997.avi", 1.0, 31, 30 * 1001.0 / 30000},
                        {L"/m/none.avi", 2.5, 2.5, 2.5}};
  for (const Case& c : cases) {
    movie->file.path = c.path;
    movie->invalidateInformation();
    EXPECT_DOUBLE_EQ(movie->toDisplayValue(c.seconds), c.shown) << c.seconds;
    EXPECT_DOUBLE_EQ(movie->fromDisplayValue(c.shown), c.back) << c.shown;
  }
  // The play position shows as frames through the item's converter.
  EXPECT_EQ(movie->position.converter, movie.get());
}

TEST_F(MediaInputTest, SourceTimesFollowRangeSpeedLoopAndReversePlay) {
  files.add(L"/m/movie.avi", videoFile(300, 30, 1));
  struct Case {
    const char* what;
    double speed;
    bool loop;
    double a, b;  // play range
    double time;  // object frame
    double video;
  };
  // The length of one source frame. Reverse play begins this far before the range end, because the
  // end itself lies just behind the last picture.
  constexpr double f = 1.0 / 30;
  // At 30 scene frames per second, half speed from 2 s gives 2 + 60 / 30 * 0.5 = 3. A loop over 2
  // to 4 at frame 75 reaches 2 + 2.5 = 4.5 and wraps by the range length of 2 to 2.5. In reverse
  // the same frame gives 4 - f - 2.5 = 1.5 - f, below the range, so 2 is added: 3.5 - f. Without a
  // loop the time stops at the edge it runs into.
  const Case cases[] = {
      {"forward", 100, false, 0, 10, 45, 1.5},
      {"half speed", 50, false, 2, 10, 60, 3.0},
      {"past the range end stays on its end", 100, false, 0, 4, 200, 4.0},
      {"reverse starts on the last frame", -100, false, 0, 10, 0, 10 - f},
      {"reverse after 30 frames", -100, false, 0, 10, 30, 9 - f},
      {"reverse past the start stays on the first frame", -100, false, 0, 10, 320, 0},
      {"loop wraps forward", 100, true, 2, 4, 75, 2.5},
      {"loop reverse starts at the range end", -100, true, 2, 4, 0, 4 - f},
      {"loop reverse wraps inside the range", -100, true, 2, 4, 75, 3.5 - f},
      {"loop over an empty range gives its start", 100, true, 3, 3, 40, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto movie = std::make_shared<Effect::MovieLoad>();
    movie->file.path = L"/m/movie.avi";
    movie->speed.setValue(c.speed, 0);
    movie->loop.value = c.loop;
    auto object = place(movie, 0, 599);
    ASSERT_TRUE(movie->updateInformation(nullptr));  // every reader refreshes first
    // Index 0 is the start of the play range and index 1 its end. They are set after the refresh,
    // so the case's own range is what the query sees.
    movie->setPositionValue(c.a, 0);
    movie->setPositionValue(c.b, 1);
    EXPECT_NEAR(movie->getVideoPosition(at(object, c.time)), c.video, 1e-9);
    // Removes the placed object so that the next case has layer 0 to itself; placing an object
    // creates the layer again.
    scene->layers.clear();
  }
}

TEST_F(MediaInputTest, SectionSpeedsAddUpAndAnAnimatedPositionIsTheSourceTime) {
  files.add(L"/m/movie.avi", videoFile(3000, 30, 1));
  auto movie = std::make_shared<Effect::MovieLoad>();
  movie->file.path = L"/m/movie.avi";
  auto object = place(movie, 0, 299);
  ASSERT_TRUE(movie->updateInformation(nullptr));
  // Two section points cut the 300 frames into three sections: 0 to 30, 30 to 90 and 90 to the
  // end. Each section runs at the speed of its starting point, even though the movement is a
  // straight line; interpolating would give 0.625 s at frame 15 instead of 0.5.
  object->sectionOffsets = {30, 90};
  movie->speed.setMovement(movement(L"直線移動"), *object);
  movie->speed.values = {10000, 20000, 5000, 5000};  // 100 %, 200 %, 50 % per section
  struct Case {
    double time, video;
  };
  // Source time is the sum over the sections passed. At frame 100 that is 30 frames at 100 % = 1
  // s, 60 frames at 200 % = 4 s, and 10 frames at 50 % = 10 / 60 s.
  for (const Case& c : {Case{15, 0.5}, Case{45, 1 + 1.0}, Case{100, 1 + 4 + 10 / 60.0}}) {
    EXPECT_NEAR(movie->getVideoPosition(at(object, c.time)), c.video, 1e-9) << "frame " << c.time;
  }
  // A position moving straight from 8 s to 2 s plays backwards: the sound runs at a negative speed.
  object->sectionOffsets.clear();
  movie->speed.setMovement(Effect::noMoveMovement(), *object);
  movie->speed.values = {10000};
  movie->position.setMovement(movement(L"直線移動"), *object);
  // The raw position values are in thousandths of a second, so 8000 is 8 s. With a moving position
  // the value itself is the source time, and the last frame, 299, lands exactly on the final
  // value.
  movie->position.values = {8000, 2000};
  EXPECT_NEAR(movie->getVideoPosition(at(object, 0)), 8.0, 1e-6);
  EXPECT_NEAR(movie->getVideoPosition(at(object, 299)), 2.0, 1e-6);
  // The position falls by 6 s in about 10 s, yet the speed is -1: the size comes from the speed
  // item's 100 % and only the direction from the moving position.
  EXPECT_DOUBLE_EQ(movie->getAudioSpeed(at(object, 10)), -1.0);
}

// Sound differs from video at the end of the range. Video holds its last time, but a held sound
// position would repeat samples, so the position jumps behind the end of the file instead: 10 s +
// 1 = 11 at frame 90, which is 3 s into a 2 s range.
TEST_F(MediaInputTest, SoundRunsOutPastTheRangeAndPlaysBackwardsFromItsEnd) {
  files.add(L"/m/tone.wav", audioFile(10));
  auto audio = std::make_shared<Effect::AudioLoad>();
  audio->file.path = L"/m/tone.wav";
  auto object = place(audio, 0, 599);
  ASSERT_TRUE(audio->updateInformation(nullptr));
  audio->setPositionValue(0, 0);
  audio->setPositionValue(2, 1);
  EXPECT_NEAR(audio->getAudioPosition(at(object, 30)), 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(audio->getAudioPosition(at(object, 90)), 11.0);  // duration + 1: nothing is read
  // Reverse play of a source without a frame rate starts one scene frame at the speed before the end.
  audio->setPositionValue(10, 1);
  // At -200 % one scene frame covers 2 / 30 s of sound, so playback starts at 10 - 2 / 30 and is
  // another 2 s lower after 30 frames. The elapsed time stays positive, 2 s, while the speed
  // carries the sign.
  audio->speed.setValue(-200, 0);
  EXPECT_NEAR(audio->getAudioPosition(at(object, 0)), 10 - 2.0 / 30, 1e-9);
  EXPECT_NEAR(audio->getAudioPosition(at(object, 30)), 8 - 2.0 / 30, 1e-9);
  EXPECT_DOUBLE_EQ(audio->getAudioSpeed(at(object, 30)), -2.0);
  EXPECT_NEAR(audio->getAudioElapsed(at(object, 30)), 2.0, 1e-9);
}

// A given file sets the object's length to duration / |speed| in scene frames: 10 s at 200 % is
// 150 frames, so the last frame is 149. The sign of the speed has no influence. At 5 % the result
// would be 6000 frames, and there the handler leaves the old end of 49 alone.
TEST_F(MediaInputTest, AFileSetsTheLengthAndTheRangeUnlessTheSpeedIsTooSlow) {
  files.add(L"/m/tone.wav", audioFile(10));
  struct Case {
    const char* what;
    double speed;
    std::vector<int32_t> offsets;
    int32_t end;  // the object's last frame afterwards
  };
  const Case cases[] = {
      {"speed 200", 200, {}, 149},
      {"speed 100", 100, {}, 299},
      {"speed -100", -100, {}, 299},
      {"speed 5 % keeps the length", 5, {}, 49},
      {"section points keep the length", 200, {20}, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto audio = std::make_shared<Effect::AudioLoad>();
    audio->speed.setValue(c.speed, 0);
    auto object = place(audio, 0, 49);
    // Section points are set before the event because the handler looks at them: with a point at
    // frame 20 the object keeps its length, so the point stays where it was placed.
    object->sectionOffsets = c.offsets;
    EXPECT_TRUE(send(object, given(L"/m/tone.wav")));
    EXPECT_EQ(audio->file.path, L"/m/tone.wav");
    EXPECT_EQ(object->start, 0);
    EXPECT_EQ(object->end, c.end);
    // Without section points the range is reset to the whole file, even when the length stays.
    if (c.offsets.empty()) {
      EXPECT_DOUBLE_EQ(audio->getPositionValue(0), 0);
      EXPECT_DOUBLE_EQ(audio->getPositionValue(1), 10);
    }
    scene->layers.clear();
  }
}

// Covers two reactions to a change. Halving the speed to 50 % doubles the 300 frames to 600, so
// the end moves to 599. A refused file clears the path but leaves that length untouched.
TEST_F(MediaInputTest, ASpeedChangeSetsTheLengthAndAnUnsupportedFileIsRefused) {
  files.add(L"/m/tone.wav", audioFile(10));
  files.add(L"/m/silent.avi", videoFile(30, 30, 1));
  TestSupport::HandOffReceiver receiver;
  TestSupport::MessageBoxRecorder boxes;
  auto audio = std::make_shared<Effect::AudioLoad>();
  auto object = place(audio, 0, 49);
  ASSERT_TRUE(send(object, given(L"/m/tone.wav")));
  audio->speed.setValue(50, 0);
  EXPECT_TRUE(send(object, changed(audio->speed)));
  EXPECT_EQ(object->end, 599);  // lengthened
  // A file with only video opens nothing as audio: the path is cleared and the user told.
  audio->file.path = L"/m/silent.avi";
  EXPECT_FALSE(send(object, changed(audio->file)));
  EXPECT_EQ(audio->file.path, L"");
  EXPECT_EQ(object->end, 599);
  // The message is handed off and not shown inside the handler, so the queue has to be drained
  // before the recorder has anything to check.
  receiver.drain();
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "このファイルには対応していません");
}

// Dragging an edge must not shift the pictures on the frames that remain. The test notes the
// picture on each remaining frame, moves the edge, sends the event, and compares again; the
// handler keeps them in place by moving the play range.
TEST_F(MediaInputTest, TrimmingKeepsEveryPictureInPlace) {
  files.add(L"/m/movie.avi", videoFile(300, 30, 1));
  struct Case {
    const char* what;
    double speed;
    bool range;  // "再生範囲", else "移動無し"
    ItemEventKind kind;
    int32_t start, end;  // after the change
  };
  // Cutting 30 frames at 100 % moves the range start by 1 s. At 50 % cutting 40 frames moves it by
  // 40 / 30 * 0.5 = 0.667 s, which is 20 source frames. In reverse the roles swap, since a
  // reversed object begins at the range end.
  const Case cases[] = {
      {"start trimmed by 30 frames", 100, true, ItemEventKind::DragStart, 30, 299},
      {"end trimmed", 100, true, ItemEventKind::DragEnd, 0, 249},
      {"start trimmed, no-move position", 100, false, ItemEventKind::DragStart, 30, 299},
      {"start trimmed in reverse", -100, true, ItemEventKind::DragStart, 30, 299},
      {"end trimmed in reverse", -100, true, ItemEventKind::DragEnd, 0, 239},
      {"half speed start trim", 50, true, ItemEventKind::DragStart, 40, 299},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto movie = std::make_shared<Effect::MovieLoad>();
    movie->file.path = L"/m/movie.avi";
    movie->speed.setValue(c.speed, 0);
    // A position without a movement has only a start value and no range, so the handler has to
    // adjust that single value; this is set before the object is placed.
    if (!c.range) movie->position.setMovement(Effect::noMoveMovement(), Effect::TimelineObject{});
    auto object = place(movie, 0, 299);
    ASSERT_TRUE(movie->updateInformation(nullptr));
    // The picture shown is the source frame the time falls in.
    const auto picture = [&](int32_t frame) {
      // The small addition keeps a time that is a hair below a whole frame through floating-point
      // error, such as 28.9999999999, from being cut to the previous picture.
      return static_cast<int32_t>(std::trunc(movie->getVideoPosition(at(object, frame)) * 30 + 1e-9));
    };
    std::map<int32_t, int32_t> before;
    for (int32_t frame = c.start; frame <= c.end; ++frame) before[frame] = picture(frame);
    Effect::EffectItemEvent event;
    event.kind = c.kind;
    // The event carries the old edge while the object already has the new one, so the value has to
    // be read before start and end are overwritten below. The handler gets the trimmed amount from
    // the difference.
    event.value = c.kind == ItemEventKind::DragStart ? object->start : object->end;
    object->start = c.start;
    object->end = c.end;
    EXPECT_TRUE(send(object, event));
    // The handler adjusts only the media side. If it changed the object's edges again, the drag
    // would not end where the user left it.
    ASSERT_EQ(object->start, c.start);
    ASSERT_EQ(object->end, c.end);
    for (const auto& [frame, shown] : before) {
      ASSERT_EQ(picture(frame), shown) << "frame " << frame;
    }
    if (c.speed == 100 && c.range && c.kind == ItemEventKind::DragStart) {
      EXPECT_NEAR(movie->getPositionValue(0), 1.0, 1e-9);  // the range starts 1 s later
    }
    scene->layers.clear();
  }
}

// After a split the right piece must go on where the whole object would have been. Both are asked
// with the same scene frame, so the recorded value at index 150 is compared directly with the
// first frame of the piece; running it at -100 % checks the shift from the range end as well.
TEST_F(MediaInputTest, APieceCutFromAnObjectShowsWhatItShowedThere) {
  files.add(L"/m/movie.avi", videoFile(300, 30, 1));
  for (double speed : {100.0, -100.0}) {
    SCOPED_TRACE(testing::Message() << "speed " << speed);
    auto source = std::make_shared<Effect::MovieLoad>();
    source->file.path = L"/m/movie.avi";
    source->speed.setValue(speed, 0);
    auto whole = place(source, 0, 299);
    ASSERT_TRUE(source->updateInformation(nullptr));
    std::vector<double> before;
    for (int32_t frame = 0; frame <= 299; ++frame) before.push_back(source->getVideoPosition(at(whole, frame)));
    // The right piece from frame 150 on, with a copy of the chain as a split makes it.
    auto piece = std::make_shared<Effect::MovieLoad>();
    piece->setItemData(*source);
    // The whole object keeps its full extent of 0 to 299 here, so the event's splitSource still
    // describes the state before the cut.
    auto right = place(piece, 150, 299);
    Effect::EffectItemEvent event;
    event.kind = ItemEventKind::Split;
    event.splitSource = whole;
    EXPECT_TRUE(send(right, event));
    for (int32_t frame = 150; frame <= 299; ++frame) {
      ASSERT_NEAR(piece->getVideoPosition(at(right, frame)), before[static_cast<size_t>(frame)], 1e-9) << frame;
    }
    scene->layers.clear();
  }
}

// The chosen track is the item's value limited to the last track of the file and to 50, the
// highest value the item offers. With 2 tracks a value of 3 becomes 1; with 60 tracks 55 becomes
// 50 although track 59 exists. With a single track there is nothing to choose, so the item is
// disabled.
TEST_F(MediaInputTest, TheTrackIsClampedToTheFileAndToTheNamedTracks) {
  struct Case {
    int32_t tracks, value;
    uint32_t chosen;
    int32_t maximum;
  };
  const Case cases[] = {{2, 3, 1, 1}, {2, 0, 0, 1}, {1, 3, 0, 0}, {60, 55, 50, 50}, {60, 20, 20, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tracks << " tracks, item " << c.value);
    MediaFileInformation info = audioFile(10);
    info.flags |= MediaFileInformation::kMultiTrack;
    info.audioTrackCount = c.tracks;
    files.add(L"/m/tracks.wav", info);
    auto audio = std::make_shared<Effect::AudioLoad>();
    audio->file.path = L"/m/tracks.wav";
    audio->track.value = c.value;
    // Asked before updateItemState, so the limit has to hold on its own and not depend on the
    // item's maximum being up to date.
    EXPECT_EQ(audio->getChosenTrack(), c.chosen);
    audio->updateItemState();
    EXPECT_EQ(audio->track.maxValue, c.maximum);
    EXPECT_EQ(audio->track.disabled, c.tracks <= 1);
  }
}

// Three threads keep refreshing and copying the information while this thread keeps dropping and
// rebuilding it. A copy has to be either unread or complete; a mix of old and new fields counts as
// torn.
TEST_F(MediaInputTest, TheInformationIsPublishedWhole) {
  files.add(L"/m/movie.avi", videoFile(300, 30, 1, true));
  auto movie = std::make_shared<Effect::MovieLoad>();
  movie->file.path = L"/m/movie.avi";
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        movie->updateInformation(nullptr);
        const Effect::MediaInformation info = movie->information();
        // Generation 0 marks information that has not been read, so such a copy is passed over.
        // Any other copy must show the one file's video, sound and 10 s together.
        if (info.generation != 0 && !(info.hasVideo && info.hasAudio && info.duration == 10.0)) ++torn;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    movie->invalidateInformation();
    movie->updateInformation(nullptr);
    // Raising the generation now and then makes the readers themselves start a refresh, so both
    // ways of renewing the information run against each other.
    if (i % 100 == 0) Cache::raiseMediaGeneration();
  }
  // The flag has to be set before the joins, because the reader loops end only when they see it.
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
}

// The sequence is built from the file names in the folder; the files hold just "x", so no picture
// is decoded. Numbers run from the chosen file upwards: 5 to 12 is eight numbers and thus eight
// frames, although only seven files exist because 9 is missing.
TEST_F(MediaInputTest, TheSequencePlaysOneFilePerFrameAndRepeatsOverGaps) {
  const std::filesystem::path folder = TestSupport::makeScratchFolder("image-sequence");
  for (const char* name : {"img_0003.png", "img_0005.png", "img_0006.png", "img_0007.png", "img_0008.png",
                           "img_0010.PNG", "img_0011.png", "img_0012.png", "other.png"}) {
    std::ofstream(folder / name) << "x";
  }
  auto image = std::make_shared<Effect::ImageLoad>();
  image->file.path = (folder / "img_0005.png").wstring();
  auto object = place(image, 0, 99);
  EXPECT_FALSE(image->updateInformation(scene.get()));  // not in sequence mode
  image->sequence.value = true;
  ASSERT_TRUE(send(object, changed(image->sequence)));
  EXPECT_EQ(object->end, 7);  // one image per frame
  const Effect::MediaInformation info = image->information();
  EXPECT_NEAR(info.duration, 8.0 / 30, 1e-12);  // 5 .. 12, the earlier 3 ignored
  EXPECT_EQ(info.firstNumber, 5);
  EXPECT_EQ(info.lastNumber, 12);
  EXPECT_EQ(image->getSequenceFileCount(), 7u);
  struct Case {
    double time;
    const char* file;
  };
  // The number is 5 plus the frame. Frame 4 asks for 9 and falls back to 8, the nearest earlier
  // file; frame 20 lies past 12 and stays on the last one. The result uses the name as listed in
  // the folder, so number 10 keeps its upper-case extension.
  const Case cases[] = {{0, "img_0005.png"}, {3, "img_0008.png"}, {4, "img_0008.png"},  // 9 is missing
                        {5, "img_0010.PNG"},                                            // the listed spelling
                        {7, "img_0012.png"}, {20, "img_0012.png"}};
  for (const Case& c : cases) {
    EXPECT_EQ(image->getSequenceFile(at(object, c.time)), (folder / c.file).wstring()) << "frame " << c.time;
  }
  // A name without digits before its extension has no sequence.
  files.add((folder / "other.png").wstring(), videoFile(1, 30, 1));
  image->file.path = (folder / "other.png").wstring();
  // The handler reports no success here but keeps the path, unlike the refused sound file above:
  // the picture is still usable as a single image, and each frame then shows that same file.
  EXPECT_FALSE(send(object, changed(image->file)));
  EXPECT_EQ(image->file.path, (folder / "other.png").wstring());
  EXPECT_EQ(image->getSequenceFile(at(object, 0)), image->file.path);
}

// The height is in the upper 16 bits and the width in the lower: 1080 is 0x0438 and 1920 is
// 0x0780, together 0x04380780. Without a path the answer is 0.
TEST_F(MediaInputTest, SourceSizesPackHeightOverWidth) {
  files.add(L"/m/hd.avi", videoFile(10, 30, 1));
  auto movie = std::make_shared<Effect::MovieLoad>();
  EXPECT_EQ(movie->getSourceSize(), 0u);
  movie->file.path = L"/m/hd.avi";
  EXPECT_EQ(movie->getSourceSize(), 0x04380780u);
}

// What the audio separation asks of a media object: whether its sound can be split off, and onto
// how many audio objects (at least one is made).
TEST_F(MediaInputTest, MoviesAndScenesTellWhetherTheirSoundSeparates) {
  MediaFileInformation twoTracks = videoFile(10, 30, 1, true);
  twoTracks.audioTrackCount = 2;
  files.add(L"/m/two.avi", twoTracks);
  files.add(L"/m/silent.avi", videoFile(10, 30, 1));
  struct Case {
    const wchar_t* path;
    bool sound;
    int32_t separable, tracks;
  };
  // The first answer follows the sound switch and whether a path is set, not whether the file has
  // sound: silent.avi answers 1 with 0 tracks. The track count ignores the switch, so two.avi
  // still reports 2 with its sound turned off.
  const Case cases[] = {
      {L"/m/two.avi", true, 1, 2}, {L"/m/two.avi", false, 0, 2}, {L"/m/silent.avi", true, 1, 0}, {L"", true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << System::toNarrow(c.path) << (c.sound ? " with sound" : " without"));
    auto movie = std::make_shared<Effect::MovieLoad>();
    movie->file.path = c.path;
    movie->hasSound.value = c.sound;
    EXPECT_EQ(movie->getTrackInfo(0), c.separable);
    EXPECT_EQ(movie->getTrackInfo(1), c.tracks);
  }
  // A scene's sound is the scene's one mix, whichever scene it shows.
  auto scene = std::make_shared<Effect::SceneLoad>();
  // Inside this part scene is the SceneLoad effect, which hides the fixture's scene of the same
  // name; its own scene item holds the id that is varied here.
  for (int32_t id : {0, 3}) {
    scene->scene.value = id;
    EXPECT_EQ(scene->getTrackInfo(0), 1) << id;
    EXPECT_EQ(scene->getTrackInfo(1), 0) << id;
  }
}

}  // namespace

namespace {

// The first sub-menu is an automatic entry followed by the installed table names, so its check
// mark follows colorSpace directly: 2 selects the second table, "BT.709". The second sub-menu
// works the same way with the range value, but its entries depend on the pixel format of the
// source.
TEST_F(MediaInputTest, TheColourSpaceMenuOffersTheTablesAndTheRangesOfAYuy2Source) {
  const std::vector<std::wstring> tables{L"BT.601", L"BT.709"};
  // Installs a pointer to the local vector and no copy, so the names have to be taken back before
  // the test ends.
  Effect::EffectItemYUV::installColorSpaceNames(&tables);
  MediaFileInformation yuy2 = videoFile(10, 30, 1);
  yuy2.pixelFormat = 107;
  MediaFileInformation yc48 = videoFile(10, 30, 1);
  yc48.pixelFormat = 13;
  files.add(L"/m/yuy2.avi", yuy2);
  files.add(L"/m/yc48.avi", yc48);
  auto movie = std::make_shared<Effect::MovieLoad>();
  movie->file.path = L"/m/yuy2.avi";
  movie->yuv.colorSpace = 2;
  movie->yuv.range = 1;
  ASSERT_TRUE(movie->updateInformation(nullptr));
  std::vector<Effect::MediaMenuEntry> menu = movie->buildColorSpaceMenu();
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].text, L"YUV色空間");
  ASSERT_EQ(menu[0].children.size(), 3u);
  const wchar_t* names[] = {L"自動", L"BT.601", L"BT.709"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(menu[0].children[i].text, names[i]);
    EXPECT_EQ(menu[0].children[i].checked, i == 2);
  }
  EXPECT_EQ(menu[1].text, L"YUVレンジ");
  ASSERT_EQ(menu[1].children.size(), 2u);
  EXPECT_EQ(menu[1].children[0].text, L"Limited");
  EXPECT_FALSE(menu[1].children[0].checked);
  EXPECT_TRUE(menu[1].children[1].checked);
  // Without a focus object of the edited scene a choice changes nothing.
  menu[0].children[0].choose();
  // The chosen entry was the automatic one, so a choice that took effect would have set 0; the
  // value still being 2 shows that nothing was written.
  EXPECT_EQ(movie->yuv.colorSpace, 2);
  // A YC48 source has no range to choose: the sub-menu is greyed and empty.
  movie->file.path = L"/m/yc48.avi";
  movie->invalidateInformation();
  ASSERT_TRUE(movie->updateInformation(nullptr));
  // The menu is a snapshot of the source at the time it is built, so after the file changes it has
  // to be built again; the earlier entries would still offer the two ranges.
  menu = movie->buildColorSpaceMenu();
  EXPECT_TRUE(menu[1].disabled);
  EXPECT_TRUE(menu[1].children.empty());
  // Takes back the pointer to the table names, since the vector it refers to is destroyed when
  // this function returns.
  Effect::EffectItemYUV::installColorSpaceNames(nullptr);
}

}  // namespace
