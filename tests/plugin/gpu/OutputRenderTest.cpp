/*
 * Checks what an export writes: scenes are rendered by the real render service, saved as AVI, PNG
 * or JPEG, and read back with the program's own reader or with ffmpeg where it is installed.
 * RecordingAviOutput stands between render and writer and keeps the frames and sound it passes on,
 * so the file can be compared with what went in. The fixture owns the render service, the caches
 * and a scratch folder; tests finish the scene before making an output and adjust the output
 * before save(). The last test goes through the output service and follows a plug-in's failure
 * into the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ImageService.h"
#include "plugin/AviFileReader.h"
#include "plugin/AviFileSave.h"
#include "plugin/ImageFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "render/RenderService.h"
#include "tests/plugin/FfmpegSupport.h"
#include "tests/plugin/FilterPluginTestSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using GpuTest::Pixel;

// An AVI output of the scene through the real render workers; every frame and sound block the
// writer was handed is kept to compare the file with.
class RecordingAviOutput final : public Plugin::OutputFile {
 public:
  RecordingAviOutput(std::wstring path, const Edit::Scene& scene, Caches caches)
      : OutputFile(std::move(path), Plugin::OutputPlugin::Video | Plugin::OutputPlugin::Audio, scene, caches) {}

  bool save() override {
    Plugin::OutputFrameSource source = makeFrameSource({.straightAlpha = true, .standIns = true});
    // The original function is copied out first; the wrapper below replaces it in source and would
    // otherwise call itself without end.
    auto getVideo = source.getVideoFrame;
    source.getVideoFrame = [this, getVideo](int32_t frame, int32_t format) {
      auto image = getVideo(frame, format);
      // Kept in the order asked for, so the index equals the frame number when the output starts
      // at frame 0.
      frames.push_back(image);
      return image;
    };
    auto getAudio = source.getAudioBlock;
    source.getAudioBlock = [this, getAudio](int32_t frame, uint32_t tag, std::vector<uint8_t>& bytes) {
      const bool delivered = getAudio(frame, tag, bytes);
      sound.insert(sound.end(), bytes.begin(), bytes.end());
      return delivered;
    };
    auto setProgress = source.setProgress;
    source.setProgress = [this, setProgress](int32_t done, int32_t total) {
      // The flag is raised before the progress is passed on, and isAborted below reads only this
      // flag. With the default of -1 no count of finished frames matches.
      if (done == abortAt) abortFlag = true;
      setProgress(done, total);
    };
    source.isAborted = [this] { return abortFlag.load(); };
    // riffLimit is read here and not in the constructor, so a test can lower it on an existing
    // output up to the call of save().
    Plugin::AviFileSaveFile file(fileName, L"RGB24bit", L"PCM16bit", source, riffLimit);
    return file.save();
  }

  std::vector<std::shared_ptr<Media::ImageBuffer>> frames;
  std::vector<uint8_t> sound;
  int32_t abortAt = -1;
  int64_t riffLimit = Plugin::AviFileSaveFile::kRiffLimit;
};

// The cursor frame as a PNG (transparent or not) or a JPEG file, as the image writers save it.
class StillOutput final : public Plugin::OutputFile {
 public:
  enum class Kind { TransparentPng, OpaquePng, Jpeg };
  StillOutput(std::wstring path, const Edit::Scene& scene, Caches caches, Kind kind)
      : OutputFile(std::move(path), Plugin::OutputPlugin::Video | Plugin::OutputPlugin::SingleImage, scene, caches),
        kind_(kind) {}
  bool save() override {
    if (kind_ == Kind::Jpeg) return Plugin::saveJpegFrame(makeFrameSource({}), fileName, 100);
    return Plugin::savePngFrame(makeFrameSource({}), fileName, kind_ == Kind::TransparentPng);
  }

 private:
  Kind kind_;
};

// A writer in the output service's list whose outputs are made by the test.
class MadeWriter final : public Plugin::OutputPlugin {
 public:
  // make runs again on each createOutputFile() without a path, so the test decides what every
  // export gets; the overload with a path makes none.
  explicit MadeWriter(std::function<std::shared_ptr<Plugin::OutputFile>()> make)
      : OutputPlugin(L"made", L"", Video | Audio), make_(std::move(make)) {}
  std::shared_ptr<Plugin::OutputFile> createOutputFile() override { return make_(); }
  std::shared_ptr<Plugin::OutputFile> createOutputFile(const std::wstring&) override { return nullptr; }

 private:
  std::function<std::shared_ptr<Plugin::OutputFile>()> make_;
};

class OutputRenderTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // The service is given pointers to the fixture's project and lock, so it is started after the
    // base set-up and, in TearDown, reset before the base goes down. Being optional lets a test
    // remove it early; a second reset does nothing.
    render_.emplace(Render::RenderVideoWorker::Model{&project, &lock});
    folder_ = TestSupport::makeScratchFolder("output-render");
  }
  void TearDown() override {
    render_.reset();
    RenderFixture::TearDown();
  }

  // 64 x 48 at 30000/1001 with 48 kHz sound over an opaque grey: a red square from frame 0, a
  // green one from frame 1 and a blue one over the whole picture's lower half in frame 2.
  Edit::Scene& makeOutputScene() {
    Edit::Scene& scene = makeScene(1, kBackground);
    scene.width = 64;
    scene.height = 48;
    scene.videoRate = 30000;
    scene.videoScale = 1001;
    scene.audioRate = 48000;
    // Offsets count from the centre (32, 24): the red square is centred on (16, 24) and covers x 8
    // to 23, y 16 to 31. The green one lies the same way around (48, 24), and the blue one, 12
    // below the centre, fills y 24 to 47.
    addSquare(scene, 0, {1, 0, 0, 1}, 16, 16, -16, 0, 0);
    addSquare(scene, 1, {0, 1, 0, 1}, 16, 16, 16, 0, 1);
    addSquare(scene, 2, {0, 0, 1, 1}, 64, 24, 0, 12, 2);
    scene.lastFrame = 2;
    return scene;
  }
  void addSquare(Edit::Scene& scene, int32_t layer, Pixel color, uint32_t w, uint32_t h, int32_t dx, int32_t dy,
                 int32_t start) {
    addObject(
        scene, layer,
        {std::make_shared<RenderTest::SolidInput>(color, w, h), std::make_shared<RenderTest::OffsetOutput>(dx, dy)},
        start, 2);
  }
  std::unique_ptr<RecordingAviOutput> makeOutput(const Edit::Scene& scene) {
    return std::make_unique<RecordingAviOutput>(path().wstring(), scene, Plugin::OutputFile::Caches{video_, audio_});
  }
  std::filesystem::path path() const { return folder_ / "scene.avi"; }

  // The BGR byte of a frame's pixel.
  static uint8_t channel(const Media::ImageBuffer& image, uint32_t x, uint32_t y, int c) {
    // Pixels take 4 bytes and rows are pitch bytes apart, with c = 0 for blue, 1 for green and 2
    // for red. With a pitch of 256, the green of (2, 1) is at 256 + 8 + 1 = 265.
    return image.data()[static_cast<size_t>(y) * image.pitch + x * 4 + c];
  }

  static constexpr Pixel kBackground{0.25f, 0.5f, 0.75f, 1};
  std::optional<System::Singleton<Render::RenderService>> render_;
  Plugin::OutputVideoCache video_{0, 0};
  Plugin::OutputAudioCache audio_{0, 0};
  std::filesystem::path folder_;
};

TEST_F(OutputRenderTest, TheFileHoldsWhatTheRenderDelivered) {
  Edit::Scene& scene = makeOutputScene();
  // A plain file, and one of OpenDML parts: 9216-byte frames and 6408-byte blocks pass 20000 bytes
  // every two frames.
  for (const int64_t limit : {Plugin::AviFileSaveFile::kRiffLimit, int64_t{20000}}) {
    SCOPED_TRACE(limit);
    const auto output = makeOutput(scene);
    output->riffLimit = limit;
    ASSERT_EQ(output->frameCount, 3);
    // Three frames last 3 x 1001 / 30000 s; at 48000 Hz that is 4804.8 samples, rounded to 4805.
    ASSERT_EQ(output->sampleCount, 4805);
    ASSERT_TRUE(output->save());
    EXPECT_FALSE(output->failed);
    ASSERT_EQ(output->frames.size(), 3u);
    // AVIX marks the further RIFF parts of an OpenDML file, so it must be in the file with the
    // small limit and absent from the plain one.
    EXPECT_EQ(PluginTest::readAll(path()).find("AVIX") != std::string::npos, limit == 20000);

    // The pictures are the scene: the background, then the squares as they come in.
    const Media::ImageBuffer& last = *output->frames[2];
    ASSERT_EQ(last.width, 64u);
    ASSERT_EQ(last.height, 48);
    struct Probe {
      int32_t frame;
      uint32_t x, y;
      int blue, green, red;
    };
    // (48, 20) is probed twice, before and after the green square starts in frame 1. In frame 2,
    // (16, 20) is still red because it lies above the blue half, which begins at y 24; lower down
    // the blue layer would cover the red.
    const Probe probes[] = {
        {0, 2, 2, 191, 128, 64},                            // background (0.25, 0.5, 0.75)
        {0, 16, 24, 0, 0, 255},                             // the red square left of the centre
        {0, 48, 20, 191, 128, 64},                          // no green square yet
        {1, 48, 20, 0, 255, 0},    {2, 32, 40, 255, 0, 0},  // the blue lower half
        {2, 16, 20, 0, 0, 255},
    };
    for (const Probe& p : probes) {
      const Media::ImageBuffer& image = *output->frames[static_cast<size_t>(p.frame)];
      const std::string where =
          "frame " + std::to_string(p.frame) + " at " + std::to_string(p.x) + "," + std::to_string(p.y);
      EXPECT_NEAR(channel(image, p.x, p.y, 0), p.blue, 1) << where;
      EXPECT_NEAR(channel(image, p.x, p.y, 1), p.green, 1) << where;
      EXPECT_NEAR(channel(image, p.x, p.y, 2), p.red, 1) << where;
    }

    // The program's reader gives back every frame; the scene has no sound objects: silence whose
    // blocks add up to the range's samples.
    Plugin::AviFileReader reader;
    const auto input = reader.open(path().wstring(), 0);
    ASSERT_TRUE(input);
    ASSERT_EQ(input->frameCount, 3);
    EXPECT_EQ(input->sampleCount, 4805);
    for (int32_t n = 0; n < 3; ++n) {
      const auto got = input->readVideo(n);
      const Media::ImageBuffer& want = *output->frames[static_cast<size_t>(n)];
      ASSERT_TRUE(got);
      for (int32_t y = 0; y < want.height; ++y) {
        for (uint32_t x = 0; x < want.width; ++x) {
          for (int c = 0; c < 3; ++c) {
            // Exact, because the file holds uncompressed 24-bit pixels; the fourth byte is left
            // out of the comparison as it is not stored.
            ASSERT_EQ(got->data()[y * got->pitch + x * 4 + c], channel(want, x, static_cast<uint32_t>(y), c))
                << "frame " << n << " at " << x << "," << y;
          }
        }
      }
    }
    // 4 bytes for each of 4805 samples. A frame lasts 1601.6 samples, so blocks each rounded on
    // their own, 3 x 1602, would give 4806.
    EXPECT_EQ(output->sound, std::vector<uint8_t>(4805 * 4, 0));

    // The loop goes on instead of skipping the test: the checks above hold without ffmpeg, and the
    // second limit still has to be tried.
    if (!PluginTest::haveFfmpeg()) continue;
    // ffprobe prints the fields in its own order, not the one asked for, so the counted frames
    // come last.
    EXPECT_EQ(PluginTest::output("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                 "stream=nb_read_frames,width,height,r_frame_rate -of csv=p=0 '" +
                                 path().string() + "'"),
              "64,48,30000/1001,3\n");
    for (int32_t n = 0; n < 3; ++n) {
      const std::string decoded = PluginTest::ffmpegFrame(path(), n, "bgr24");
      const Media::ImageBuffer& want = *output->frames[static_cast<size_t>(n)];
      ASSERT_EQ(decoded.size(), 64u * 48 * 3);
      for (uint32_t y = 0; y < 48; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
          for (int c = 0; c < 3; ++c) {
            // The decoded rows are tight, 3 bytes per pixel, while the kept image has 4 and a
            // pitch. The cast matters where char is signed: 191 would be read as -65.
            ASSERT_EQ(static_cast<uint8_t>(decoded[(y * 64 + x) * 3 + c]), channel(want, x, y, c))
                << "frame " << n << " at " << x << "," << y;
          }
        }
      }
    }
    EXPECT_EQ(PluginTest::ffmpegSound(path(), "s16le"), std::string(4805 * 4, '\0'));
  }
}

TEST_F(OutputRenderTest, AnOutputSizeOfItsOwnIsScaledBeforeReadBack) {
  Edit::Scene& scene = makeOutputScene();
  // Half of 64 x 48 on both sides, so each point read below stands for the scene point at twice
  // its position: (8, 10) is (16, 20) in the red square, and (16, 20) is (32, 40) in the blue
  // half.
  scene.outputWidth = 32;
  scene.outputHeight = 24;
  const auto output = makeOutput(scene);
  ASSERT_TRUE(output->save());
  ASSERT_EQ(output->frames.size(), 3u);
  const Media::ImageBuffer& last = *output->frames[2];
  EXPECT_EQ(last.width, 32u);
  EXPECT_EQ(last.height, 24);
  // Away from the edges the halved picture keeps its colours.
  EXPECT_NEAR(channel(last, 1, 1, 0), 191, 1);
  EXPECT_NEAR(channel(last, 1, 1, 2), 64, 1);
  EXPECT_NEAR(channel(last, 16, 20, 0), 255, 1);
  EXPECT_NEAR(channel(last, 8, 10, 2), 255, 1);
  EXPECT_NEAR(channel(last, 24, 10, 1), 255, 1);
  Plugin::AviFileReader reader;
  const auto input = reader.open(path().wstring(), 0);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->width, 32);
  EXPECT_EQ(input->height, 24);
}

TEST_F(OutputRenderTest, AnAbortedOutputIsAValidFileOfTheFramesWritten) {
  Edit::Scene& scene = makeOutputScene();
  const auto output = makeOutput(scene);
  // Progress 1 raises the flag, and the file still ends up with two frames. Their sound is 2 x
  // 1601.6 = 3203.2 samples, rounded to 3203, and save() reports success.
  output->abortAt = 1;
  ASSERT_TRUE(output->save());
  Plugin::AviFileReader reader;
  const auto input = reader.open(path().wstring(), 0);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->frameCount, 2);
  EXPECT_EQ(input->sampleCount, 3203);
}

TEST_F(OutputRenderTest, ImageFilesHoldTheCursorFrameWithOrWithoutItsTransparency) {
  if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  System::Singleton<Media::ImageService> images;
  // A half-transparent red over a transparent background, in the frame's premultiplied form.
  Edit::Scene& scene = makeScene(1, {0, 0, 0, 0});
  scene.width = 32;
  scene.height = 16;
  scene.cursorFrame = 1;
  addObject(scene, 0,
            {std::make_shared<RenderTest::SolidInput>(Pixel{0.5f, 0, 0, 0.5f}, 32, 16),
             std::make_shared<RenderTest::OffsetOutput>()},
            1, 1);
  scene.lastFrame = 1;
  struct Case {
    StillOutput::Kind kind;
    const char* file;
    int red, alpha, tolerance;
  };
  // Premultiplied 0.5 red at alpha 0.5 divides back to full red, 255, with alpha 128. Over black
  // the premultiplied value stays as it is, 128, and alpha becomes 255. JPEG is lossy and gets a
  // wider tolerance.
  const Case cases[] = {
      {StillOutput::Kind::TransparentPng, "still.png", 255, 128, 1},  // straight colour with its alpha
      {StillOutput::Kind::OpaquePng, "opaque.png", 128, 255, 1},      // over black, opaque
      {StillOutput::Kind::Jpeg, "still.jpg", 128, 255, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path file = folder_ / c.file;
    StillOutput output(file.wstring(), scene, {video_, audio_}, c.kind);
    EXPECT_EQ(output.start, 1);
    ASSERT_TRUE(output.save());
    const std::string rgba =
        PluginTest::output("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt rgba -");
    ASSERT_EQ(rgba.size(), 32u * 16 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      ASSERT_NEAR(static_cast<uint8_t>(rgba[i]), c.red, c.tolerance) << i / 4;
      ASSERT_NEAR(static_cast<uint8_t>(rgba[i + 1]), 0, c.tolerance) << i / 4;
      ASSERT_NEAR(static_cast<uint8_t>(rgba[i + 2]), 0, c.tolerance) << i / 4;
      ASSERT_NEAR(static_cast<uint8_t>(rgba[i + 3]), c.alpha, 1) << i / 4;
    }
  }
  // A cursor frame the render does not deliver writes no file: a scene without that frame's
  // objects still renders, so the missing picture comes from a render service that is gone.
  render_.reset();
  const std::filesystem::path none = folder_ / "none.png";
  StillOutput output(none.wstring(), scene, {video_, audio_}, StillOutput::Kind::TransparentPng);
  EXPECT_FALSE(output.save());
  EXPECT_TRUE(output.failed);
  EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace

TEST_F(OutputRenderTest, AFrameThatLostAnObjectToAPlugInFailsTheOutputAndIsNamedAtItsEnd) {
  constexpr int32_t kInvert = 1, kCrash = 4, kSetSize = 8;  // the test filter's modes
  FilterTest::LoadedPlugin filter("filter_plugin");
  System::Singleton<Setting::UserSettingFile> settings;
  System::Singleton<Plugin::OutputService> service;
  TestSupport::HandOffReceiver receiver(
      [](Event::EventCommandType command, intptr_t payload) { Event::EventService::releasePayload(command, payload); });
  Edit::Scene& scene = makeOutputScene();
  // A white square in the middle of frame 1 only, through the filter plug-in (inverted: black).
  const auto effect = filter.makeEffect();
  // Start and end are both frame 1, so frames 0 and 2 do not involve the plug-in and exactly one
  // frame can fail.
  addObject(scene, 3,
            {std::make_shared<RenderTest::SolidInput>(Pixel{1, 1, 1, 1}, 8, 8),
             std::make_shared<RenderTest::OffsetOutput>(), effect},
            1, 1);
  std::shared_ptr<RecordingAviOutput> output;
  service->registerPlugin(std::make_shared<MadeWriter>([&] {
    output = std::make_shared<RecordingAviOutput>(
        path().wstring(), scene, Plugin::OutputFile::Caches{service->videoCache(), service->audioCache()});
    return output;
  }));
  // A newly registered writer is last in the list, whatever the service held before it.
  const auto index = static_cast<int32_t>(service->plugins().size()) - 1;

  struct Case {
    const char* name;
    int32_t mode;
    int32_t width, height;  // of the plug-in's image (kSetSize)
    bool drawn;
  };
  // The case that draws comes last, after two failed exports, so it also shows that a failure does
  // not carry over.
  const Case cases[] = {
      {"a fault in the plug-in", kCrash, 0, 0, false},
      {"an image without pixels", kSetSize, 0, 0, false},
      {"drawn", kInvert, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterTest::setMode(*effect, c.mode);
    filter.state().setWidth = c.width;
    filter.state().setHeight = c.height;
    TestSupport::LogCapture log;
    // The export runs on the service's worker: it has to be waited for before outputFileEnd, which
    // writes the closing log line checked below.
    service->outputFile(index);
    service->worker().waitTasks();
    service->outputFileEnd();
    receiver.drain();
    ASSERT_TRUE(output);
    ASSERT_EQ(output->frames.size(), 3u);
    // The middle of frame 1: the black square, or the background where it is missing.
    const Media::ImageBuffer& middle = *output->frames[1];
    // The 8 x 8 square covers x 28 to 35 around (32, 24), between the red square, which ends at
    // 23, and the green one, which begins at 40, so the background shows when it is missing.
    EXPECT_NEAR(channel(middle, 32, 24, 0), c.drawn ? 0 : 191, 1);
    EXPECT_NEAR(channel(middle, 32, 24, 2), c.drawn ? 0 : 64, 1);

    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    const auto& last = lines.back();
    EXPECT_EQ(last.place, "Plugin::OutputService::outputFileEnd");
    if (c.drawn) {
      EXPECT_EQ(last.type, "INFO");
      EXPECT_EQ(last.text, "export file complete");
      EXPECT_TRUE(log.texts("WARN", "Plugin::OutputFile").empty());
      continue;
    }
    EXPECT_EQ(last.type, "ERROR");
    EXPECT_EQ(last.text, "export file failed");
    const auto& named = lines[lines.size() - 2];
    EXPECT_EQ(named.type, "ERROR");
    EXPECT_EQ(named.text, "frames a plug-in failed to render: 1");
    EXPECT_EQ(
        log.texts("WARN", "Plugin::OutputFile"),
        std::vector<std::string>{"frame 1: a plug-in failed during the render, the picture lacks what it was to give"});
    // The file is kept whole, the frame as it was rendered.
    Plugin::AviFileReader reader;
    const auto input = reader.open(path().wstring(), 0);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->frameCount, 3);
  }
}
