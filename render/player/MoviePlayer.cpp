#include "render/player/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cwchar>

#include <cpuid.h>
#include <immintrin.h>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "graphics/AudioBuffer.h"
#include "graphics/CpuAccessBuffer.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/XAudio2Service.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"

namespace Render {

namespace {

constexpr double kStartDelay = 0.333;     // a normal start plays at most this late
constexpr double kFillFirstDelay = 1800;  // a fill-first start waits for startClock
constexpr uint32_t kTickMilliseconds = 12;
constexpr double kLookAhead = 0.016;  // a frame due this soon is waited for by spinning
constexpr double kEndMargin = 0.05;
constexpr int32_t kRequestsPerTick = 4;
constexpr uint32_t kMaxVoiceBuffers = 63;
constexpr uint32_t kMaxVoiceBytes = 3839999;

int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The integer part of x + 1e-9: a product that should be whole is not cut one short.
int32_t wholePart(double x) {
  const double f = std::floor(x + 1e-9);
  if (!(f > -2147483648.0)) return INT32_MIN;
  if (f >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(f);
}

// A half float to a float.
float halfToFloat(uint16_t h) {
  const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
  const uint32_t exponent = (h >> 10) & 0x1Fu;
  const uint32_t mantissa = h & 0x3FFu;
  uint32_t bits = 0;
  if (exponent == 0x1Fu) {
    bits = sign | 0x7F800000u | (mantissa << 13);
  } else if (exponent != 0) {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else if (mantissa != 0) {
    // Subnormal: the mantissa times 2^-24.
    const float value = static_cast<float>(mantissa) * (1.0f / 16777216.0f);
    return sign ? -value : value;
  } else {
    bits = sign;
  }
  float value = 0;
  std::memcpy(&value, &bits, 4);
  return value;
}

// A colour value to an 8-bit one as the device writes a unorm target: clamped to 0..1 (NaN to 0),
// times 255, rounded to the nearest.
uint8_t unorm8(float value) {
  const float clamped = value > 0 ? (value < 1 ? value : 1.0f) : 0.0f;
  return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

void halfRowToBytesPlain(const uint16_t* in, uint8_t* out, size_t values) {
  for (size_t i = 0; i < values; ++i) out[i] = unorm8(halfToFloat(in[i]));
}

__attribute__((target("avx2,f16c"))) void halfRowToBytesAvx2(const uint16_t* in, uint8_t* out, size_t values) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 scale = _mm256_set1_ps(255.0f);
  const __m256 half = _mm256_set1_ps(0.5f);
  size_t i = 0;
  for (; i + 8 <= values; i += 8) {
    const __m256 v = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    // max(v, 0) takes 0 for NaN, as the plain loop does.
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(v, zero), one);
    const __m256i whole = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(clamped, scale), half));
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
  }
  halfRowToBytesPlain(in + i, out + i, values - i);
}

// Whether the processor converts half floats (F16C): asked of the processor itself, as not every
// compiler's __builtin_cpu_supports knows that feature.
bool hasF16c() {
  unsigned int a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_F16C) != 0;
}

// The RGBA16F rows of a frame, pitch bytes apart, to the RGBA8 picture the player shows, row by row.
void halfFrameToBytes(const uint8_t* rows, size_t pitch, uint32_t width, uint32_t height, Media::ImageBuffer& image) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && hasF16c();
  image.format = static_cast<int32_t>(Platform::Gpu::Format::R8G8B8A8_UNORM);
  image.resize(width, static_cast<int32_t>(height), 0);
  const size_t values = static_cast<size_t>(width) * 4;
  for (uint32_t y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uint16_t*>(rows + y * pitch);
    uint8_t* out = image.data() + static_cast<size_t>(y) * image.pitch;
    if (avx2) {
      halfRowToBytesAvx2(in, out, values);
    } else {
      halfRowToBytesPlain(in, out, values);
    }
  }
}

std::wstring percentText(double percent) {
  wchar_t text[32];
  std::swprintf(text, 32, L"(%3.1f%%)", percent);
  return text;
}

}  // namespace

MoviePlayer::MoviePlayer(RenderVideoWorker& video, RenderAudioWorker& audio)
    : editService_(Edit::EditService::instance()),
      audioOutput_(Media::XAudio2Service::instance()),
      video_(video),
      audio_(audio),
      binding_(config_, *userSettingFile_) {
  if (eventService) {
    eventService->objectListeners.add(this, [this](const std::shared_ptr<Edit::Object>&) { stop(false); });
    eventService->sceneListeners.add(this, [this](int32_t) { stop(false); });
  }
}

