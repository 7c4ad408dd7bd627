#include "platform/media/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

namespace Platform::Media {

namespace {

constexpr int kFrameBytes = 8;  // two 32-bit floats

bool initialised = false;

bool startSubsystem() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  initialised = true;
  return true;
}

void stopSubsystem() {
  if (!initialised) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initialised = false;
}

bool driverIs(const char* driver) {
  const char* name = SDL_GetCurrentAudioDriver();
  return name && std::strcmp(name, driver) == 0;
}

bool isDummy() { return driverIs("dummy"); }

// The dummy and the disk driver wait out each block after taking it, as long as it plays: what
// they took is heard from then on. Any other driver hands the block to a device that first plays
// the one before it.
bool blockIsHeardAtOnce() { return isDummy() || driverIs("disk"); }

}  // namespace

double heardFrames(double before, double block, double elapsed, double latency, uint32_t rate) {
  return std::max(0.0, before + std::min(block, std::max(0.0, elapsed) * rate) - latency);
}

// ---- engine ----

std::unique_ptr<AudioEngine> AudioEngine::create(std::string& error, std::string& fallbackReason) {
  std::unique_ptr<AudioEngine> engine(new AudioEngine());
  if (startSubsystem()) return engine;
  fallbackReason = SDL_GetError();
  if (engine->useDummyDriver()) return engine;
  error = SDL_GetError();
  return nullptr;
}

AudioEngine::~AudioEngine() { stopSubsystem(); }

std::string AudioEngine::driverName() const {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

bool AudioEngine::useDummyDriver() {
  stopSubsystem();
  // An override beats the SDL_AUDIODRIVER variable that may have named the failing driver. It is
  // dropped once the driver has started, so that a later engine tries the real driver again.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const bool started = startSubsystem();
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return started;
}

// ---- device and its one voice ----

struct AudioDevice::State {
  struct Entry {
    const uint8_t* data;
    uint32_t bytes;
    uint32_t offset;
  };

  SDL_AudioDeviceID id = 0;
  uint32_t rate = 0;
  // Guards everything below; the audio thread holds it while it reads queued buffers.
  std::mutex mutex;
  bool voiceAttached = false;
  bool running = false;
  float volume = 1.0f;
  SDL_AudioStream* converter = nullptr;
  std::deque<Entry> entries;
  uint32_t voiceRate = 0;
  // What the device has played since the voice was made or last flushed, in frames at the voice's
  // rate: the blocks it has finished, then the sound of the block it plays now, which began at
  // blockStart. A block counts as finished when the device asks for the next one.
  double framesBeforeBlock = 0;
  double blockFrames = 0;
  std::chrono::steady_clock::time_point blockStart;
  uint32_t latencyFrames = 0;  // at the device's rate

  static void callback(void* self, Uint8* out, int length) { static_cast<State*>(self)->fill(out, length); }

  double framesPlayed(std::chrono::steady_clock::time_point now) const {
    return heardFrames(framesBeforeBlock, blockFrames, std::chrono::duration<double>(now - blockStart).count(),
                       static_cast<double>(latencyFrames) * voiceRate / rate, voiceRate);
  }
  void resetPlayed() {
    framesBeforeBlock = 0;
    blockFrames = 0;
  }

  void fill(Uint8* out, int length) {
    std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    framesBeforeBlock += blockFrames;
    blockFrames = 0;
    blockStart = now;
    int got = 0;
    if (voiceAttached && running) {
      // The converter is fed about one device buffer at a time, so that a buffer leaves the queue
      // soon after the device has taken its last bytes.
      const auto feed = static_cast<uint32_t>((length + kFrameBytes - 1) / kFrameBytes * kFrameBytes);
      while (SDL_AudioStreamAvailable(converter) < length && !entries.empty()) {
        Entry& e = entries.front();
        const uint32_t chunk = std::min(e.bytes - e.offset, feed);
        if (SDL_AudioStreamPut(converter, e.data + e.offset, static_cast<int>(chunk)) != 0) break;
        e.offset += chunk;
        if (e.offset == e.bytes) entries.pop_front();
      }
      got = std::max(0, SDL_AudioStreamGet(converter, out, length));
      // Heard over this block, from now on; what still waits in the converter is not.
      blockFrames = static_cast<double>(got / kFrameBytes) * voiceRate / rate;
      if (volume != 1.0f) {
        auto* samples = reinterpret_cast<float*>(out);
        const int count = got / static_cast<int>(sizeof(float));
        for (int i = 0; i < count; ++i) samples[i] *= volume;
      }
    }
    std::memset(out + got, 0, static_cast<size_t>(length - got));
  }

  bool gone() const { return SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED; }
};

AudioDevice::AudioDevice(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<AudioDevice> AudioDevice::open(AudioEngine& engine, std::string& error, std::string& fallbackReason) {
  auto state = std::make_unique<State>();
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &State::callback;
  want.userdata = state.get();
  SDL_AudioSpec have{};
  // The device keeps float stereo (SDL converts if the hardware differs) at its own rate.
  state->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (state->id == 0 && !isDummy()) {
    fallbackReason = SDL_GetError();
    if (engine.useDummyDriver())
      state->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  }
  if (state->id == 0) {
    error = SDL_GetError();
    return nullptr;
  }
  state->rate = static_cast<uint32_t>(have.freq);
  state->latencyFrames = blockIsHeardAtOnce() ? 0 : have.samples;
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(state)));
}

