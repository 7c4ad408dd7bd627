#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "foundation/File.h"
#include "platform/media/AudioOutput.h"

namespace Media {

// Plays the preview sound: one output device and one voice taking interleaved 32-bit float stereo
// at the scene's rate. The playback player submits one buffer of rendered sound after another; the
// service keeps each buffer alive until the voice has read it, finding played buffers by polling
// (buffers are played in submission order).
// Threads: only the UI thread calls the service. The output's audio thread reads queued buffers;
// a buffer is freed only once the voice no longer counts it, or after a flush has returned.
class XAudio2Service {
 public:
  XAudio2Service() = default;
  ~XAudio2Service();
  XAudio2Service(const XAudio2Service&) = delete;
  XAudio2Service& operator=(const XAudio2Service&) = delete;

  static XAudio2Service* instance();
  // Throws when the service does not exist.
  static XAudio2Service& get();

  // Starts the audio engine when there is none; throws on failure.
  void initialize();
  // Prepares the voices for sampleRate; a voice that exists only changes its rate. Never throws:
  // a failure is logged and leaves the service without voices (playback then runs silently).
  void createPlayer(uint32_t sampleRate);
  void play();
  void submitBuffer(std::unique_ptr<System::AlignedBuffer> buffer);
  std::unique_ptr<System::AlignedBuffer>& pushBuffer(std::unique_ptr<System::AlignedBuffer> buffer);
  // Frees the oldest buffers the voice no longer holds (all of them without a voice).
  void releasePlayedBuffers();
  void stop();
  // percent is clamped to 0 .. 100.
  void setVolume(int32_t percent);
  // Flushes the voice and frees every queued buffer.
  void clearBuffer();
  void clearBufferQueue();
  // stop, clearBuffer, then the source and the mastering voice go.
  void releaseVoices();

  bool hasSourceVoice() const { return sourceVoice != nullptr; }
  // The voice's count of buffers not yet played (0 without a voice); the player notices an
  // underrun with it.
  uint32_t voiceBuffersQueued() const;
  // The samples the output has played since the voice was made or flushed (0 without a voice).
  uint64_t samplesPlayed() const;

  std::deque<std::unique_ptr<System::AlignedBuffer>> queue;
  uint32_t queuedBytes = 0;
  bool playing = false;
  std::unique_ptr<Platform::Media::AudioEngine> engine;
  std::unique_ptr<Platform::Media::AudioDevice> masteringVoice;
  std::unique_ptr<Platform::Media::AudioVoice> sourceVoice;
  uint32_t sampleRate = 0;
};

}  // namespace Media