MoviePlayer::~MoviePlayer() {
  try {
    stop(false);
  } catch (const System::Error& e) {
    System::Log::error("Render::MoviePlayer::~MoviePlayer", "%s", e.what());
  }
}

std::shared_ptr<Edit::Scene> MoviePlayer::editedScene() const {
  return editService_ ? editService_->currentScene : nullptr;
}

int64_t MoviePlayer::now() const { return timeSource ? timeSource() : steadyNow(); }

double MoviePlayer::clock() const { return clock_.at(now()); }

void MoviePlayer::setClock(double seconds) { clock_.set(seconds, now()); }

void MoviePlayer::followSound() {
  // A voice that has taken all it was given stands still at the end of its sound: from there (the
  // scene's end, or an underrun until the sound starts again) the steady clock carries the picture.
  if (!audioStarted_ || !audioOutput_ || !audioOutput_->hasSourceVoice() || audioOutput_->voiceBuffersQueued() == 0)
    return;
  clock_.follow(audioPosition(), now());
}

double MoviePlayer::audioPosition() const {
  if (!audioOutput_ || audioOutput_->sampleRate == 0) return startTime_;
  return startTime_ + static_cast<double>(audioOutput_->samplesPlayed()) / audioOutput_->sampleRate;
}

int32_t MoviePlayer::frameAt(double seconds) const { return wholePart(rate_ * seconds / scale_); }
double MoviePlayer::timeOf(int32_t frame) const { return static_cast<double>(scale_) * frame / rate_; }

void readShownPicture(Media::RenderBuffer& frame, Media::ImageBuffer& image) {
  // A half-float frame is converted here, straight from the mapped copy: on lavapipe a conversion
  // draw costs several times more.
  if (frame.format == Platform::Gpu::Format::R16G16B16A16_FLOAT) {
    Media::CpuAccessBuffer staging(frame.width, frame.height, frame.format);
    staging.copyFrom(frame.texture.get());
    const Platform::Gpu::MappedSubresource mapped = staging.map();
    const Media::CpuAccessBuffer::unmap scope(staging);
    halfFrameToBytes(static_cast<const uint8_t*>(mapped.data), mapped.rowPitch, frame.width, frame.height, image);
  } else {
    std::mutex mutex;
    Media::readBackRenderBuffer(frame, mutex, image);
  }
}

// ---- play and stop ----

void MoviePlayer::play(RenderTaskType type, bool fillFirst) {
  const std::shared_ptr<Edit::Scene> edited = editedScene();
  if (!edited || edited->playing) return;
  std::shared_ptr<Edit::Scene> scene;
  int32_t start = 0;
  if (type == RenderTaskType::ScenePlayback) {
    editService_->findSceneOrThrow(editService_->project.previewSceneId);
    scene = editService_->findScene(editService_->project.previewSceneId);
    start = scene->previewFrame;
  } else {
    type = RenderTaskType::EditPlayback;
    scene = edited;
    start = scene->cursorFrame;
  }
  if (scene->videoRate <= 0 || scene->videoScale <= 0) return;
  playType_ = type;
  scene_ = scene;
  rate_ = scene->videoRate;
  scale_ = scene->videoScale;
  startFrame_ = nextVideoFrame_ = nextAudioFrame_ = start;
  lastFrame_ = scene->lastFrame;
  startTime_ = timeOf(start);
  endTime_ = timeOf(lastFrame_);

  const double b = std::max(settings.BufferTime, 0) / 1000.0;
  const auto frames = [this](double seconds) {
    const int32_t n = wholePart(rate_ * seconds / scale_);
    return n < 3 ? 2 : n;
  };
  videoBufferFrames_ = frames(b);
  audioBufferFrames_ = frames(std::max(b, 1.0));
  fillFirst_ = fillFirst;
  audioStarted_ = false;
  clockStarted_ = false;
  statistics_ = {};
  arrivalDrops_.store(0, std::memory_order_relaxed);
  lastArrived_.store(start - 1, std::memory_order_relaxed);
  resetLevelMeter();

  if (audioOutput_) {
    audioOutput_->createPlayer(static_cast<uint32_t>(std::max(scene->audioRate, 1)));
    audioOutput_->setVolume(settings.Volume);
  }
  setClock(startTime_ - (fillFirst ? kFillFirstDelay : kStartDelay));
  video_.setPlaybackThreshold(0);

  timer_.setInterval(kTickMilliseconds);
  if (hooks.registerWaitHandle) {
    hooks.registerWaitHandle(timer_.handle(), [this] {
      timer_.acknowledge();
      onTimer();
    });
  }
  edited->playFrame = start;
  edited->playKind = static_cast<int32_t>(type);
  playing_.store(true, std::memory_order_release);
  edited->playing = true;
  if (Cache::CacheService* cache = Cache::CacheService::instance()) cache->waveform.setPlaying(true);
  if (eventService) eventService->playbackListeners.fire(type, true);
  if (hooks.setBusyCursor) hooks.setBusyCursor(true);
}

