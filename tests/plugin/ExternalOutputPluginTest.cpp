/*
 * Runs external output plug-ins from real test libraries against a computed render and compares
 * what they received with what that render gave. LoadedOutput opens a library and hands out its
 * table and its recorded state. The fixture's makeOutput() joins a writer on that table, the scene
 * and renderer() into one output, whose save() lets the plug-in pull pictures and sound. Rendered
 * bytes follow from frame, position and channel, so a test can work out the expected ones by
 * itself. The scene has to be set before makeOutput(), and the library has to stay open while its
 * table or state is used.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/ExternalOutputPlugin.h"
#include "plugin/OutputService.h"
#include "project/Scene.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

namespace fs = std::filesystem;
using Plugin::ExternalOutputFile;
using Plugin::ExternalOutputPlugin;
using Plugin::OutputPlugin;
using Plugin::OutputService;

// What the test plug-in records (plugins/output_plugin.c).
struct TestState {
  // state() casts the library's pointer to this struct, so the fields must keep the order and
  // types of the plug-in's own struct; a field added on one side alone would shift those behind
  // it.
  OUTPUT_INFO info;
  int32_t configs;
  uint8_t yuy2Row[64];
  uint8_t rgbLastRow[64];
  uint8_t rgbAgainRow[64];
  int32_t readPastEnd;
  int32_t readAtEnd;
  int32_t readFormat2;
  bool aborted;
  int32_t hugeRead;
  bool hugeNull;
  int16_t hugeSamples[8];
  int32_t smallRead;
  int16_t smallSamples[8];
  bool farFrameNull;
  uint8_t farFrameRow[16];
};

// The test plug-in, opened by the test and registered from its table.
class LoadedOutput {
 public:
  // A failed open is only recorded as a test failure, since a constructor cannot use ASSERT;
  // handle_ then stays null and the destructor skips the close.
  explicit LoadedOutput(const std::string& name) {
    std::string reason;
    handle_ = Platform::DynamicLibrary::open(PluginTest::pluginFile(name).string(), reason);
    EXPECT_NE(handle_, nullptr) << reason;
  }
  ~LoadedOutput() {
    std::string reason;
    if (handle_) Platform::DynamicLibrary::close(handle_, reason);
  }
  // Looks the exported function up and calls it at once, on each use. The result may be used only
  // while this object lives, because the destructor closes the library.
  OUTPUT_PLUGIN_TABLE* table() const { return get<OUTPUT_PLUGIN_TABLE* (*)()>("GetOutputPluginTable")(); }
  TestState& state() const { return *get<TestState* (*)()>("GetTestState")(); }

 private:
  template <typename F>
  F get(const char* name) const {
    std::string reason;
    return reinterpret_cast<F>(Platform::DynamicLibrary::symbol(handle_, name, reason));
  }
  void* handle_ = nullptr;
};

// Frame f's picture: pixel (x, y) is (b, g, r) = (f, y, x) with the fourth byte 0; a YUY2 frame is
// the bytes (f, y, x, 7) per pixel pair.
std::shared_ptr<Media::ImageBuffer> renderedFrame(int32_t frame, int32_t format, uint32_t w, uint32_t h) {
  auto image = Media::ImageBuffer::create(format, w, static_cast<int32_t>(h), 0);
  for (uint32_t y = 0; y < h; ++y) {
    // Rows are stepped by pitch, not by width times pixel size, since a buffer row may be longer
    // than its pixels.
    uint8_t* row = image->data() + y * static_cast<uint32_t>(image->pitch);
    for (uint32_t x = 0; x < w; ++x) {
      if (format == 107) {
        // One YUY2 pair covers two pixels in four bytes, so only even x writes: x = 2 puts (f, y,
        // 2, 7) at byte 4 of the row and x = 3 adds nothing. The fixture's width of 6 gives three
        // whole pairs.
        if (x % 2 == 0) {
          const uint8_t pair[4] = {static_cast<uint8_t>(frame), static_cast<uint8_t>(y), static_cast<uint8_t>(x), 7};
          std::memcpy(row + x * 2, pair, 4);
        }
      } else {
        const uint8_t pixel[4] = {static_cast<uint8_t>(frame), static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0};
        std::memcpy(row + x * 4, pixel, 4);
      }
    }
  }
  return image;
}

// The 16-bit stereo sample s of channel c the render gives.
int16_t renderedSample(int64_t s, int c) { return static_cast<int16_t>((s * 3 + c) & 0x7FFF); }

class ExternalOutputTest : public testing::Test {
 protected:
  // Five frames (0 to 4) at 10 frames and 4000 samples per second give 400 samples a frame, 2000
  // in all. A width of 6 makes a 24-bit row 18 bytes long, which is no multiple of 4, so row
  // padding shows up in the results.
  void SetUp() override {
    scene.width = 6;
    scene.height = 3;
    scene.videoRate = 10;
    scene.videoScale = 1;
    scene.audioRate = 4000;
    scene.lastFrame = 4;
    scene.outputAudio = true;
    folder = TestSupport::makeScratchFolder("external-output");
    service().hooks.showTrayNotification = [this](const std::wstring& text) { balloons.push_back(text); };
  }
  // The hook captures the fixture and writes to balloons, which is destroyed before holder, so it
  // has to be taken out of the service first.
  void TearDown() override { service().hooks = {}; }

  static OutputService& service() { return OutputService::get(); }

  // What the stand-in render gives for a frame: pictures and sound computed above.
  Plugin::OutputFile::Renderer renderer() {
    // The video part depends on its arguments alone, while the audio part reads the scene through
    // this on each call: the scene must keep its rates as long as an output uses the renderer.
    Plugin::OutputFile::Renderer r;
    r.video = [](int32_t, int32_t frame, int32_t format, bool, uint32_t w, uint32_t h) {
      return renderedFrame(frame, format, w, h);
    };
    r.audio = [this](int32_t, int32_t frame, int32_t formatTag) {
      auto raw = std::make_shared<Media::RawAudioBuffer>();
      const int64_t first = firstSample(frame);
      // The count is the distance between two frame starts, so neighbouring frames join without
      // gap or overlap even where firstSample() rounds down.
      const int64_t count = firstSample(frame + 1) - first;
      raw->formatTag = formatTag;
      raw->bitsPerSample = 16;
      raw->channels = 2;
      raw->blockAlign = 4;
      raw->data.allocMemory(static_cast<uint32_t>(count * 4));
      raw->data.setSize(static_cast<uint32_t>(count * 4));
      raw->sampleCount = static_cast<int32_t>(count);
      auto* out = static_cast<int16_t*>(raw->data.data());
      for (int64_t i = 0; i < count; ++i) {
        out[i * 2] = renderedSample(first + i, 0);
        out[i * 2 + 1] = renderedSample(first + i, 1);
      }
      return raw;
    };
    return r;
  }
  // The 64-bit frame makes the whole product 64-bit: 1001 × 3072000 = 3075072000 would not fit in
  // an int32_t. With the default scene frame 1 starts at 1 × 4000 × 1 / 10 = 400.
  int64_t firstSample(int64_t frame) const { return frame * scene.audioRate * scene.videoScale / scene.videoRate; }
  std::shared_ptr<ExternalOutputFile> makeOutput(ExternalOutputPlugin& writer, const std::string& name) {
    return std::make_shared<ExternalOutputFile>(
        (folder / name).wstring(), writer, scene,
        Plugin::OutputFile::Caches{service().videoCache(), service().audioCache()}, renderer());
  }

  TestSupport::LogCapture log;
  System::Singleton<Setting::UserSettingFile> settings;
  // Built with the fixture, so service() and its caches are there from SetUp() on. Being declared
  // after log and settings, it is destroyed before them.
  std::optional<System::Singleton<OutputService>> holder{std::in_place};
  Edit::Scene scene{1, 0};
  fs::path folder;
  std::vector<std::wstring> balloons;
};

TEST_F(ExternalOutputTest, TheTableGivesTheWritersFlagsTextsAndSettings) {
  struct Case {
    const char* plugin;
    int32_t flags;
    const wchar_t* settingText;
  };
  const Case cases[] = {
      {"output_plugin", OutputPlugin::Video | OutputPlugin::Audio | OutputPlugin::HasSetting, L"quality 9"},
      {"output_flag0", OutputPlugin::Video | OutputPlugin::Audio, L""},
      {"output_image", OutputPlugin::SingleImage | OutputPlugin::HasSetting, L"quality 9"},
  };
  for (const Case& c : cases) {
    LoadedOutput loaded(c.plugin);
    ExternalOutputPlugin writer(loaded.table());
    EXPECT_EQ(writer.flags, c.flags) << c.plugin;
    EXPECT_EQ(writer.name, L"Test Output");
    EXPECT_EQ(writer.information, L"test output plug-in");
    // The length is given because the filter holds null characters, at which a plain literal would
    // be cut: 11 characters and a null, 5 characters and a null, then the closing null make 19.
    EXPECT_EQ(writer.fileFilter, std::wstring(L"Raw (*.raw)\0*.raw\0\0", 19));
    EXPECT_EQ(writer.getSettingText(), c.settingText) << c.plugin;
    // Only the difference counts, so a call made while the writer was built does not disturb the
    // check. A writer without HasSetting must not reach the plug-in's dialog at all.
    const int32_t configs = loaded.state().configs;
    writer.showSetting(nullptr);
    EXPECT_EQ(loaded.state().configs, configs + (c.flags & OutputPlugin::HasSetting ? 1 : 0)) << c.plugin;
  }
}

TEST_F(ExternalOutputTest, APluginPullingEveryFrameAndSampleWritesWhatTheRenderGave) {
  LoadedOutput loaded("output_plugin");
  ExternalOutputPlugin writer(loaded.table());
  // Frames 0 to 3 make 4 frames and 4 × 400 = 1600 stereo samples, the counts expected below.
  scene.lastFrame = 3;
  const auto output = makeOutput(writer, "all.raw");
  ASSERT_TRUE(output->save());
  EXPECT_FALSE(output->failed.load());
  const OUTPUT_INFO& info = loaded.state().info;
  EXPECT_EQ(info.flag, 3);
  EXPECT_EQ(info.width, 6);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.rate, 10);
  EXPECT_EQ(info.scale, 1);
  EXPECT_EQ(info.frame_count, 4);
  EXPECT_EQ(info.audio_rate, 4000);
  EXPECT_EQ(info.audio_channels, 2);
  EXPECT_EQ(info.audio_sample_count, 1600);
  EXPECT_EQ(output->framesDone.load(), 4u);

  // 24-bit rows from the bottom, padded to 4 bytes; then the stereo samples.
  std::string expected;
  // Each frame gives three rows of 18 bytes plus 2 zero bytes, 60 in all, so the four pictures
  // take 240 bytes and the sound follows with 1600 × 4 = 6400.
  for (int32_t f = 0; f < 4; ++f) {
    for (int32_t y = 2; y >= 0; --y) {
      for (int32_t x = 0; x < 6; ++x) expected += {static_cast<char>(f), static_cast<char>(y), static_cast<char>(x)};
      expected += std::string(2, '\0');
    }
  }
  for (int64_t s = 0; s < 1600; ++s) {
    for (int c = 0; c < 2; ++c) {
      const int16_t v = renderedSample(s, c);
      expected.append(reinterpret_cast<const char*>(&v), 2);
    }
  }
  EXPECT_EQ(PluginTest::readText(folder / "all.raw"), expected);
}

TEST_F(ExternalOutputTest, TheCallbacksAnswerFormatsRangesAndAbortAsThePluginAsks) {
  LoadedOutput loaded("output_plugin");
  ExternalOutputPlugin writer(loaded.table());
  const auto output = makeOutput(writer, "calls.probe");
  // Set before save() so that the plug-in finds it whenever it asks. The flag alone does not make
  // save() return false; the plug-in is told and goes on to its other requests.
  output->abortFlag = true;
  ASSERT_TRUE(output->save());
  const TestState& s = loaded.state();
  // YUY2 rows from the top: (frame, y, x, 7) per pixel pair of the first row.
  EXPECT_EQ(std::vector<int>(s.yuy2Row, s.yuy2Row + 8), (std::vector<int>{0, 0, 0, 7, 0, 0, 2, 7}));
  // The last 24-bit row of frame 1 is the top of its picture.
  EXPECT_EQ(std::vector<int>(s.rgbLastRow, s.rgbLastRow + 6), (std::vector<int>{1, 0, 0, 1, 0, 1}));
  // Frame 0 again, in another format than the one it was first read in.
  EXPECT_EQ(std::vector<int>(s.rgbAgainRow, s.rgbAgainRow + 9), (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, 2}));
  // Asking for frame 0 in two formats is legal and must not leave a warning.
  EXPECT_TRUE(log.texts("WARN", "Plugin::ExternalOutputFile::getVideo").empty());
  // The scene's sound ends after sample 1999: a read at the end still gets its 10 samples, one
  // past the end gets none, and neither does one in the unknown format.
  EXPECT_EQ(s.readAtEnd, 10);
  EXPECT_EQ(s.readPastEnd, 0);
  EXPECT_EQ(s.readFormat2, 0);
  EXPECT_TRUE(s.aborted);
  // The unknown format was the plug-in's mistake: the output counts as failed, with its WARN line.
  EXPECT_TRUE(output->failed.load());
  EXPECT_FALSE(log.texts("WARN", "Plugin::ExternalOutputFile::getAudio").empty());
}

TEST_F(ExternalOutputTest, ASingleImageWriterGetsTheCursorFrameAlone) {
  LoadedOutput loaded("output_image");
  ExternalOutputPlugin writer(loaded.table());
  // Neither the first nor the last frame, so a writer that took either of those would be noticed.
  scene.cursorFrame = 2;
  const auto output = makeOutput(writer, "one.raw");
  ASSERT_TRUE(output->save());
  const OUTPUT_INFO& info = loaded.state().info;
  EXPECT_EQ(info.frame_count, 1);
  EXPECT_EQ(info.flag, 1);
  EXPECT_EQ(info.audio_sample_count, 0);
  const std::string written = PluginTest::readText(folder / "one.raw");
  ASSERT_EQ(written.size(), 60u);  // three rows of 18 bytes padded to 20
  // The first byte is the blue value of the bottom row, which renderedFrame() sets to the frame
  // number.
  EXPECT_EQ(written[0], 2);
}

TEST_F(ExternalOutputTest, AFalseAnswerOrAFaultEndsTheOutputAsFailedWithoutTheBalloon) {
  LoadedOutput loaded("output_plugin");
  struct Case {
    const char* file;
  };
  // Both cases use the same library and table; the file name is all that differs, and the
  // plug-in's behaviour follows from it.
  for (const Case c : {Case{"refused.false"}, Case{"faulty.crash"}}) {
    // A writer whose picker chose the file.
    class Chosen final : public ExternalOutputPlugin {
     public:
      Chosen(OUTPUT_PLUGIN_TABLE* table, std::function<std::shared_ptr<Plugin::OutputFile>(ExternalOutputPlugin&)> make)
          : ExternalOutputPlugin(table), make_(std::move(make)) {}
      using ExternalOutputPlugin::createOutputFile;
      // Replaces the call without arguments, so no picker opens. The using line above keeps the
      // base class's other overloads visible, which this override would otherwise hide.
      std::shared_ptr<Plugin::OutputFile> createOutputFile() override { return make_(*this); }

     private:
      std::function<std::shared_ptr<Plugin::OutputFile>(ExternalOutputPlugin&)> make_;
    };
    TestSupport::MessageBoxRecorder boxes;
    // The case is captured by value because the registered writer stays in the service after this
    // pass of the loop has ended.
    service().registerPlugin(
        std::make_shared<Chosen>(loaded.table(), [this, c](ExternalOutputPlugin& w) { return makeOutput(w, c.file); }));
    balloons.clear();
    // The writer just registered is the last in the list, hence size - 1 as its index.
    service().outputFile(static_cast<int32_t>(service().plugins().size()) - 1);
    // The output runs on the worker, so its result must be in before outputFileEnd() reports it.
    service().worker().waitTasks();
    service().outputFileEnd();
    EXPECT_TRUE(balloons.empty()) << c.file;
    EXPECT_FALSE(log.texts("ERROR", "Plugin::OutputService::outputFileEnd").empty()) << c.file;
  }
  bool faultLogged = false;
  for (const auto& line : log.lines()) {
    // Comparing with 0 asks for a line that begins with this text; what follows it is left open.
    faultLogged |= line.type == "ERROR" && line.text.find(
                                               "table.func_output() structured exception in "
                                               "Plugin::ExternalOutputFile::save()") == 0;
  }
  EXPECT_TRUE(faultLogged);
  EXPECT_FALSE(log.texts("WARN", "Plugin::ExternalOutputFile::save").empty());
}

TEST_F(ExternalOutputTest, OutputsLongerThanThirtyTwoBitSamplesAreCutNotWrapped) {
  LoadedOutput loaded("output_plugin");
  ExternalOutputPlugin writer(loaded.table());
  // 1001 frames of one second at 3072000 samples each make 3075072000 samples, more than the
  // 2147483647 that audio_sample_count can hold, so the count must stop at that limit.
  scene.audioRate = 3072000;
  scene.videoRate = 1;
  scene.lastFrame = 1000;  // 1001 seconds: past 2^31 samples
  const auto output = makeOutput(writer, "long.false");
  output->save();
  EXPECT_EQ(loaded.state().info.audio_sample_count, INT32_MAX);
}

// A request whose byte count passes 32 bits is served up to the end of the scene's sound, or refused
// when even that is too large; a frame number past the end is the last frame.
TEST_F(ExternalOutputTest, LongRequestsAreServedToTheEndOrRefusedNeverWrapped) {
  LoadedOutput loaded("output_plugin");
  ExternalOutputPlugin writer(loaded.table());
  struct Case {
    int32_t audioRate;
    int32_t videoRate;
    int32_t lastFrame;
    int32_t rangeStart;
    bool served;  // the scene holds fewer samples than the request from sample 0
  };
  // The first case has 2000 samples and a range from frame 1, which leaves 2000 - 400 = 1600 to
  // serve. The second range still holds 999 × 3072000 = 3068928000 samples, at 4 bytes each far
  // beyond 32 bits, so the request is refused.
  for (const Case c : {Case{4000, 10, 4, 1, true}, Case{3072000, 1, 1000, 2, false}}) {
    scene.audioRate = c.audioRate;
    scene.videoRate = c.videoRate;
    scene.lastFrame = c.lastFrame;
    scene.rangeStart = c.rangeStart;
    scene.rangeEnd = c.lastFrame;
    TestState& s = loaded.state();
    // The library stays loaded for both cases, so the record is cleared; otherwise values from the
    // first could pass for results of the second.
    s = TestState{};
    // The log also keeps its lines across cases, so the refused case has to add to this number.
    const size_t warned = log.texts("WARN", "Plugin::ExternalOutputFile::getAudio").size();
    const auto output = makeOutput(writer, "long.huge");
    ASSERT_TRUE(output->save()) << c.audioRate;
    // Sample 0 of the output is the first sample of the range, not of the scene: 400 in the first
    // case, 2 × 3072000 = 6144000 in the second.
    const int64_t first = firstSample(c.rangeStart);
    if (c.served) {
      EXPECT_EQ(s.hugeRead, firstSample(c.lastFrame + 1) - first);
      ASSERT_FALSE(s.hugeNull);
      // Samples are interleaved, so i / 2 is the sample and i % 2 the channel: with first = 400
      // the values begin 1200, 1201, 1203, 1204.
      for (int i = 0; i < 8; ++i) EXPECT_EQ(s.hugeSamples[i], renderedSample(first + i / 2, i % 2)) << i;
      EXPECT_FALSE(output->failed.load());
    } else {
      EXPECT_EQ(s.hugeRead, 0);
      EXPECT_TRUE(s.hugeNull);
      EXPECT_TRUE(output->failed.load()) << "the refused request is the plug-in's error";
      EXPECT_GT(log.texts("WARN", "Plugin::ExternalOutputFile::getAudio").size(), warned);
    }
    // The output goes on: a small request after it is served.
    ASSERT_EQ(s.smallRead, 4) << c.audioRate;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.smallSamples[i], renderedSample(first + i / 2, i % 2)) << i;
    // The bottom row of the last frame comes first in the DIB: (b, g, r) = (frame, height - 1, x).
    ASSERT_FALSE(s.farFrameNull);
    // renderedFrame() keeps the low byte of the frame number, so frame 1000 shows as 232. The 2 is
    // the bottom row's y in a picture of height 3.
    EXPECT_EQ(std::vector<int>(s.farFrameRow, s.farFrameRow + 6),
              (std::vector<int>{c.lastFrame & 0xFF, 2, 0, c.lastFrame & 0xFF, 2, 1}));
  }
}

using ExternalOutputScanTest = PluginTest::ModuleServiceTest;

TEST_F(ExternalOutputScanTest, TrustedPluginFilesJoinTheBuiltInWriters) {
  fs::create_directories(data / "Plugin" / "sub");
  fs::copy_file(PluginTest::pluginFile("output_plugin"), data / "Plugin" / "sub" / "raw.kno2");
  // A filter plug-in under the output extension has no output table: shown and skipped.
  fs::copy_file(PluginTest::pluginFile("filter_plugin"), data / "Plugin" / "wrong.kno2");
  startService(true);
  // The recorder must exist before the service, because plug-in files are registered, and failures
  // shown, while the service is being constructed.
  TestSupport::MessageBoxRecorder boxes;
  System::Singleton<OutputService> output;
  const auto& writers = output->plugins();
  // Four built-in writers come first. The refused file takes no place in the list, so the good one
  // gets index and order 4.
  ASSERT_EQ(writers.size(), 5u);
  EXPECT_EQ(writers[4]->name, L"Test Output");
  EXPECT_EQ(writers[4]->order, 4);
  // Trust is asked for both files, also the one that then fails to register, and the file in the
  // top folder comes before the one in the subfolder.
  EXPECT_EQ(askedTrust(), (std::vector<std::wstring>{L"wrong.kno2", L"sub\\raw.kno2"}));
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("failed to register output plugin. [class Plugin::ExternalOutputPlugin]"),
            std::string::npos)
      << boxes.requests[0].text;
  EXPECT_NE(boxes.requests[0].text.find("GetProcAddress"), std::string::npos);
  // Only the external plug-in is listed here; the four built-in writers are not.
  const auto info = output->getPluginInfoList();
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].information, L"test output plug-in");
}

TEST(ExternalOutputTableTest, ANullTextIsRefusedWithItsField) {
  OUTPUT_PLUGIN_TABLE table{};
  table.name = u"Named";
  table.filefilter = u"\0";
  table.information = nullptr;
  try {
    ExternalOutputPlugin::initializeExternalOutputPlugin(&table);
    // Reached only when nothing was thrown, which would mean the null text was accepted.
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("OUTPUT_PLUGIN_TABLE.information is null"), std::string::npos);
  }
  table.information = u"";
  // With a non-null text the same table is accepted. Its flag was zero-initialized and comes back
  // as 3, picture and sound.
  EXPECT_EQ(ExternalOutputPlugin::initializeExternalOutputPlugin(&table).table.flag, 3);
}

}  // namespace
