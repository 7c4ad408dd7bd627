// A file output of a scene of image objects: solid-colour PNG files made with ffmpeg, read by the
// image reader and the caches, rendered on the device, written as an AVI and decoded by ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "effects/objects/ImageLoad.h"
#include "foundation/EventService.h"
#include "plugin/AviFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "render/RenderService.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/plugin/FfmpegSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The scene written to an uncompressed 24-bit AVI with 16-bit sound, as the AVI writer does.
class AviOutput final : public Plugin::OutputFile {
 public:
  AviOutput(std::wstring path, const Edit::Scene& scene, Caches caches)
      : OutputFile(std::move(path), Plugin::OutputPlugin::Video | Plugin::OutputPlugin::Audio, scene, caches) {}
  bool save() override {
    Plugin::AviFileSaveFile file(fileName, L"RGB24bit", L"PCM16bit", makeFrameSource({}));
    return file.save();
  }
};

class ImageOutputTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    folder = TestSupport::makeScratchFolder("image-output");
    services.emplace();
    renderService.emplace(Render::RenderVideoWorker::Model{&project, &lock});
  }
  void TearDown() override {
    renderService.reset();
    services.reset();
    RenderFixture::TearDown();
  }

  // An image object of a w x h PNG of one colour ("0xRRGGBB"), shifted by (dx, dy) from the
  // centre, shown from frame start to 2.
  void addImage(Edit::Scene& scene, int32_t layer, const std::string& color, int32_t w, int32_t h, int32_t dx,
                int32_t dy, int32_t start) {
    const std::filesystem::path file = folder / ("layer" + std::to_string(layer) + ".png");
    ASSERT_TRUE(PluginTest::run("ffmpeg -v error -y -f lavfi -i color=c=" + color + ":s=" + std::to_string(w) + "x" +
                                std::to_string(h) + ",format=rgb24 -frames:v 1 '" + file.string() + "'"));
    auto image = std::make_shared<Effect::ImageLoad>();
    image->file.path = file.wstring();
    addObject(scene, layer, {image, std::make_shared<RenderTest::OffsetOutput>(dx, dy)}, start, 2);
  }

  std::filesystem::path folder;
  System::Singleton<Event::EventService> events;
  std::optional<MediaFixture::Services> services;
  std::optional<System::Singleton<Render::RenderService>> renderService;
  Plugin::OutputVideoCache video{0, 0};
  Plugin::OutputAudioCache audio{0, 0};
};

TEST_F(ImageOutputTest, TheDecodedFileShowsTheImagesAsTheyComeIn) {
  // 64 x 48 at 30000/1001 over an opaque background (0.25, 0.5, 0.75): a red square from frame 0,
  // a green one from frame 1, a blue band over the lower half in frame 2.
  Edit::Scene& scene = makeScene(1, {0.25f, 0.5f, 0.75f, 1});
  scene.width = 64;
  scene.height = 48;
  scene.videoRate = 30000;
  scene.videoScale = 1001;
  scene.audioRate = 48000;
  addImage(scene, 0, "0xFF0000", 16, 16, -16, 0, 0);
  addImage(scene, 1, "0x00FF00", 16, 16, 16, 0, 1);
  addImage(scene, 2, "0x0000FF", 64, 24, 0, 12, 2);
  scene.lastFrame = 2;

  const std::filesystem::path file = folder / "images.avi";
  AviOutput output(file.wstring(), scene, Plugin::OutputFile::Caches{video, audio});
  ASSERT_EQ(output.frameCount, 3);
  ASSERT_TRUE(output.save());
  EXPECT_FALSE(output.failed);

  EXPECT_EQ(PluginTest::output("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                               "stream=nb_read_frames,width,height,r_frame_rate -of csv=p=0 '" +
                               file.string() + "'"),
            "64,48,30000/1001,3\n");
  struct Probe {
    int32_t frame;
    uint32_t x, y;
    int red, green, blue;
  };
  const Probe probes[] = {
      {0, 2, 2, 64, 128, 191},    // the background
      {0, 16, 24, 255, 0, 0},     // the red square left of the centre
      {0, 48, 24, 64, 128, 191},  // no green square yet
      {1, 48, 24, 0, 255, 0},     // the green one right of the centre
      {1, 32, 40, 64, 128, 191},  // no band yet
      {2, 32, 40, 0, 0, 255},     // the blue band over the lower half
      {2, 16, 20, 255, 0, 0},     // the red square above it
      {2, 30, 24, 0, 0, 255},     // the band's top row is the picture's middle row
      {2, 30, 23, 64, 128, 191},
  };
  for (int32_t n = 0; n < 3; ++n) {
    const std::string rgb = PluginTest::ffmpegFrame(file, n, "rgb24");
    ASSERT_EQ(rgb.size(), 64u * 48 * 3) << "frame " << n;
    for (const Probe& p : probes) {
      if (p.frame != n) continue;
      const size_t at = (p.y * 64 + p.x) * 3;
      const std::string where = "frame " + std::to_string(n) + " at " + std::to_string(p.x) + "," + std::to_string(p.y);
      EXPECT_NEAR(static_cast<uint8_t>(rgb[at]), p.red, 1) << where;
      EXPECT_NEAR(static_cast<uint8_t>(rgb[at + 1]), p.green, 1) << where;
      EXPECT_NEAR(static_cast<uint8_t>(rgb[at + 2]), p.blue, 1) << where;
    }
  }
  // No sound object: the sound stream is silence as long as the range.
  EXPECT_EQ(PluginTest::ffmpegSound(file, "s16le"), std::string(4805 * 4, '\0'));
}

}  // namespace