void MoviePlayer::stop(bool toCursor) {
  if (!playing_.load(std::memory_order_acquire)) return;
  // Completions arriving from now on see the flag and do nothing.
  playing_.store(false, std::memory_order_release);
  const std::shared_ptr<Edit::Scene> edited = editedScene();
  if (edited) edited->playing = false;
  if (hooks.unregisterWaitHandle) hooks.unregisterWaitHandle(timer_.handle());
  timer_.clear();
  if (audioOutput_) audioOutput_->stop();

  const int32_t key = static_cast<int32_t>(playType_);
  video_.renderThread().removeTasks(key);
  video_.renderThread().waitTasks();
  audio_.renderThread().removeTasks(key);
  audio_.renderThread().waitTasks();
  {
    std::lock_guard lock(videoMutex_);
    videoQueue_.clear();
    spareImages_.clear();
  }
  {
    std::lock_guard lock(audioMutex_);
    audioQueue_.clear();
  }
  clearLevels();
  if (audioOutput_) audioOutput_->clearBuffer();
  if (Cache::CacheService* cache = Cache::CacheService::instance()) cache->waveform.setPlaying(false);
  statistics_.droppedFrames += arrivalDrops_.exchange(0, std::memory_order_relaxed);

  if (eventService) eventService->playbackListeners.fire(playType_, false);
  const int32_t playFrame = edited ? edited->playFrame : startFrame_;
  if (playType_ == RenderTaskType::EditPlayback) {
    if (editService_ && scene_) editService_->setCursorFrame(toCursor ? scene_->cursorFrame : playFrame);
  } else if (hooks.requestPreviewFrame && scene_) {
    hooks.requestPreviewFrame(toCursor ? scene_->previewFrame : playFrame);
  }
  scene_.reset();
  if (hooks.setBusyCursor) hooks.setBusyCursor(false);
  if (hooks.setProgress) hooks.setProgress(L"", nullptr, 0);
  if (editService_) editService_->backupHistory.autoBackupProject();
}

// ---- the tick ----

void MoviePlayer::onTimer() {
  if (playing_.load(std::memory_order_acquire)) followSound();
  requestFrames();
  submitAudio();
  if (!playing_.load(std::memory_order_acquire)) return;
  if (!clockStarted_ && clock() >= startTime_) clockStarted_ = true;
  if (clock() > endTime_ + kEndMargin) {
    // The frames the worker skipped after the last one it handed over never came.
    const int32_t missing = lastFrame_ - lastArrived_.load(std::memory_order_relaxed);
    if (missing > 0) arrivalDrops_.fetch_add(missing, std::memory_order_relaxed);
    if (const std::shared_ptr<Edit::Scene> edited = editedScene()) edited->playFrame = lastFrame_;
    stop(true);
    return;
  }
  if (!fillFirst_) return;
  if (audioStarted_) {
    fillFirst_ = false;
    if (hooks.setProgress) hooks.setProgress(L"", nullptr, 0);
    return;
  }
  float ratio = 0;
  {
    std::lock_guard lock(videoMutex_);
    ratio = static_cast<float>(videoQueue_.size()) / static_cast<float>(videoBufferFrames_);
  }
  if (hooks.setProgress) {
    const std::wstring detail = percentText(ratio * 100.0);
    hooks.setProgress(L"バッファリング中", &detail, ratio);
  }
}

void MoviePlayer::startClock() {
  // Only the start waits for the read-ahead: after an audio underrun startTime lies ahead of a
  // running clock, which must not jump there.
  if (clockStarted_ || clock() >= startTime_) return;
  if (video_.renderThread().pendingCount() != 0 || audio_.renderThread().pendingCount() != 0) return;
  setClock(startTime_);
  clockStarted_ = true;
}

