#include "graphics/XAudio2Service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "foundation/Singleton.h"
#include "tests/platform/support/MediaTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kRate = 48000;

// Never 0, so that the played sound stands out from the silence around it.
float toneAt(uint32_t frame, int channel) {
  const double t = static_cast<double>(frame) / kRate;
  return static_cast<float>(0.5 + 0.25 * std::sin(2 * std::numbers::pi * (channel ? 660 : 440) * t));
}

std::unique_ptr<System::AlignedBuffer> makeBuffer(uint32_t firstFrame, uint32_t frames, float scale = 1.0f) {
  auto buffer = std::make_unique<System::AlignedBuffer>();
  buffer->allocMemory(frames * 8);
  auto* out = static_cast<float*>(buffer->data());
  for (uint32_t i = 0; i < frames; ++i) {
    out[i * 2] = toneAt(firstFrame + i, 0) * scale;
    out[i * 2 + 1] = toneAt(firstFrame + i, 1) * scale;
  }
  return buffer;
}

// Waits until the voice has taken every buffer; the wait only bounds a hung test.
bool waitUntilPlayed(Media::XAudio2Service& service) {
  for (int i = 0; i < 1000 && service.voiceBuffersQueued() > 0; ++i) std::this_thread::sleep_for(10ms);
  if (service.voiceBuffersQueued() > 0) return false;
  // Let the device write out what its converter and buffer still hold.
  std::this_thread::sleep_for(300ms);
  return true;
}

