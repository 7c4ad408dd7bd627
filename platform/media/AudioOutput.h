#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Sound output through SDL2 audio: the audio subsystem (the engine), the output device (the
// mastering voice) and one source voice that plays queued float stereo buffers in order.
//
// Threads: every call comes from one thread (the UI thread). The device's audio thread reads the
// voice's queue; both sides take the device's lock, and the audio thread reads queued buffers only
// while it holds it. So once a call that drops buffers from the voice (flush, or a buffer leaving
// buffersQueued()) has returned, the audio thread no longer reads them.
namespace Platform::Media {

// The frames of a voice heard at a moment, at the voice's rate: `before`, what the device finished
// before the block it plays now; `block`, that block's frames; `elapsed`, the seconds since the
// device took it (it counts only as far as that time allows); `latency`, the frames the device
// holds before they are heard. Never below 0.
double heardFrames(double before, double block, double elapsed, double latency, uint32_t rate);

// Results are 0 or an errno value.
class AudioEngine {
 public:
  // Starts the audio subsystem. When no driver can start and none was asked for by name, SDL's dummy
  // driver is used and fallbackReason tells why. Returns null with error set when even that fails.
  static std::unique_ptr<AudioEngine> create(std::string& error, std::string& fallbackReason);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // The name of the running driver ("pulseaudio", "dummy", "disk", ...).
  std::string driverName() const;
  // Switches to the dummy driver; false when it cannot start.
  bool useDummyDriver();

 private:
  AudioEngine() = default;
};

class AudioVoice;

// The default output device, opened for 32-bit float stereo at its own rate.
class AudioDevice {
 public:
  // Opens the default device; when that fails on a real driver, the engine switches to the dummy
  // driver and fallbackReason tells why. Null with error set when no device opens.
  static std::unique_ptr<AudioDevice> open(AudioEngine& engine, std::string& error, std::string& fallbackReason);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  uint32_t sampleRate() const;

 private:
  friend class AudioVoice;
  struct State;
  explicit AudioDevice(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Plays interleaved 32-bit float stereo buffers in submission order. A buffer is read in place
// until it leaves buffersQueued(); its memory must stay valid until then.
class AudioVoice {
 public:
  static constexpr uint32_t kMaxQueuedBuffers = 64;

  // A voice at sampleRate feeding device; null with error set when the converter cannot be made.
  static std::unique_ptr<AudioVoice> create(AudioDevice& device, uint32_t sampleRate, int& error);
  // Detaches from the device; the audio thread reads no queued buffer afterwards.
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  [[nodiscard]] int start();
  [[nodiscard]] int stop();
  // Queues bytes at data: EINVAL unless a non-empty whole number of frames (8 bytes each), ENOBUFS
  // when kMaxQueuedBuffers are queued, ENODEV when the device is gone.
  [[nodiscard]] int submit(const void* data, uint32_t bytes);
  // Drops every queued buffer and the sound already converted.
  [[nodiscard]] int flush();
  // Gain applied to the voice's output, 0 .. 1.
  [[nodiscard]] int setVolume(float volume);
  [[nodiscard]] int setSampleRate(uint32_t sampleRate);
  // Buffers submitted and not yet completely read.
  uint32_t buffersQueued() const;
  // Sample frames (at the voice's rate) heard since the voice was made or last flushed (see
  // heardFrames): what the device has taken out of the converter, of its current block only as much
  // as the time since the block began allows, less the device's latency; any thread.
  uint64_t samplesPlayed() const;

 private:
  explicit AudioVoice(AudioDevice& device) : device_(device) {}
  AudioDevice& device_;
};

}  // namespace Platform::Media
