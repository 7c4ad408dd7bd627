#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/File.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "foundation/Sync.h"
#include "render/RenderTaskType.h"
#include "render/player/LevelMeter.h"
#include "render/player/PlaybackClock.h"

namespace Edit {
class EditService;
class Scene;
}  // namespace Edit
namespace Media {
class AudioBuffer;
class ImageBuffer;
class RenderBuffer;
class XAudio2Service;
}  // namespace Media

namespace Render {

class RenderAudioWorker;
class RenderVideoWorker;

// Plays the edited scene (edit preview, kind 3) or the scene preview's scene (kind 4) in real time.
// It renders nothing itself: a 12-ms timer on the UI thread keeps the two render workers busy with
// the frames ahead of the play position, shows each video frame when the playback clock reaches it
// (dropping late ones), queues the sound at the audio voice (restarting it one second ahead after
// an underrun) and measures the level of each rendered audio frame. While the voice plays, each tick
// moves the clock to the position of the sound heard, so that the picture keeps to the sound.
// Threads: play, stop, getPlayingFrame and the timer's work on the UI thread; the render
// completions on the video object thread and the audio render thread. Lock order: the video queue
// mutex, then the level mutex (the video-ready listeners run under the first and take the second);
// the audio thread takes the level mutex and the audio queue mutex one after the other. The
// player reads the workers' queue sizes under their own locks while it holds a queue mutex, and
// waits for the workers only without any lock of its own.
class MoviePlayer : public Event::EventInstance {
 public:
  // What the player reaches of the interface above it; filled in at start-up, each slot optional.
  struct Hooks {
    // The UI loop calls the callback whenever the handle is signalled.
    std::function<void(Platform::WaitHandle handle, std::function<void()> callback)> registerWaitHandle;
    std::function<void(Platform::WaitHandle handle)> unregisterWaitHandle;
    // The pointer: the arrow with the busy sign while playing, the normal arrow afterwards.
    std::function<void(bool busy)> setBusyCursor;
    // The footer's progress (an empty label clears it).
    std::function<void(const std::wstring& label, const std::wstring* detail, float ratio)> setProgress;
    // The scene preview shows a frame of its scene (kind 4 stopping).
    std::function<void(int32_t frame)> requestPreviewFrame;
  };

  // Section "Player" of the user settings file.
  struct Settings {
    int32_t Volume = 100;
    int32_t BufferTime = 500;
    int32_t VisibleLevelMeter = 1;
    int32_t VisibleLevelMeterScene = 1;
    int32_t LevelMeterOnlyPlayback = 0;
    int32_t LevelMeterThresholdRed = -3;
    int32_t LevelMeterThresholdYellow = -20;
  };

  // What a run of playback measured (read on the UI thread).
  struct Statistics {
    int32_t shownFrames = 0;
    // Dropped at arrival or at display, skipped by the worker behind the play position, or not
    // shown by the time playback reached the end.
    int32_t droppedFrames = 0;
    int32_t underruns = 0;
  };

  MoviePlayer(RenderVideoWorker& video, RenderAudioWorker& audio);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Starts playback of the kind (EditPlayback or ScenePlayback); nothing while the edited scene
  // plays. fillFirst: nothing shows or sounds until the read-ahead is full.
  void play(RenderTaskType playType, bool fillFirst);
  // Stops playback; toCursor puts the position back where it started, otherwise it stays on the
  // frame shown last. Nothing when nothing plays.
  void stop(bool toCursor);
  // The level record of the frame shown last (UI thread, from the video-ready listeners).
  LevelRecord getPlayingFrame();
  // The picture of the frame being shown: valid only inside the video-ready listeners.
  const Media::ImageBuffer* frontVideoImage() const;

  bool isPlaying() const { return playing_.load(std::memory_order_acquire); }
  RenderTaskType playType() const { return playType_; }
  int32_t videoBufferFrames() const { return videoBufferFrames_; }
  int32_t audioBufferFrames() const { return audioBufferFrames_; }
  bool isFillingFirst() const { return fillFirst_; }
  Statistics statistics() const {
    Statistics s = statistics_;
    s.droppedFrames += arrivalDrops_.load(std::memory_order_relaxed);
    return s;
  }
  // Seconds on the playback clock: everything the player times goes through here.
  double clock() const;
  // The time of the sound heard now: the audio start plus what the device has played of the voice.
  double audioPosition() const;

  Hooks hooks;
  Settings settings;
  // Where the playback clock reads the time, in nanoseconds of a steady clock: the system's steady
  // clock unless set (before play; a test drives it).
  std::function<int64_t()> timeSource;