std::vector<float> readFloats(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

class AudioOutputTest : public testing::Test {
 protected:
  // SDL reads these when the audio subsystem and the device start.
  void useDiskDriver(const std::string& file) {
    output = file == "/dev/full" ? std::filesystem::path(file) : TestSupport::makeScratchFolder("audio") / file;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  }
  void useDummyDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  // Plays frames of the tone at volume percent and returns what reached the disk file.
  std::vector<float> playAndReadBack(uint32_t frames, int32_t volume) {
    useDiskDriver("played.raw");
    {
      Media::XAudio2Service service;
      service.createPlayer(kRate);
      EXPECT_TRUE(service.hasSourceVoice());
      service.setVolume(volume);
      const uint32_t step = kRate / 10;
      for (uint32_t first = 0; first < frames; first += step) {
        service.submitBuffer(makeBuffer(first, std::min(step, frames - first)));
      }
      EXPECT_EQ(service.queuedBytes, frames * 8);
      service.play();
      EXPECT_TRUE(service.playing);
      EXPECT_TRUE(waitUntilPlayed(service));
      service.releasePlayedBuffers();
      EXPECT_TRUE(service.queue.empty());
      EXPECT_EQ(service.queuedBytes, 0u);
    }  // closing the device finishes the file
    return readFloats(output);
  }

  std::filesystem::path output;
};

// The played frames after the silence before the start.
void expectPlayed(const std::vector<float>& played, uint32_t frames, float scale) {
  size_t start = 0;
  while (start < played.size() && played[start] == 0.0f) ++start;
  ASSERT_GE(played.size(), start + frames * 2) << "only " << played.size() / 2 << " frames";
  for (uint32_t i = 0; i < frames; ++i) {
    ASSERT_EQ(played[start + i * 2], toneAt(i, 0) * scale) << i;
    ASSERT_EQ(played[start + i * 2 + 1], toneAt(i, 1) * scale) << i;
  }
  for (size_t i = start + frames * 2; i < played.size(); ++i) ASSERT_EQ(played[i], 0.0f) << i;
}

TEST_F(AudioOutputTest, OneSecondPlaysThroughUnchanged) { expectPlayed(playAndReadBack(kRate, 100), kRate, 1.0f); }

TEST_F(AudioOutputTest, VolumeScalesThePlayedSound) {
  struct Case {
    int32_t percent;
    float scale;
  } const cases[] = {{50, 0.5f}, {150, 1.0f}};
  for (const Case& c : cases) expectPlayed(playAndReadBack(kRate / 4, c.percent), kRate / 4, c.scale);
  // At 0 (-5 clamps to it) nothing is heard at all.
  const auto silent = playAndReadBack(kRate / 4, -5);
  EXPECT_GT(silent.size(), kRate / 4 * 2);
  EXPECT_EQ(std::count(silent.begin(), silent.end(), 0.0f), static_cast<long>(silent.size()));
}

TEST_F(AudioOutputTest, FlushDropsQueuedSoundAndLaterBuffersPlay) {
  useDiskDriver("flushed.raw");
  {
    Media::XAudio2Service service;
    service.createPlayer(kRate);
    for (int i = 0; i < 10; ++i) service.submitBuffer(makeBuffer(0, 4800, -1.0f));  // never heard
    service.clearBuffer();
    EXPECT_TRUE(service.queue.empty());
    EXPECT_EQ(service.queuedBytes, 0u);
    EXPECT_EQ(service.voiceBuffersQueued(), 0u);
    service.submitBuffer(makeBuffer(0, 4800));
    service.submitBuffer(makeBuffer(4800, 4800));
    service.play();
    ASSERT_TRUE(waitUntilPlayed(service));
  }
  expectPlayed(readFloats(output), 9600, 1.0f);
}

TEST_F(AudioOutputTest, StopHoldsTheQueueAndLogsOnce) {
  useDummyDriver();
  TestSupport::LogCapture log;
  Media::XAudio2Service service;
  service.stop();  // no voice: nothing
  service.setVolume(50);
  service.play();
  EXPECT_FALSE(service.playing);
  service.createPlayer(kRate);
  ASSERT_TRUE(service.hasSourceVoice());
  for (int i = 0; i < 8; ++i) service.submitBuffer(makeBuffer(0, kRate / 2));
  service.play();
  service.play();
  std::this_thread::sleep_for(50ms);
  service.stop();
  service.stop();
  EXPECT_FALSE(service.playing);
  const uint32_t held = service.voiceBuffersQueued();
  EXPECT_GT(held, 0u);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(service.voiceBuffersQueued(), held);  // a stopped voice reads nothing
  EXPECT_EQ(log.count("INFO", "Media::XAudio2Service::play", "start audio player"), 1u);
  EXPECT_EQ(log.count("INFO", "Media::XAudio2Service::stop", "stop audio player"), 1u);
}

// The played count is what the device has played, never what it has merely been handed: it grows
// no faster than the time since the device began to play allows (the dummy device takes a block
// of 1024 frames every 21 ms, a little faster than it plays), stands still once a stopped voice's
// last block has played and ends at exactly the frames submitted.
TEST_F(AudioOutputTest, ThePlayedCountFollowsWhatTheDeviceHasPlayed) {
  useDummyDriver();
  Media::XAudio2Service service;
  service.createPlayer(kRate);
  ASSERT_TRUE(service.hasSourceVoice());
  const uint32_t step = kRate / 10;
  for (uint32_t first = 0; first < kRate; first += step) service.submitBuffer(makeBuffer(first, step));
  service.play();
  // The device had played nothing when a read that began at notBefore found 0.
  auto notBefore = std::chrono::steady_clock::now();
  uint64_t played = 0;
  for (int i = 0; i < 4000 && played < kRate / 4; ++i) {
    const auto before = std::chrono::steady_clock::now();
    played = service.samplesPlayed();
    if (played == 0) notBefore = before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - notBefore).count();
    ASSERT_LE(static_cast<double>(played), seconds * kRate * 1.03) << "after " << i << " reads";
    std::this_thread::sleep_for(200us);
  }
  ASSERT_GE(played, kRate / 4);

  service.stop();
  std::this_thread::sleep_for(30ms);
  const uint64_t stopped = service.samplesPlayed();
  EXPECT_LT(stopped, kRate);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(service.samplesPlayed(), stopped);

  service.play();
  ASSERT_TRUE(waitUntilPlayed(service));
  EXPECT_EQ(service.samplesPlayed(), kRate);
}