void MoviePlayer::requestFrames() {
  if (!playing_.load(std::memory_order_acquire)) return;
  {
    std::lock_guard lock(videoMutex_);
    if (nextVideoFrame_ > lastFrame_) {
      startClock();
    } else {
      if (static_cast<int32_t>(videoQueue_.size()) >= videoBufferFrames_) startClock();
      const int32_t n = videoBufferFrames_ - static_cast<int32_t>(videoQueue_.size()) -
                        static_cast<int32_t>(video_.renderThread().pendingCount());
      const int32_t sceneId = scene_->id;
      for (int32_t i = 0; i < std::min(n, kRequestsPerTick) && nextVideoFrame_ <= lastFrame_; ++i) {
        video_.requestRenderingFrame(playType_, sceneId, nextVideoFrame_,
                                     [this](int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                       onFrameRendered(frame, buffer);
                                     });
        ++nextVideoFrame_;
      }
    }
  }
  for (int32_t pass = 0; pass < kRequestsPerTick && playing_.load(std::memory_order_acquire); ++pass) {
    // Each frame is decided on the sound heard now: on a busy machine the tick's own follow can lie
    // far enough back for the steady clock to have run ahead of a slow device.
    followSound();
    std::unique_lock lock(videoMutex_);
    if (videoQueue_.empty()) return;
    const int32_t f = videoQueue_.front().frame;
    const double tf = timeOf(f);
    double t = clock();
    if (tf > t + kLookAhead) return;
    if (tf > t) {
      while ((t = clock()) < tf) _mm_pause();
    } else if (t > timeOf(f + 1) && videoQueue_.size() > 1) {
      // Its display time is over and a later frame is waiting. The play frame stays on the frame
      // shown last: a pause now puts the cursor where the picture is, not on a frame never seen.
      spareImages_.push_back(std::move(videoQueue_.front().image));
      videoQueue_.pop_front();
      ++statistics_.droppedFrames;
      continue;
    }
    showFront(lock);
  }
}

void MoviePlayer::showFront(std::unique_lock<std::mutex>& lock) {
  const int32_t f = videoQueue_.front().frame;
  if (const std::shared_ptr<Edit::Scene> edited = editedScene()) edited->playFrame = f;
  ++statistics_.shownFrames;
  // The listeners take the picture from the front while the mutex is held.
  if (eventService) eventService->videoRenderedListeners.fire(playType_, f);
  if (!videoQueue_.empty()) {
    spareImages_.push_back(std::move(videoQueue_.front().image));
    videoQueue_.pop_front();
  }
  lock.unlock();
}

const Media::ImageBuffer* MoviePlayer::frontVideoImage() const {
  return videoQueue_.empty() ? nullptr : videoQueue_.front().image.get();
}

