/*
 * Lets scripts call obj.getaudio on generated WAV files and compares the lines they print. SetUp
 * writes the sounds into the script folder and places the context on frame 10, run executes one
 * text with that folder as its own, and the log returns the output. As the left channel is a known
 * ramp and the right one silent, each expected sample follows from its index, and a mixed-up
 * channel shows at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/MediaFileFixture.h"
#include "tests/script/ScriptEffectTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/RiffBuilder.h"

namespace {

using namespace ScriptEffectTest;

// A 48 kHz 16-bit stereo WAV whose left sample i is (i mod 1000) x 16 and whose right is silent.
std::string leftOnlyWav(int64_t samples) {
  using TestSupport::RiffBuilder;
  RiffBuilder riff;
  riff.begin("RIFF", "WAVE");
  // Only the 16 bytes that describe plain PCM go into the chunk; anything waveFormat adds after
  // them is cut off.
  riff.chunk("fmt ", RiffBuilder::waveFormat(1, 2, 48000, 16).substr(0, 16));
  std::string data;
  for (int64_t i = 0; i < samples; ++i) {
    // The largest sample is 999 x 16 = 15984, which fits a signed 16-bit value, so the ramp never
    // wraps to negative.
    data += RiffBuilder::u16(static_cast<uint16_t>((i % 1000) * 16));
    data += RiffBuilder::u16(0);
  }
  riff.chunk("data", data);
  riff.end();
  return riff.bytes();
}

// Scripts in a folder beside a sound file, run at frame 10 of a 30 fps, 48 kHz scene: the frame
// covers samples 16000 .. 17599 of the object, which starts at 0.
class ScriptAudioTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    folder = install / "Script";
    fs::create_directories(folder / "sub");
    writeBytes(folder / "sound.wav", leftOnlyWav(48000));
    writeBytes(folder / "sub" / "other.wav", leftOnlyWav(48000));
    scene.audioRate = 48000;
    context.frame = 10;
    context.time = 10;
    services = std::make_unique<MediaFixture::Services>();
  }
  void TearDown() override {
    // Released before the base fixture is taken down, the reverse of the order in SetUp.
    services.reset();
    ScriptRunFixture::TearDown();
  }

  std::vector<std::string> run(const std::string& text) {
    // The effect is built by hand here so that setScript can give it the folder in which bare
    // names such as sound.wav are looked up.
    auto effect = std::make_shared<Effect::ScriptFilter>(L"Test");
    effect->createResource();
    ScriptTest::setScript(*effect, {L"Test", text}, folder.wstring());
    effect->runEffectScript(context, nullptr, text);
    return log.texts("SCRIPT", "Test");
  }

  fs::path folder;
  std::unique_ptr<MediaFixture::Services> services;
};

TEST_F(ScriptAudioTest, RawValuesAreTheFramesSamples) {
  // Sample 16000 is 0 in the ramp, so entries 1, 2 and 4 are 0, 16 and 48, and the last of the
  // 1600 entries, sample 17599, is 599 x 16 = 9584. With a buffer given, the call returns two
  // values and fills the buffer. A count of 0 and a missing file return nothing at all.
  const auto lines =
      run("local n, rate, t = obj.getaudio(nil, 'sound.wav', 'pcm', 4) print(n, rate, t[1], t[2], t[4])\n"
          "local buf = {} print(select('#', obj.getaudio(buf, 'sound.wav', 'pcm')), #buf, buf[1600])\n"
          "print(select('#', obj.getaudio(nil, 'sound.wav', 'pcm', 0)), select('#', obj.getaudio(nil, 'none.wav', "
          "'pcm')))\n"
          "print((obj.getaudio(nil, 'sub\\\\other.wav', 'pcm', 1)), (obj.getaudio(nil, '" +
          folder.string() + "/sound.wav', 'pcm', 1)))\n");
  // (left + right) x 32768 of samples 16000.. : 0, 16, ..., the right channel silent.
  EXPECT_EQ(lines, (std::vector<std::string>{"4 48000 0 16 48", "2 1600 9584", "0 0", "1 1"}));
}

TEST_F(ScriptAudioTest, ChannelSuffixesSelectTheSpectrumsChannel) {
  // The silent right channel adds nothing, so the whole spectrum must equal the left one. The flag
  // some makes sure that the match is not just one of zeros with zeros.
  const auto lines =
      run("local _, _, whole = obj.getaudio(nil, 'sound.wav', 'spectrum', 32)\n"
          "local _, _, left = obj.getaudio(nil, 'sound.wav', 'spectrum.l', 32)\n"
          "local n, _, right = obj.getaudio(nil, 'sound.wav', 'spectrum.r', 32)\n"
          "local same, silent, some = true, true, false\n"
          "for i = 1, n do same = same and whole[i] == left[i] silent = silent and right[i] == 0 some = some or "
          "whole[i] > 0 end\n"
          "print(n, same, silent, some)\n"
          "local _, _, raw = obj.getaudio(nil, 'sound.wav', 'pcm.r', 2) print(raw[2])\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"32 true true true", "0"}));
}

}  // namespace