// What is heard of a voice: the blocks finished, the current one as far as the time since it was
// taken allows, less what the device holds before it is heard; never below 0.
TEST(AudioHeardFramesTest, BlocksFinishedThePlayedPartOfTheCurrentOneLessTheLatency) {
  struct Case {
    double before, block, elapsed, latency;
    uint32_t rate;
    double heard;
  };
  for (const Case& c : {
           Case{0, 1024, 0, 0, 48000, 0}, Case{0, 1024, 0.01, 0, 48000, 480}, Case{2048, 1024, 0.01, 0, 48000, 2528},
           Case{2048, 1024, 0.5, 0, 48000, 3072},      // a late device: no further than its block
           Case{2048, 1024, -0.001, 0, 48000, 2048},   // read just before the block's time
           Case{2048, 1024, 0.01, 1024, 48000, 1504},  // one block held by the device
           Case{512, 1024, 0.001, 1024, 48000, 0},     // nothing heard yet
           Case{44100, 882, 0.01, 0, 44100, 44541},    // at the voice's own rate
       }) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.block << " at " << c.elapsed << " s, latency "
                                    << c.latency);
    EXPECT_NEAR(Platform::Media::heardFrames(c.before, c.block, c.elapsed, c.latency, c.rate), c.heard, 1e-6);
  }
}

TEST_F(AudioOutputTest, FailedSubmitTakesItsBufferBack) {
  useDummyDriver();
  Media::XAudio2Service service;
  service.createPlayer(kRate);
  service.submitBuffer(makeBuffer(0, 100));
  // Not a whole number of frames: the voice refuses it.
  auto odd = std::make_unique<System::AlignedBuffer>();
  odd->allocMemory(7);
  try {
    service.submitBuffer(std::move(odd));
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("sourceVoice->SubmitSourceBuffer() failed.", 0), 0u) << e.what();
  }
  EXPECT_EQ(service.queue.size(), 1u);
  EXPECT_EQ(service.queuedBytes, 800u);
  EXPECT_EQ(service.voiceBuffersQueued(), 1u);
  // The voice holds at most 64 buffers.
  for (int i = 1; i < 64; ++i) service.submitBuffer(makeBuffer(0, 100));
  EXPECT_THROW(service.submitBuffer(makeBuffer(0, 100)), std::runtime_error);
  EXPECT_EQ(service.queue.size(), 64u);
  EXPECT_EQ(service.queuedBytes, 64u * 800u);
  // What the voice counts and what the service keeps still agree, so nothing it holds is freed.
  service.releasePlayedBuffers();
  EXPECT_EQ(service.queue.size(), 64u);
}

TEST_F(AudioOutputTest, ReleaseFreesTheOldestBuffersTheVoiceNoLongerHolds) {
  useDummyDriver();
  Media::XAudio2Service service;
  // Without a voice every buffer goes.
  service.pushBuffer(makeBuffer(0, 10));
  service.pushBuffer(makeBuffer(0, 20));
  EXPECT_EQ(service.queuedBytes, 240u);
  service.releasePlayedBuffers();
  EXPECT_TRUE(service.queue.empty());
  EXPECT_EQ(service.queuedBytes, 0u);

  // Five queued of which the voice counts two: the three oldest go. (The voice is never started,
  // so it reads none of them.)
  service.createPlayer(kRate);
  std::vector<System::AlignedBuffer*> order;
  for (uint32_t frames : {10u, 20u}) {
    service.submitBuffer(makeBuffer(0, frames));
    order.push_back(service.queue.back().get());
  }
  for (uint32_t frames : {30u, 40u, 50u}) order.push_back(service.pushBuffer(makeBuffer(0, frames)).get());
  ASSERT_EQ(service.queue.size(), 5u);
  EXPECT_EQ(service.voiceBuffersQueued(), 2u);
  service.releasePlayedBuffers();
  ASSERT_EQ(service.queue.size(), 2u);
  EXPECT_EQ(service.queue[0].get(), order[3]);
  EXPECT_EQ(service.queue[1].get(), order[4]);
  EXPECT_EQ(service.queuedBytes, (40u + 50u) * 8);
}