void MoviePlayer::onFrameRendered(int32_t frame, Media::RenderBuffer& buffer) {
  if (!playing_.load(std::memory_order_acquire)) return;
  const int32_t due = frameAt(clock());
  video_.setPlaybackThreshold(due);
  // Frames come in order: the ones between the last and this one were skipped behind the play
  // position and are never shown.
  const int32_t skipped = frame - lastArrived_.exchange(frame, std::memory_order_relaxed) - 1;
  if (skipped > 0) arrivalDrops_.fetch_add(skipped, std::memory_order_relaxed);
  std::shared_ptr<Media::ImageBuffer> image;
  {
    std::lock_guard lock(videoMutex_);
    // More than one frame late while an earlier one waits: not worth reading back.
    if (frame + 1 < due && !videoQueue_.empty()) {
      arrivalDrops_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    if (!spareImages_.empty()) {
      image = std::move(spareImages_.back());
      spareImages_.pop_back();
    }
  }
  if (!image) image = std::make_shared<Media::ImageBuffer>();
  // The read-back waits for the GPU: outside the queue's mutex, so that the UI thread is not held.
  readShownPicture(buffer, *image);
  std::lock_guard lock(videoMutex_);
  if (!playing_.load(std::memory_order_acquire)) return;
  videoQueue_.push_back({frame, std::move(image)});
}

// ---- sound ----

void MoviePlayer::requestAudio() {
  if (!playing_.load(std::memory_order_acquire) || !audioOutput_) return;
  bool soundEnded = false;
  {
    // Everything requested and handed to the voice: the sound has ended, not run short.
    std::lock_guard lock(audioMutex_);
    soundEnded = nextAudioFrame_ > lastFrame_ && audioQueue_.empty() && audio_.renderThread().pendingCount() == 0;
  }
  if (audioStarted_ && !soundEnded && (!audioOutput_->hasSourceVoice() || audioOutput_->voiceBuffersQueued() == 0)) {
    // Underrun: the voice starts again one second ahead of the clock; the picture goes on.
    audioOutput_->stop();
    audioOutput_->clearBuffer();
    const int32_t key = static_cast<int32_t>(playType_);
    audio_.renderThread().removeTasks(key);
    audio_.renderThread().waitTasks();
    std::lock_guard lock(audioMutex_);
    audioQueue_.clear();
    startTime_ = clock() + 1.0;
    nextAudioFrame_ = frameAt(startTime_);
    clearLevels();
    audioStarted_ = false;
    ++statistics_.underruns;
    System::Log::verbose("Render::MoviePlayer::requestAudio", "audio underrun; sound resumes at frame %d",
                         nextAudioFrame_);
  }
  std::lock_guard lock(audioMutex_);
  if (nextAudioFrame_ > lastFrame_) return;
  const int32_t n = audioBufferFrames_ - static_cast<int32_t>(audioQueue_.size()) -
                    static_cast<int32_t>(audio_.renderThread().pendingCount());
  const int32_t sceneId = scene_->id;
  for (int32_t i = 0; i < std::min(n, kRequestsPerTick) && nextAudioFrame_ <= lastFrame_; ++i) {
    audio_.requestRenderingAudio(playType_, sceneId, nextAudioFrame_,
                                 [this](int32_t frame, Media::AudioBuffer& buffer) { onAudioRendered(frame, buffer); });
    ++nextAudioFrame_;
  }
}

void MoviePlayer::onAudioRendered(int32_t frame, Media::AudioBuffer& buffer) {
  if (!playing_.load(std::memory_order_acquire)) return;
  updateLevel(frame, buffer);
  auto samples = std::make_unique<System::AlignedBuffer>();
  const uint32_t count = buffer.channels > 0 ? buffer.samples : 0;
  if (count != 0) {
    samples->allocMemory(count * 8);
    samples->setSize(count * 8);
    auto* out = static_cast<float*>(samples->data());
    const float* left = buffer.getChannel(0);
    const float* right = buffer.channels > 1 ? buffer.getChannel(1) : left;
    for (uint32_t i = 0; i < count; ++i) {
      out[2 * i] = left[i];
      out[2 * i + 1] = right[i];
    }
  }
  std::lock_guard lock(audioMutex_);
  if (!playing_.load(std::memory_order_acquire)) return;
  audioQueue_.push_back({frame, std::move(samples)});
}

void MoviePlayer::submitAudio() {
  if (!playing_.load(std::memory_order_acquire) || !audioOutput_) return;
  requestAudio();
  if (!audioStarted_ && clock() >= startTime_) {
    audioOutput_->play();
    audioStarted_ = true;
  }
  std::lock_guard lock(audioMutex_);
  while (!audioQueue_.empty() && audioOutput_->hasSourceVoice()) {
    audioOutput_->releasePlayedBuffers();
    if (audioOutput_->voiceBuffersQueued() > kMaxVoiceBuffers || audioOutput_->queuedBytes > kMaxVoiceBytes) break;
    std::unique_ptr<System::AlignedBuffer> samples = std::move(audioQueue_.front().samples);
    audioQueue_.pop_front();
    // An empty frame (a scene without sound there) is nothing the voice could play.
    if (samples && samples->size() != 0) audioOutput_->submitBuffer(std::move(samples));
  }
}

// ---- level meter ----

void MoviePlayer::resetLevelMeter() {
  std::lock_guard lock(levelMutex_);
  meter_.reset(rate_, scale_);
}

void MoviePlayer::clearLevels() {
  std::lock_guard lock(levelMutex_);
  levelQueue_.clear();
  current_ = LevelRecord{};
  meter_.clear();
}

void MoviePlayer::updateLevel(int32_t frame, const Media::AudioBuffer& buffer) {
  if (playType_ == RenderTaskType::EditPlayback && settings.VisibleLevelMeter == 0) return;
  if (playType_ == RenderTaskType::ScenePlayback && settings.VisibleLevelMeterScene == 0) return;
  std::lock_guard lock(levelMutex_);
  levelQueue_.push_back(meter_.update(frame, buffer));
}

LevelRecord MoviePlayer::getPlayingFrame() {
  const std::shared_ptr<Edit::Scene> edited = editedScene();
  const int32_t playFrame = edited ? edited->playFrame : INT32_MIN;
  std::lock_guard lock(levelMutex_);
  while (!levelQueue_.empty() && levelQueue_.front().frame <= playFrame) {
    current_ = levelQueue_.front();
    levelQueue_.pop_front();
  }
  return current_;
}

}  // namespace Render
