#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "foundation/PreLoadCache.h"
#include "plugin/AviFileSave.h"

namespace Edit {
class Scene;
}
namespace Media {
class ImageBuffer;
struct RawAudioBuffer;
}  // namespace Media

namespace Plugin {

class OutputPlugin;

// The read-ahead caches of the output service, keyed by frame number. Each entry counts 1 against
// a capacity of the read-ahead count (1 by default: only the frame being written is kept); the
// oldest entries go first.
using OutputVideoCache = System::PreLoadCache<int32_t, Media::ImageBuffer>;
using OutputAudioCache = System::PreLoadCache<int32_t, Media::RawAudioBuffer>;

// One run of a file output and the base of every writer's output object. Made on the UI thread by
// the writer's createOutputFile, which fixes the range, the size and the rates from the scene;
// saved once on "OutputFileWorker", which pulls frames and sound blocks through the read-ahead
// caches, whose loads render them (one-off requests) on the render workers.
// Threads: construction and showProgress on the UI thread; save and the frame and sound getters
// on the output worker. The abort flag (set by the UI thread), the failure flag and the progress
// counters are atomics read across threads.
class OutputFile {
 public:
  // What renders one frame for the caches; the render service's workers unless replaced.
  struct Renderer {
    std::function<std::shared_ptr<Media::ImageBuffer>(int32_t sceneId, int32_t frame, int32_t format,
                                                      bool straightAlpha, uint32_t width, uint32_t height)>
        video;
    std::function<std::shared_ptr<Media::RawAudioBuffer>(int32_t sceneId, int32_t frame, int32_t formatTag)> audio;
  };
  struct Caches {
    OutputVideoCache& video;
    OutputAudioCache& audio;
  };

  // The current scene of the edit service and the output service's caches.
  OutputFile(std::wstring fileName, const OutputPlugin& writer);
  // The scene and caches given (tests, and writers outside the program's services).
  OutputFile(std::wstring fileName, int32_t writerFlags, const Edit::Scene& scene, Caches caches,
             Renderer renderer = {});
  virtual ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes the whole output; false when it did not complete (a frame the render did not deliver).
  virtual bool save() = 0;

  // The frame (clamped into the scene) in the format asked for, after queuing the loads of the
  // read-ahead window behind it; empty when the render delivered no image.
  std::shared_ptr<Media::ImageBuffer> getVideoFrame(int32_t frame, int32_t format, bool straightAlpha);
  // The frame's stereo sound in the format tag (1: 16-bit PCM, 3: 32-bit float); empty when the
  // render delivered none.
  std::shared_ptr<Media::RawAudioBuffer> getAudioBlock(int32_t frame, int32_t formatTag);
  // Any run of samples assembled from frame blocks. Fewer than count only past the last frame; the
  // span of a frame whose block the render did not deliver is silence (and the output has failed).
  void readAudioSamples(Media::RawAudioBuffer& buffer, int64_t start, int32_t count, int32_t formatTag);
  void setVideoReadAhead(int32_t count);
  void setAudioReadAhead(int32_t count);

  // "12.50% (25/200)", with the remaining time and the speed once 15 s and 15 frames have passed.
  std::wstring getProgressText(uint64_t nowTick) const;
  // The footer's progress from the counters (UI thread).
  void showProgress();

  struct FrameSourceOptions {
    bool straightAlpha = false;  // how frames of format 87 are read back
    // A frame the render does not deliver repeats the picture before it (black first) and a
    // missing sound block is silence, so that a stream stays in step. Without, the writer sees
    // an empty frame. Either way the output counts as failed, with a WARN line for the frame.
    bool standIns = false;
  };
  // What the writers read: this output's range, formats and callbacks.
  OutputFrameSource makeFrameSource(FrameSourceOptions options);

  // The first sample of a frame at the scene's rates, to the nearest integer.
  int64_t frameFirstSample(int64_t frame) const;

  // The frames whose picture or sound a plug-in failed to give during their render, as runs
  // ("3, 7-9"; past 32 runs, the number of frames); empty when none did.
  std::string pluginErrorFrames() const;

  std::wstring fileName;
  int32_t start = 0;
  int32_t frameCount = 0;
  int32_t lastFrame = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t rate = 30;
  int32_t scale = 1;
  int64_t startSample = 0;
  int64_t sampleCount = 0;  // 0: no sound
  int32_t sampleRate = 44100;
  int32_t sceneId = 0;
  std::atomic<bool> abortFlag{false};
  std::atomic<bool> failed{false};
  bool notify = true;  // the end plays the sound and shows the notification
  std::atomic<uint32_t> framesDone{0};
  std::atomic<uint32_t> framesTotal{0};
  uint64_t startTick = 0;  // milliseconds of the monotonic clock

 protected:
  void setProgress(int32_t done, int32_t total);

 private:
  // The loads of one frame on the cache's loader thread: render, then store (an empty result
  // releases the frame's waiters empty).
  std::function<void()> videoLoader(int32_t frame, int32_t format, bool straightAlpha);
  std::function<void()> audioLoader(int32_t frame, int32_t formatTag);
  // The renderer's calls; a plug-in error while they ran fails the output, naming the frame. The
  // count of plug-in errors is the process's, so one render runs at a time: the picture of one
  // frame and the sound of another rendering side by side would each be blamed for the other's.
  std::shared_ptr<Media::ImageBuffer> renderVideo(int32_t frame, int32_t format, bool straightAlpha);
  std::shared_ptr<Media::RawAudioBuffer> renderAudio(int32_t frame, int32_t formatTag);
  void notePluginError(int32_t frame, const char* what);

  Caches caches_;
  Renderer renderer_;
  int32_t videoReadAhead_ = 1;
  int32_t audioReadAhead_ = 1;
  std::mutex renderMutex_;         // held by renderVideo and renderAudio for the whole render
  mutable std::mutex errorMutex_;  // guards errorFrames_ (the loaders of both caches write it)
  std::set<int32_t> errorFrames_;
};

// Milliseconds of the monotonic clock.
uint64_t monotonicTickCount();

}  // namespace Plugin