AudioDevice::~AudioDevice() {
  // Closing waits for the audio thread to finish.
  SDL_CloseAudioDevice(state_->id);
  if (state_->converter) SDL_FreeAudioStream(state_->converter);
}

uint32_t AudioDevice::sampleRate() const { return state_->rate; }

std::unique_ptr<AudioVoice> AudioVoice::create(AudioDevice& device, uint32_t sampleRate, int& error) {
  auto& s = *device.state_;
  std::lock_guard lock(s.mutex);
  if (s.voiceAttached) {
    error = EBUSY;
    return nullptr;
  }
  if (sampleRate == 0) {
    error = EINVAL;
    return nullptr;
  }
  SDL_AudioStream* converter =
      SDL_NewAudioStream(AUDIO_F32SYS, 2, static_cast<int>(sampleRate), AUDIO_F32SYS, 2, static_cast<int>(s.rate));
  if (!converter) {
    error = ENOMEM;
    return nullptr;
  }
  if (s.converter) SDL_FreeAudioStream(s.converter);
  s.converter = converter;
  s.voiceAttached = true;
  s.running = false;
  s.volume = 1.0f;
  s.entries.clear();
  s.voiceRate = sampleRate;
  s.resetPlayed();
  return std::unique_ptr<AudioVoice>(new AudioVoice(device));
}

AudioVoice::~AudioVoice() {
  auto& s = *device_.state_;
  SDL_PauseAudioDevice(s.id, 1);
  std::lock_guard lock(s.mutex);
  s.voiceAttached = false;
  s.running = false;
  s.entries.clear();
  SDL_AudioStreamClear(s.converter);
}

int AudioVoice::start() {
  auto& s = *device_.state_;
  if (s.gone()) return ENODEV;
  {
    std::lock_guard lock(s.mutex);
    s.running = true;
  }
  // Not under the voice lock: SDL takes its own device lock, which the audio thread holds while it
  // waits for ours.
  SDL_PauseAudioDevice(s.id, 0);
  return 0;
}

int AudioVoice::stop() {
  auto& s = *device_.state_;
  {
    std::lock_guard lock(s.mutex);
    s.running = false;
  }
  SDL_PauseAudioDevice(s.id, 1);
  return 0;
}

int AudioVoice::submit(const void* data, uint32_t bytes) {
  auto& s = *device_.state_;
  if (!data || bytes == 0 || bytes % kFrameBytes != 0) return EINVAL;
  if (s.gone()) return ENODEV;
  std::lock_guard lock(s.mutex);
  if (s.entries.size() >= kMaxQueuedBuffers) return ENOBUFS;
  s.entries.push_back({static_cast<const uint8_t*>(data), bytes, 0});
  return 0;
}

int AudioVoice::flush() {
  auto& s = *device_.state_;
  std::lock_guard lock(s.mutex);
  s.entries.clear();
  SDL_AudioStreamClear(s.converter);
  s.resetPlayed();
  return 0;
}

int AudioVoice::setVolume(float volume) {
  auto& s = *device_.state_;
  std::lock_guard lock(s.mutex);
  s.volume = std::clamp(volume, 0.0f, 1.0f);
  return 0;
}

int AudioVoice::setSampleRate(uint32_t sampleRate) {
  auto& s = *device_.state_;
  if (sampleRate == 0) return EINVAL;
  SDL_AudioStream* converter =
      SDL_NewAudioStream(AUDIO_F32SYS, 2, static_cast<int>(sampleRate), AUDIO_F32SYS, 2, static_cast<int>(s.rate));
  if (!converter) return ENOMEM;
  std::lock_guard lock(s.mutex);
  SDL_FreeAudioStream(s.converter);
  s.converter = converter;
  s.voiceRate = sampleRate;
  return 0;
}

uint32_t AudioVoice::buffersQueued() const {
  auto& s = *device_.state_;
  std::lock_guard lock(s.mutex);
  return static_cast<uint32_t>(s.entries.size());
}

uint64_t AudioVoice::samplesPlayed() const {
  auto& s = *device_.state_;
  std::lock_guard lock(s.mutex);
  return static_cast<uint64_t>(s.framesPlayed(std::chrono::steady_clock::now()));
}

}  // namespace Platform::Media
