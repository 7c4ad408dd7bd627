/*
 * Delivers the pictures and sound of a scene's output range, by the frame or as spans of samples.
 * A request passes through getVideoFrame or getAudioBlock to a cache; frames not stored there are
 * loaded by tasks that call renderVideo or renderAudio, which take turns under renderMutex_ and
 * note the plug-in errors raised meanwhile. A frame that is incomplete or missing sets failed, so
 * an output can run to its end and still be known as faulty. The destructor waits for queued loads
 * because they hold a bare pointer to the object.
 */
#include "plugin/OutputFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "platform/system/SystemInfo.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "plugin/PluginGuard.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/RenderService.h"

namespace Plugin {

namespace {

constexpr char kPlace[] = "Plugin::OutputFile";

int64_t roundHalfAway(double value) { return static_cast<int64_t>(std::llround(value)); }

// Waits until a worker has run what was queued before; the frame's completion has then run.
void waitForRender(Worker::WorkerThread& thread, Worker::WorkerThread& objectThread) {
  thread.waitTasks();
  objectThread.waitTasks();
}

// Blocks until the requested frame is done. The completion writes to the local image by reference,
// so returning before the wait would leave it a dangling reference. The result is null without a
// render service or when the completion stored nothing.
std::shared_ptr<Media::ImageBuffer> renderVideoFrame(int32_t sceneId, int32_t frame, int32_t format, bool straightAlpha,
                                                     uint32_t width, uint32_t height) {
  Render::RenderService* render = Render::RenderService::instance();
  if (!render) return nullptr;
  std::shared_ptr<Media::ImageBuffer> image;
  render->videoWorker.requestRenderingFrame(
      Render::RenderTaskType::OneOff, sceneId, frame,
      [&image, format, straightAlpha, width, height](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
        const auto imageFormat = static_cast<Platform::Gpu::Format>(format);
        if (buffer.width == width && buffer.height == height) {
          image = buffer.readImage(imageFormat, straightAlpha);
          return;
        }
        // Only output-sized pictures cross to the CPU: the frame is scaled on the GPU first.
        Media::RenderBuffer scaled(buffer.format);
        scaled.sampleDesc = buffer.sampleDesc;
        scaled.createTexture2D(width, height);
        scaled.resampleFrom(buffer);
        image = scaled.readImage(imageFormat, straightAlpha);
      });
  waitForRender(render->videoWorker.renderThread(), render->videoWorker.objectThread());
  return image;
}

// Waits for its completion as renderVideoFrame does. The block gets its layout before convertTo
// fills it: two channels of 16 bits for tag 1, so 4 bytes per sample, and of 32 bits for any other
// tag, so 8.
std::shared_ptr<Media::RawAudioBuffer> renderAudioFrame(int32_t sceneId, int32_t frame, int32_t formatTag) {
  Render::RenderService* render = Render::RenderService::instance();
  if (!render) return nullptr;
  std::shared_ptr<Media::RawAudioBuffer> block;
  render->audioWorker.requestRenderingAudio(Render::RenderTaskType::OneOff, sceneId, frame,
                                            [&block, formatTag](int32_t, Media::AudioBuffer& buffer) {
                                              auto raw = std::make_shared<Media::RawAudioBuffer>();
                                              raw->formatTag = formatTag;
                                              raw->bitsPerSample = formatTag == 1 ? 16 : 32;
                                              raw->channels = 2;
                                              raw->blockAlign = raw->bitsPerSample / 8 * 2;
                                              buffer.convertTo(*raw);
                                              block = std::move(raw);
                                            });
  waitForRender(render->audioWorker.renderThread(), render->audioWorker.objectThread());
  return block;
}

template <typename Cache>
void resetCache(Cache& cache) {
  // Entries are found by frame number alone, so one left by an earlier output would be taken for a
  // frame of this one.
  cache.clear();
  cache.setCapacity(1);
}

// Has to match the layout renderAudioFrame gives its blocks, since readAudioSamples copies their
// bytes unconverted.
void shapeAudio(Media::RawAudioBuffer& buffer, int32_t formatTag) {
  buffer.formatTag = formatTag;
  buffer.channels = 2;
  buffer.bitsPerSample = formatTag == 1 ? 16 : 32;
  buffer.blockAlign = buffer.bitsPerSample / 8 * 2;
}

OutputFile::Caches serviceCaches() {
  OutputService& service = OutputService::get();
  return {service.videoCache(), service.audioCache()};
}

}  // namespace

uint64_t monotonicTickCount() {
  const int64_t ticks = Platform::SystemInfo::performanceCounter();
  const int64_t frequency = Platform::SystemInfo::performanceFrequency();
  // Whole seconds and the remainder are converted apart, because ticks * 1000 could overflow. At
  // 10000000 ticks per second, 25000000 ticks give 2000 + 500 = 2500 milliseconds.
  return frequency > 0 ? static_cast<uint64_t>(ticks / frequency * 1000 + ticks % frequency * 1000 / frequency) : 0;
}

// Outputs the current scene, which must exist, through the service's caches and the default
// renderers.
OutputFile::OutputFile(std::wstring fileName, const OutputPlugin& writer)
    : OutputFile(std::move(fileName), writer.flags, *Edit::EditService::get().currentScene, serviceCaches()) {}

OutputFile::OutputFile(std::wstring fileName, int32_t writerFlags, const Edit::Scene& scene, Caches caches,
                       Renderer renderer)
    : fileName(std::move(fileName)), caches_(caches), renderer_(std::move(renderer)) {
  // Either renderer can be replaced on its own; an empty one falls back to the render service.
  if (!renderer_.video) renderer_.video = renderVideoFrame;
  if (!renderer_.audio) renderer_.audio = renderAudioFrame;
  resetCache(caches_.video);
  resetCache(caches_.audio);

  // A size of 0 means the scene's own, decided for each side by itself.
  width = static_cast<uint32_t>(scene.outputWidth ? scene.outputWidth : scene.width);
  height = static_cast<uint32_t>(scene.outputHeight ? scene.outputHeight : scene.height);
  rate = scene.videoRate;
  scale = scene.videoScale;
  sampleRate = scene.audioRate;
  lastFrame = scene.lastFrame;
  sceneId = scene.id;

  const OutputRange range = getOutputRange(scene);
  start = range.start;
  frameCount = range.count;
  // frameFirstSample reads sampleRate, rate and scale, so they have to be set before this call.
  startSample = frameFirstSample(start);
  // Rounded once for the whole range: 300 frames at 30000/1001 and 48000 Hz make 480480 samples.
  // With 0, makeFrameSource reports no sound.
  sampleCount =
      scene.outputAudio && rate ? roundHalfAway(static_cast<double>(sampleRate) * frameCount * scale / rate) : 0;
  if (writerFlags & OutputPlugin::SingleImage) {
    notify = false;
    // A still is taken at the cursor instead of the range start. The inner max keeps the bounds in
    // the order clamp needs when lastFrame is negative.
    start = std::clamp(scene.cursorFrame, 0, std::max(lastFrame, 0));
    frameCount = 1;
    sampleCount = 0;
  }
}

OutputFile::~OutputFile() {
  // Queued loads of the read-ahead window refer to this output.
  caches_.video.worker().waitTasks();
  caches_.audio.worker().waitTasks();
}

// Each start is computed from frame 0, so rounding errors do not add up. At 48000 Hz and
// 30000/1001, frames 1, 2 and 3 start at 1602, 3203 and 4805: the frames differ by a sample in
// length, and a length must be taken as the difference of two starts.
int64_t OutputFile::frameFirstSample(int64_t frame) const {
  return rate ? roundHalfAway(static_cast<double>(sampleRate) * static_cast<double>(frame) * scale / rate) : 0;
}

// The error count is compared before and after the render; holding renderMutex_ keeps this
// object's other renders, sound included, from adding errors that would be noted for the wrong
// frame.
std::shared_ptr<Media::ImageBuffer> OutputFile::renderVideo(int32_t frame, int32_t format, bool straightAlpha) {
  std::lock_guard lock(renderMutex_);
  const uint64_t errors = pluginErrorCount();
  auto image = renderer_.video(sceneId, frame, format, straightAlpha, width, height);
  // The render goes on without what the plug-in was to draw: the picture is not the scene's.
  if (pluginErrorCount() != errors) notePluginError(frame, "picture");
  return image;
}

std::shared_ptr<Media::RawAudioBuffer> OutputFile::renderAudio(int32_t frame, int32_t formatTag) {
  std::lock_guard lock(renderMutex_);
  const uint64_t errors = pluginErrorCount();
  auto block = renderer_.audio(sceneId, frame, formatTag);
  if (pluginErrorCount() != errors) notePluginError(frame, "sound");
  return block;
}

void OutputFile::notePluginError(int32_t frame, const char* what) {
  System::Log::warn(kPlace, "frame %d: a plug-in failed during the render, the %s lacks what it was to give", frame,
                    what);
  failed.store(true, std::memory_order_relaxed);
  // A lock apart from renderMutex_, which the caller holds here, lets pluginErrorFrames read the
  // list without waiting for a render.
  std::lock_guard lock(errorMutex_);
  errorFrames_.insert(frame);
}

std::string OutputFile::pluginErrorFrames() const {
  // A long output may fail on every other frame: the line keeps to its first runs.
  constexpr int32_t kRunsNamed = 32;
  std::lock_guard lock(errorMutex_);
  std::string text;
  int32_t runs = 0;
  // Joins neighbouring frames into runs: 3, 4, 5 and 9 become "3-5, 9". The inner loop leaves the
  // iterator on the next run's first frame, so the outer loop advances only the run counter.
  for (auto it = errorFrames_.begin(); it != errorFrames_.end(); ++runs) {
    const int32_t first = *it;
    int32_t last = first;
    while (++it != errorFrames_.end() && *it == last + 1) ++last;
    // Reached on the 33rd run; the number appended counts all the noted frames, not just those
    // left out.
    if (runs == kRunsNamed) {
      text += ", ... (" + std::to_string(errorFrames_.size()) + " frames)";
      break;
    }
    if (!text.empty()) text += ", ";
    text += std::to_string(first);
    if (last != first) text += "-" + std::to_string(last);
  }
  return text;
}

// The format is not part of the cache key, which is why getVideoFrame checks the format of the
// picture it gets back.
std::function<void()> OutputFile::videoLoader(int32_t frame, int32_t format, bool straightAlpha) {
  return [this, frame, format, straightAlpha] {
    auto image = renderVideo(frame, format, straightAlpha);
    caches_.video.put(frame, std::move(image), 1);
  };
}

std::function<void()> OutputFile::audioLoader(int32_t frame, int32_t formatTag) {
  return [this, frame, formatTag] {
    auto block = renderAudio(frame, formatTag);
    caches_.audio.put(frame, std::move(block), 1);
  };
}

std::shared_ptr<Media::ImageBuffer> OutputFile::getVideoFrame(int32_t frame, int32_t format, bool straightAlpha) {
  const int32_t f = std::clamp(frame, 0, std::max(lastFrame, 0));
  // The window reaches half the read-ahead count past f: with a count of 8, frame 100 asks for 100
  // to 104. With a count of 1 it is f alone, and it never passes lastFrame.
  const int32_t end = std::min(lastFrame, std::max(0, f + videoReadAhead_ / 2));
  // A frame of the window that is stored already is touched, so that the frames behind the window
  // are the ones the next load evicts, not a stored frame still to be written.
  for (int32_t k = f; k <= end; ++k) {
    if (!caches_.video.find(k)) caches_.video.pushLoadTask(k, videoLoader(k, format, straightAlpha));
  }
  auto image = caches_.video.get(f, videoLoader(f, format, straightAlpha));
  // The window holds the format asked for when it was read ahead: a frame asked for in another
  // format is rendered again in that one.
  if (image && image->format != format) image = renderVideo(f, format, straightAlpha);
  return image;
}

// Uses the same kind of window as getVideoFrame, sized by the read-ahead count for sound.
std::shared_ptr<Media::RawAudioBuffer> OutputFile::getAudioBlock(int32_t frame, int32_t formatTag) {
  const int32_t f = std::clamp(frame, 0, std::max(lastFrame, 0));
  const int32_t end = std::min(lastFrame, std::max(0, f + audioReadAhead_ / 2));
  for (int32_t k = f; k <= end; ++k) {
    if (!caches_.audio.find(k)) caches_.audio.pushLoadTask(k, audioLoader(k, formatTag));
  }
  return caches_.audio.get(f, audioLoader(f, formatTag));
}

// Fills buffer with up to count samples from scene sample first on, pieced together from the
// blocks of successive frames. buffer.sampleCount tells how many were delivered, which is fewer
// than asked for at the scene's end.
void OutputFile::readAudioSamples(Media::RawAudioBuffer& buffer, int64_t first, int32_t count, int32_t formatTag) {
  shapeAudio(buffer, formatTag);
  const auto blockAlign = static_cast<uint32_t>(buffer.blockAlign);
  // Only what the scene holds from first on is reserved, so a long request is served to the end.
  const int64_t available = std::max<int64_t>(frameFirstSample(int64_t{lastFrame} + 1) - first, 0);
  // A negative count, or a start beyond the last frame, becomes a request for 0 samples.
  count = static_cast<int32_t>(std::clamp<int64_t>(count, 0, available));
  const uint64_t bytes = static_cast<uint64_t>(count) * blockAlign;
  // The margin of 63 keeps the rounding below from wrapping around 32 bits. The buffer is emptied
  // before the throw, so it does not claim samples it lacks.
  if (bytes > std::numeric_limits<uint32_t>::max() - 63u) {
    buffer.sampleCount = 0;
    buffer.data.setSize(0);
    throw System::makeException(kPlace, "audio request too large.", std::to_string(bytes).append(" bytes").c_str());
  }
  // The allocation is rounded up to a multiple of 64, 19220 bytes to 19264, while the size set
  // below stays exact.
  buffer.data.allocMemory((static_cast<uint32_t>(bytes) + 63) & ~63u);
  buffer.sampleCount = count;
  buffer.data.setSize(static_cast<uint32_t>(bytes));
  auto* out = static_cast<uint8_t*>(buffer.data.data());

  const int64_t divisor = int64_t{scale} * sampleRate;
  // The division rounds down and may name the frame before the right one, never a later one. At
  // 48000 Hz and 30000/1001, sample 3203 gives frame 1 although frame 2 starts there; the loop
  // then finds nothing to take from frame 1 and moves on.
  int64_t f = divisor ? first * rate / divisor : 0;
  int32_t copied = 0;
  while (copied < count) {
    if (f > lastFrame) {
      buffer.sampleCount = copied;
      buffer.data.setSize(static_cast<uint32_t>(copied) * blockAlign);
      return;
    }
    const int64_t fs = frameFirstSample(f);
    // Position of the next wanted sample within this frame's block: above 0 when the request
    // starts in the middle of a frame.
    const int64_t offset = copied + first - fs;
    const auto block = getAudioBlock(static_cast<int32_t>(f), formatTag);
    if (block) {
      if (offset >= 0 && offset < block->sampleCount) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(block->sampleCount - offset, count - copied));
        std::memcpy(out + static_cast<size_t>(copied) * blockAlign,
                    static_cast<const uint8_t*>(block->data.data()) + static_cast<size_t>(offset) * block->blockAlign,
                    static_cast<size_t>(n) * blockAlign);
        copied += n;
      }
    } else {
      // The frame's span stays in step as silence.
      const int64_t span = frameFirstSample(f + 1) - fs;
      // Only the part of the frame from offset on is filled: a span of 1602 with offset 600 leaves
      // 1002 samples. The result is 0 when the request starts just at the frame's end.
      const int64_t n = std::min<int64_t>(span - std::max<int64_t>(offset, 0), count - copied);
      if (n > 0) {
        std::memset(out + static_cast<size_t>(copied) * blockAlign, 0, static_cast<size_t>(n) * blockAlign);
        copied += static_cast<int32_t>(n);
      }
      System::Log::warn(kPlace, "frame %lld: no sound rendered, silence written", static_cast<long long>(f));
      failed.store(true, std::memory_order_relaxed);
    }
    ++f;
  }
}

