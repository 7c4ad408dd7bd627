/*
 * Writes small files of known content and checks what InputMediaProbe reports about each: whether
 * it opens as video or audio and with what streams, whether it is an SVG or a model, and which
 * extensions have a reader. The input service is created and its extension lists are built before
 * the first question is asked. Most contents are assembled in memory, so each expected answer
 * follows from the values set here.
 */
#include <gtest/gtest.h>

#include "plugin/InputMediaProbe.h"
#include "plugin/InputService.h"
#include "tests/plugin/AviBuilder.h"
#include "tests/plugin/ReaderTestSupport.h"
#include "tests/support/RiffBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::RiffBuilder;

// What the effect registry learns of files from the readers.
TEST(InputMediaProbeTest, ReadersTellWhatFilesHold) {
  const auto folder = TestSupport::makeScratchFolder("media-probe");
  System::Singleton<Plugin::InputService> service;
  service->updateExtTypeList();
  Plugin::InputMediaProbe probe;

  PluginTest::AviLayout movie;
  PluginTest::AviLayout still;
  still.frames = 1;
  // Copied after the frame count was set to 1, so the two files differ only in the sound stream.
  PluginTest::AviLayout sounding = still;
  sounding.audioStreams = {'\x01'};
  RiffBuilder wav;
  wav.begin("RIFF", "WAVE");
  wav.chunk("fmt ", RiffBuilder::waveFormat(1, 1, 8000, 16));
  // 16000 bytes of mono 16-bit samples are 8000 samples, one second at this rate.
  wav.chunk("data", std::string(16000, '\0'));
  wav.end();
  // A row of two 24-bit pixels takes 6 bytes and is padded to 8, which gives a file of 54 + 8
  // bytes.
  std::string bmp = std::string("BM") + RiffBuilder::u32(54 + 8) + RiffBuilder::u32(0) + RiffBuilder::u32(54) +
                    RiffBuilder::bitmapInfo(2, 1, 24, 0) + std::string(8, '\x40');
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>";

  using Info = Effect::MediaFileProbe::MediaInfo;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Info> video;
    std::optional<Info> audio;
  };
  // An empty expectation means the file does not open for that kind. The information describes the
  // whole file, not the kind asked for: the still with sound gives the same answer to both calls.
  const Case cases[] = {
      {"movie.avi", PluginTest::makeAvi(movie), Info{true, 3, false}, std::nullopt},
      {"still.avi", PluginTest::makeAvi(still), Info{true, 1, false}, std::nullopt},
      {"still-with-sound.avi", PluginTest::makeAvi(sounding), Info{true, 1, true}, Info{true, 1, true}},
      {"sound.wav", wav.bytes(), std::nullopt, Info{false, 0, true}},
      {"picture.bmp", bmp, Info{true, 1, false}, std::nullopt},
      {"broken.avi", "RIFF", std::nullopt, std::nullopt},
  };
  auto same = [](const std::optional<Info>& a, const std::optional<Info>& b) {
    // Two empty answers count as equal, an empty and a filled one do not. Returning here also
    // keeps the dereferences below valid.
    if (!a || !b) return !a == !b;
    return a->hasVideo == b->hasVideo && a->frameCount == b->frameCount && a->hasAudio == b->hasAudio;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginTest::writeFile(folder / c.name, c.bytes);
    const std::wstring path = (folder / c.name).wstring();
    EXPECT_TRUE(same(probe.openVideo(path), c.video));
    EXPECT_TRUE(same(probe.openAudio(path), c.audio));
  }
  PluginTest::writeFile(folder / "figure.svg", svg);
  EXPECT_TRUE(probe.opensAsSvg((folder / "figure.svg").wstring()));
  EXPECT_FALSE(probe.opensAsSvg((folder / "sound.wav").wstring()));
  // A model is a file the OBJ loader reads; a missing, broken or differently named one is not.
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
  PluginTest::writeFile(folder / "model.obj", triangle);
  PluginTest::writeFile(folder / "MODEL2.OBJ", triangle);
  PluginTest::writeFile(folder / "model.txt", triangle);
  // The face refers to vertices 2 and 3, but only one is defined.
  PluginTest::writeFile(folder / "broken.obj", "v 0 0 0\nf 1 2 3\n");
  EXPECT_TRUE(probe.loadsAsModel((folder / "model.obj").wstring()));
  EXPECT_TRUE(probe.loadsAsModel((folder / "MODEL2.OBJ").wstring()));
  // The content equals that of model.obj, so the name alone causes the refusal. The case of the
  // extension does not matter, as MODEL2.OBJ shows.
  EXPECT_FALSE(probe.loadsAsModel((folder / "model.txt").wstring()));
  EXPECT_FALSE(probe.loadsAsModel((folder / "broken.obj").wstring()));
  EXPECT_FALSE(probe.loadsAsModel((folder / "missing.obj").wstring()));
  // Extensions are passed without a dot.
  EXPECT_TRUE(probe.hasVideoReader(L"avi"));
  EXPECT_TRUE(probe.hasAudioReader(L"wav"));
  EXPECT_FALSE(probe.hasVideoReader(L"wav"));
}

}  // namespace