 private:
  struct VideoEntry {
    int32_t frame;
    std::shared_ptr<Media::ImageBuffer> image;
  };
  struct AudioEntry {
    int32_t frame;
    std::unique_ptr<System::AlignedBuffer> samples;
  };

  void onTimer();
  void requestFrames();
  void submitAudio();
  void requestAudio();
  void startClock();
  void onFrameRendered(int32_t frame, Media::RenderBuffer& buffer);
  void onAudioRendered(int32_t frame, Media::AudioBuffer& buffer);
  void updateLevel(int32_t frame, const Media::AudioBuffer& buffer);
  void resetLevelMeter();
  void clearLevels();
  void setClock(double seconds);
  int64_t now() const;
  void followSound();
  int32_t frameAt(double seconds) const;
  double timeOf(int32_t frame) const;
  void showFront(std::unique_lock<std::mutex>& lock);
  std::shared_ptr<Edit::Scene> editedScene() const;

  Edit::EditService* editService_;
  Media::XAudio2Service* audioOutput_;
  RenderVideoWorker& video_;
  RenderAudioWorker& audio_;

  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  System::Config config_{"Player"};
  System::Config::Int volume_{config_, "Volume", &settings.Volume, 100};
  System::Config::Int bufferTime_{config_, "BufferTime", &settings.BufferTime, 500};
  System::Config::Int visibleLevelMeter_{config_, "VisibleLevelMeter", &settings.VisibleLevelMeter, 1};
  System::Config::Int visibleLevelMeterScene_{config_, "VisibleLevelMeterScene", &settings.VisibleLevelMeterScene, 1};
  System::Config::Int levelMeterOnlyPlayback_{config_, "LevelMeterOnlyPlayback", &settings.LevelMeterOnlyPlayback, 0};
  System::Config::Int levelMeterThresholdRed_{config_, "LevelMeterThresholdRed", &settings.LevelMeterThresholdRed, -3};
  System::Config::Int levelMeterThresholdYellow_{config_, "LevelMeterThresholdYellow",
                                                 &settings.LevelMeterThresholdYellow, -20};
  System::Config::Binding binding_;

  mutable std::mutex videoMutex_;
  std::mutex audioMutex_;
  std::mutex levelMutex_;

  std::shared_ptr<Edit::Scene> scene_;  // the scene being played
  RenderTaskType playType_ = RenderTaskType::EditPlayback;
  std::atomic<bool> playing_{false};
  int32_t rate_ = 30;
  int32_t scale_ = 1;
  int32_t nextVideoFrame_ = 0;
  int32_t nextAudioFrame_ = 0;
  int32_t startFrame_ = 0;
  int32_t lastFrame_ = 0;
  double startTime_ = 0;
  double endTime_ = 0;
  int32_t videoBufferFrames_ = 2;
  int32_t audioBufferFrames_ = 30;
  bool fillFirst_ = false;
  bool audioStarted_ = false;  // the clock has reached startTime and the voice was started
  bool clockStarted_ = false;  // the clock has reached the first startTime

  LevelRecord current_;
  LevelMeter meter_;  // under levelMutex_

  PlaybackClock clock_;
  std::atomic<int32_t> arrivalDrops_{0};
  // The frame the worker handed over last (object thread; read at the end on the UI thread).
  std::atomic<int32_t> lastArrived_{0};

  Sync::Timer timer_;
  std::deque<VideoEntry> videoQueue_;
  std::vector<std::shared_ptr<Media::ImageBuffer>> spareImages_;  // under videoMutex_
  std::deque<AudioEntry> audioQueue_;
  std::deque<LevelRecord> levelQueue_;
  Statistics statistics_;
};

// A finished frame read back as the player shows it: RGBA8 (format 28), each value clamped to 0..1
// and rounded as the device writes an 8-bit target. Waits for the GPU.
void readShownPicture(Media::RenderBuffer& frame, Media::ImageBuffer& image);

// The base of the controls that need the player (level meter, play bar, volume button).
class MoviePlayerInstance {
 public:
  explicit MoviePlayerInstance(MoviePlayer* player) : player(player) {}
  virtual ~MoviePlayerInstance() = default;
  MoviePlayerInstance(const MoviePlayerInstance&) = delete;
  MoviePlayerInstance& operator=(const MoviePlayerInstance&) = delete;

 protected:
  MoviePlayer* player;
};

}  // namespace Render