void OutputFile::setVideoReadAhead(int32_t count) {
  // At least 1, so that the cache can hold the frame being asked for. The capacity is the full
  // count while the window uses half of it, which leaves room for frames already passed.
  videoReadAhead_ = std::max(count, 1);
  caches_.video.setCapacity(static_cast<uint64_t>(videoReadAhead_));
}

void OutputFile::setAudioReadAhead(int32_t count) {
  audioReadAhead_ = std::max(count, 1);
  caches_.audio.setCapacity(static_cast<uint64_t>(audioReadAhead_));
}

void OutputFile::setProgress(int32_t done, int32_t total) {
  // Negative values become 0 before the cast, which would otherwise turn -1 into 4294967295.
  framesTotal.store(static_cast<uint32_t>(std::max(total, 0)), std::memory_order_relaxed);
  framesDone.store(static_cast<uint32_t>(std::max(done, 0)), std::memory_order_relaxed);
}

std::wstring OutputFile::getProgressText(uint64_t nowTick) const {
  const uint32_t total = framesTotal.load(std::memory_order_relaxed);
  // The counters are written one after the other: done is kept within total.
  const uint32_t done = std::min(framesDone.load(std::memory_order_relaxed), total);
  const float ratio = total ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
  // nowTick and startTick must be milliseconds of the same clock. A nowTick before startTick comes
  // out negative here and selects the short text.
  const int64_t elapsed = static_cast<int64_t>(nowTick - startTick);
  wchar_t text[512];
  // No estimate is given before 15 seconds and 15 frames have passed; the second condition also
  // keeps done from being 0 in the division.
  if (elapsed >= 15000 && done >= 15) {
    // With 300 of 1200 frames done in 20000 ms, 900 * 20000 / 300000 leaves 60 seconds, at a speed
    // of 15 fps.
    const int64_t remaining = (int64_t{total} - done) * elapsed / (int64_t{done} * 1000);
    wchar_t time[16];
    System::formatTimeSeconds(time, static_cast<double>(remaining));
    const double speed = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsed);
    std::swprintf(text, 512, L"%3.2f%% (%d/%d) | RemainingTime %ls (%1.2ffps)", ratio * 100.0f, done, total, time,
                  speed);
  } else {
    std::swprintf(text, 512, L"%3.2f%% (%d/%d)", ratio * 100.0f, done, total);
  }
  return text;
}