TEST_F(AudioOutputTest, AnotherRateKeepsTheVoiceAndItsQueue) {
  useDummyDriver();
  Media::XAudio2Service service;
  service.createPlayer(kRate);
  auto* voice = service.sourceVoice.get();
  service.submitBuffer(makeBuffer(0, 480));
  service.submitBuffer(makeBuffer(0, 480));
  service.createPlayer(44100);
  EXPECT_EQ(service.sourceVoice.get(), voice);
  EXPECT_EQ(service.sampleRate, 44100u);
  EXPECT_EQ(service.queue.size(), 2u);
  EXPECT_EQ(service.voiceBuffersQueued(), 2u);
  service.releaseVoices();
  EXPECT_FALSE(service.hasSourceVoice());
  EXPECT_EQ(service.masteringVoice, nullptr);
  EXPECT_TRUE(service.queue.empty());
}

TEST_F(AudioOutputTest, AFailedStartLeavesThePlayerStopped) {
  // Writing to a full device fails at once, and SDL then counts the device as gone.
  useDiskDriver("/dev/full");
  Media::XAudio2Service service;
  service.createPlayer(kRate);
  ASSERT_TRUE(service.hasSourceVoice());
  for (int i = 0; i < 200; ++i) {
    try {
      service.submitBuffer(makeBuffer(0, 100));
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("sourceVoice->SubmitSourceBuffer() failed.", 0), 0u);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(service.queue.size(), service.voiceBuffersQueued());
  try {
    service.play();
    ADD_FAILURE() << "started";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("sourceVoice->Start() failed.", 0), 0u) << e.what();
  }
  EXPECT_FALSE(service.playing);
}

TEST_F(AudioOutputTest, AnOutputThatCannotOpenFallsBackToTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (TestSupport::makeScratchFolder("audio") / "missing" / "out.raw").c_str(), 1);
  TestSupport::LogCapture log;
  {
    Media::XAudio2Service service;
    service.createPlayer(kRate);
    EXPECT_TRUE(service.hasSourceVoice());
    EXPECT_EQ(service.engine->driverName(), "dummy");
    service.submitBuffer(makeBuffer(0, 480));
    service.play();
    EXPECT_TRUE(waitUntilPlayed(service));  // the dummy driver keeps time
  }
  int warnings = 0;
  for (const auto& line : log.lines()) {
    warnings += line.type == "WARN" && line.place == "Media::XAudio2Service::createPlayer" &&
                line.text.rfind("no audio output available (", 0) == 0;
  }
  EXPECT_EQ(warnings, 1);
  // The next engine tries the named driver again.
  useDiskDriver("again.raw");
  Media::XAudio2Service service;
  service.createPlayer(kRate);
  EXPECT_EQ(service.engine->driverName(), "disk");
}

TEST_F(AudioOutputTest, TheServiceIsAProcessSingleton) {
  useDummyDriver();
  EXPECT_EQ(Media::XAudio2Service::instance(), nullptr);
  {
    System::Singleton<Media::XAudio2Service> holder;
    ASSERT_NE(Media::XAudio2Service::instance(), nullptr);
    EXPECT_FALSE(Media::XAudio2Service::get().hasSourceVoice());  // created empty
    Media::XAudio2Service::get().createPlayer(kRate);
    EXPECT_TRUE(Media::XAudio2Service::get().hasSourceVoice());
  }
  EXPECT_EQ(Media::XAudio2Service::instance(), nullptr);
}

}  // namespace
