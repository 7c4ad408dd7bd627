/*
 * Builds the output in steps, engine, then device, then voice, and takes it down in reverse. Sound
 * flows only after createPlayer has made a voice; until then play, submitBuffer, stop and
 * setVolume return without doing anything. Submitted buffers wait in queue in the order the voice
 * plays them, and each later submission first frees those already played. A voice call that
 * reports a nonzero result leaves as an exception through check, which createPlayer absorbs by
 * dropping both voices.
 */
#include "graphics/XAudio2Service.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Singleton.h"

namespace Media {

namespace {

// The voice reports errno values; the program's errors carry them as system codes.
void check(int result, const char* call, const char* place) {
  if (result != 0) throw System::makeFailedCallException(call, place, System::hresultFromWin32(result));
}

void warnFallback(const std::string& reason) {
  System::Log::warn("Media::XAudio2Service::createPlayer",
                    "no audio output available (%s); playing through the dummy driver.", reason.c_str());
}

}  // namespace

XAudio2Service::~XAudio2Service() {
  try {
    releaseVoices();
  } catch (const System::Error&) {
    // Shutting down: the error has been logged.
  }
  clearBufferQueue();
  engine.reset();
}

XAudio2Service* XAudio2Service::instance() { return System::Singleton<XAudio2Service>::instance(); }
XAudio2Service& XAudio2Service::get() { return System::Singleton<XAudio2Service>::get(); }

void XAudio2Service::initialize() {
  // The engine outlives releaseVoices, so a createPlayer that failed at the device can be called
  // again and starts from the device.
  if (engine) return;
  std::string error;
  std::string fallback;
  engine = Platform::Media::AudioEngine::create(error, fallback);
  if (!engine) {
    System::Log::warn("Media::XAudio2Service::initialize", "audio output: %s", error.c_str());
    throw System::makeFailedCallException("XAudio2Create", "Media::XAudio2Service::initialize",
                                          System::hresultFromWin32(ENODEV));
  }
  // Creation can succeed and still fill fallback, so this is only a warning and the engine is
  // kept.
  if (!fallback.empty()) warnFallback(fallback);
}

void XAudio2Service::createPlayer(uint32_t rate) {
  try {
    initialize();
    // With a voice in place, only its rate may change: the device, the queue and the playing state
    // are left as they are.
    if (sourceVoice) {
      if (rate != sampleRate) {
        check(sourceVoice->setSampleRate(rate), "sourceVoice->SetSourceSampleRate",
              "Media::XAudio2Service::createPlayer");
        // Recorded once the voice has accepted the rate. A refusal throws before this line and
        // ends in the handler below, which drops the voices.
        sampleRate = rate;
      }
      return;
    }
    if (masteringVoice) releaseVoices();
    std::string error;
    std::string fallback;
    masteringVoice = Platform::Media::AudioDevice::open(*engine, error, fallback);
    if (!fallback.empty()) warnFallback(fallback);
    if (!masteringVoice) {
      System::Log::warn("Media::XAudio2Service::createPlayer", "audio output: %s", error.c_str());
      throw System::makeFailedCallException("xaudio2->CreateMasteringVoice", "Media::XAudio2Service::createPlayer",
                                            System::hresultFromWin32(ENODEV));
    }
    int result = 0;
    sourceVoice = Platform::Media::AudioVoice::create(*masteringVoice, rate, result);
    check(result, "xaudio2->CreateSourceVoice", "Media::XAudio2Service::createPlayer");
    sampleRate = rate;
  } catch (const System::Error&) {
    System::Log::warn("Media::XAudio2Service::createPlayer", "audio player initialize failed.");
    try {
      releaseVoices();
    } catch (const System::Error&) {
      // Already reported.
    }
    // releaseVoices can throw in stop or clearBuffer, before its own resets, so both are dropped
    // here as well. The voice goes first because it was created on the device.
    sourceVoice.reset();
    masteringVoice.reset();
  }
}

void XAudio2Service::play() {
  if (!sourceVoice || playing) return;
  System::Log::info("Media::XAudio2Service::play", "start audio player");
  check(sourceVoice->start(), "sourceVoice->Start", "Media::XAudio2Service::play");
  // Only a voice that really started counts as playing; otherwise the next play tries again.
  playing = true;
}

void XAudio2Service::submitBuffer(std::unique_ptr<System::AlignedBuffer> buffer) {
  if (!sourceVoice || !buffer) return;
  // This has to come before the push. The voice does not count the new buffer yet, so with it
  // already in the queue the sizes would differ by one and an older buffer still being read would
  // be freed.
  releasePlayedBuffers();
  // The queue owns the buffer before the voice sees its address. The reference is to the buffer
  // itself, not to the queue's slot.
  System::AlignedBuffer& queued = *pushBuffer(std::move(buffer));
  const int result = sourceVoice->submit(queued.data(), queued.size());
  if (result != 0) {
    // The voice does not hold it: keeping it queued would make releasePlayedBuffers free an older
    // buffer that the voice may still be reading.
    queuedBytes -= queued.size();
    // The byte count is lowered first because this destroys the buffer that queued refers to.
    queue.pop_back();
    check(result, "sourceVoice->SubmitSourceBuffer", "Media::XAudio2Service::submitBuffer");
  }
}

std::unique_ptr<System::AlignedBuffer>& XAudio2Service::pushBuffer(std::unique_ptr<System::AlignedBuffer> buffer) {
  queuedBytes += buffer->size();
  queue.push_back(std::move(buffer));
  return queue.back();
}

void XAudio2Service::releasePlayedBuffers() {
  const size_t held = sourceVoice ? sourceVoice->buffersQueued() : 0;
  // What the voice still holds is the tail of the queue. With 5 buffers queued and 2 held, the 3
  // at the front are freed.
  while (queue.size() > held) {
    queuedBytes -= queue.front()->size();
    queue.pop_front();
  }
}

void XAudio2Service::stop() {
  if (!sourceVoice || !playing) return;
  // Cleared before the voice is asked, so the service counts as stopped even when the call below
  // throws.
  playing = false;
  System::Log::info("Media::XAudio2Service::stop", "stop audio player");
  check(sourceVoice->stop(), "sourceVoice->Stop", "Media::XAudio2Service::stop");
}

void XAudio2Service::setVolume(int32_t percent) {
  if (!sourceVoice) return;
  // 50 becomes 0.5, while 150 is clamped to 100 and becomes 1.0.
  const float volume = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  check(sourceVoice->setVolume(volume), "sourceVoice->SetVolume", "Media::XAudio2Service::setVolume");
}

void XAudio2Service::clearBuffer() {
  // The flush returns once the output's thread has let go of the queued buffers.
  if (sourceVoice) check(sourceVoice->flush(), "sourceVoice->FlushSourceBuffers", "Media::XAudio2Service::clearBuffer");
  // Reached only when the flush succeeded or there is no voice. A failed flush throws first and
  // leaves the buffers alive, as the voice may still hold them.
  clearBufferQueue();
  queuedBytes = 0;
}

void XAudio2Service::clearBufferQueue() {
  while (!queue.empty()) queue.pop_back();
  // The swap passes the deque's own storage to a temporary, which is destroyed at the end of the
  // statement.
  std::deque<std::unique_ptr<System::AlignedBuffer>>().swap(queue);
  queuedBytes = 0;
}

void XAudio2Service::releaseVoices() {
  stop();
  clearBuffer();
  sourceVoice.reset();
  masteringVoice.reset();
}

uint32_t XAudio2Service::voiceBuffersQueued() const { return sourceVoice ? sourceVoice->buffersQueued() : 0; }

uint64_t XAudio2Service::samplesPlayed() const { return sourceVoice ? sourceVoice->samplesPlayed() : 0; }

}  // namespace Media