void OutputFile::showProgress() {
  const OutputService* service = OutputService::instance();
  if (!service || !service->hooks.setProgress) return;
  const uint32_t total = framesTotal.load(std::memory_order_relaxed);
  const uint32_t done = std::min(framesDone.load(std::memory_order_relaxed), total);
  const std::wstring text = getProgressText(monotonicTickCount());
  // The hook receives the address of a local string, valid only during the call.
  service->hooks.setProgress(L"ファイル出力中", &text,
                             total ? static_cast<float>(done) / static_cast<float>(total) : 0);
}

// Packs the output's numbers and callbacks for a writer. The numbers are copies taken now, while
// the callbacks point back to this object, which must therefore outlive the source.
OutputFrameSource OutputFile::makeFrameSource(FrameSourceOptions options) {
  OutputFrameSource source;
  source.width = width;
  source.height = static_cast<int32_t>(height);
  source.rate = static_cast<uint32_t>(rate);
  source.scale = static_cast<uint32_t>(scale);
  source.start = start;
  source.frameCount = frameCount;
  source.sampleRate = static_cast<uint32_t>(sampleRate);
  source.audio = sampleCount > 0;
  // The picture written last stands in for a frame the render did not deliver.
  auto previous = std::make_shared<std::shared_ptr<Media::ImageBuffer>>();
  // The last picture sits behind a shared pointer, so copies of this callback see the same one,
  // and the lambda can replace it without being mutable.
  source.getVideoFrame = [this, options, previous](int32_t frame, int32_t format) {
    if (auto image = getVideoFrame(frame, format, options.straightAlpha)) return *previous = image;
    failed.store(true, std::memory_order_relaxed);
    if (!options.standIns) {
      System::Log::warn(kPlace, "frame %d: no picture rendered", frame);
      // The type is spelled out because the returns of a lambda must all deduce the same one; a
      // plain nullptr would not compile.
      return std::shared_ptr<Media::ImageBuffer>();
    }
    System::Log::warn(kPlace, "frame %d: no picture rendered, the previous one written", frame);
    // A remembered picture in another format cannot stand in, so a black one is made and kept for
    // further gaps.
    if (!*previous || (*previous)->format != format) {
      auto black = Media::ImageBuffer::create(format, width, static_cast<int32_t>(height), 0);
      std::memset(black->data(), 0, static_cast<size_t>(black->pitch) * height);
      if (format == 107) {
        // YUY2 black: luma 16, chroma 128.
        for (uint32_t y = 0; y < height; ++y) {
          // Rows are reached through pitch, which may exceed the two bytes per pixel written here.
          uint8_t* row = black->data() + static_cast<size_t>(y) * black->pitch;
          for (uint32_t x = 0; x < width; ++x) {
            row[x * 2] = 16;
            row[x * 2 + 1] = 128;
          }
        }
      }
      *previous = black;
    }
    return *previous;
  };
  // Copies the block into the caller's vector, which then does not depend on the cache. On false
  // the vector is left untouched.
  source.getAudioBlock = [this, options](int32_t frame, uint32_t formatTag, std::vector<uint8_t>& bytes) {
    const auto tag = static_cast<int32_t>(formatTag);
    if (const auto block = getAudioBlock(frame, tag)) {
      const auto* data = static_cast<const uint8_t*>(block->data.data());
      bytes.assign(data, data + block->data.size());
      return true;
    }
    failed.store(true, std::memory_order_relaxed);
    if (!options.standIns) {
      System::Log::warn(kPlace, "frame %d: no sound rendered", frame);
      return false;
    }
    System::Log::warn(kPlace, "frame %d: no sound rendered, silence written", frame);
    const int64_t span = frameFirstSample(frame + 1) - frameFirstSample(frame);
    // Two channels take 4 bytes per sample for tag 1 and 8 otherwise, so 1602 samples become 6408
    // or 12816 zero bytes. The frame keeps its exact length, and later sound stays in step with
    // the picture.
    bytes.assign(static_cast<size_t>(std::max<int64_t>(span, 0)) * (tag == 1 ? 4 : 8), 0);
    return true;
  };
  // Reads abortFlag afresh on each call, so an abort set during the output is noticed when the
  // writer next asks.
  source.isAborted = [this] { return abortFlag.load(std::memory_order_relaxed); };
  source.setProgress = [this](int32_t done, int32_t total) { setProgress(done, total); };
  return source;
}

}  // namespace Plugin
