/*
 * Drives built test plug-ins through the input service and checks what the host makes of their
 * answers. A test installs a plug-in, starts the services, writes a small binary description as a
 * ".tin" file and opens it; the plug-in reads that description and produces predictable pixels and
 * samples from it. A second handle on the same module exposes the plug-in's own counters, so a
 * test can also see which calls reached it. Installing has to come before starting, because the
 * plug-in folder is scanned at start, and the counters are looked up after that. The last test
 * needs none of this and hands a table straight to the plug-in class.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/ExternalInputPlugin.h"
#include "plugin/InputService.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

namespace fs = std::filesystem;
using Plugin::InputFile;
using Plugin::InputService;
using Plugin::MediaKind;

// Packs the first character into the lowest byte, so the code reads in order in little-endian
// memory: 'Y','U','Y','2' gives 0x32595559.
constexpr uint32_t fourcc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
         static_cast<uint32_t>(d) << 24;
}

// The file the test plug-in opens (plugins/input_plugin.c).
struct TestMedia {
  // The struct is written to disk byte for byte, so the order and width of the fields are the file
  // format and must change together with the plug-in's. The default 3 gives video and sound, 2
  // gives sound without video, and adding 0x10 makes the file convert times itself.
  int32_t infoFlag = 3;
  uint32_t compression = 0;
  int32_t bitCount = 24;
  int32_t width = 6;
  int32_t height = 4;
  int32_t rate = 30;
  int32_t scale = 1;
  int32_t frames = 40;
  int32_t audioTag = 1;
  int32_t audioBits = 16;
  int32_t audioChannels = 2;
  int32_t audioRate = 8000;
  // Three seconds at the default rate, so one-second blocks 0 to 2 contain sound.
  int32_t audioSamples = 8000 * 3;
  int32_t videoTracks = 0;
  int32_t audioTracks = 0;
  // Reading the frame with this number faults inside the plug-in; -1 matches none of the frames
  // read here.
  int32_t crashFrame = -1;
};

// What the test plug-in records.
struct TestState {
  // This is a view of memory inside the plug-in, reached through a cast pointer, so the layout
  // must match the plug-in's own. The counters are atomic because several threads may be in the
  // plug-in at once.
  std::atomic<int> inside;
  std::atomic<int> mostInside;
  std::atomic<int> calls;
  std::atomic<int> setTrackCalls;
  std::atomic<int> closes;
  int32_t selected[2];
  int32_t lastAudioStart;
  int32_t lastAudioLength;
};

// The sample the plug-in writes, as the float the block holds.
float expectedSample(int64_t index, int channel, const TestMedia& media) {
  // A ramp from -1000 to 999 that differs per channel. Sample 8000 of channel 1 gives (56000 + 3)
  // % 2000 - 1000 = -997.
  const int v = static_cast<int>((index * 7 + channel * 3) % 2000) - 1000;
  if (media.audioTag == 3) return static_cast<float>(v) / 1000.0f;
  // 256 / 8388608 equals 1 / 32768, so 24-bit sound yields the same floats as 16-bit sound.
  if (media.audioBits == 24) return static_cast<float>(v * 256) / 8388608.0f;
  return static_cast<float>(v) / 32768.0f;
}

// Expands a 16-bit half float. The sign bit is not read and the top exponent gets no special
// treatment, so it takes finite values from zero up. For 200 the exponent field is 22 and the
// mantissa 576, giving (576 + 1024) * 2^(22 - 25) = 200.
float halfToFloat(uint16_t h) {
  const int exponent = (h >> 10) & 0x1F;
  const int mantissa = h & 0x3FF;
  // Zero and subnormals have no implied leading bit, so frame 0 comes out as exactly 0.
  if (exponent == 0) return std::ldexp(static_cast<float>(mantissa), -24);
  return std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
}

class ExternalInputPluginTest : public PluginTest::ModuleServiceTest {
 protected:
  // Undoes startInput in reverse: the input service goes first, while the module service it was
  // started on still exists. The pinned handles are closed after it, and references from state()
  // end there.
  void TearDown() override {
    input_.reset();
    for (void* handle : pinned_) {
      std::string reason;
      Platform::DynamicLibrary::close(handle, reason);
    }
    ModuleServiceTest::TearDown();
  }

  // Copies a built test plug-in into the data folder's plug-in folder as "<name>.kni2".
  fs::path install(const std::string& name) {
    const fs::path target = data / "Plugin" / (name + ".kni2");
    fs::create_directories(target.parent_path());
    fs::copy_file(PluginTest::pluginFile(name), target, fs::copy_options::overwrite_existing);
    return target;
  }
  // The module service (trusting every plug-in) and the input service scanning the folder.
  InputService& startInput() {
    // The module service has to run before the input service is created, and plug-ins installed
    // after this call are not seen by its scan.
    startService(true);
    input_ = std::make_unique<System::Singleton<InputService>>();
    InputService::get().updateExtTypeList();
    return InputService::get();
  }
  // The installed plug-in's own records (the host's handle to it stays open while this one is).
  TestState& state(const fs::path& installed) {
    std::string reason;
    // Opening the same path yields the module the host already loaded, so the returned records are
    // the ones its calls update. Each call adds a handle, which TearDown closes.
    void* handle = Platform::DynamicLibrary::open(installed.string(), reason);
    EXPECT_NE(handle, nullptr) << reason;
    pinned_.push_back(handle);
    auto get = reinterpret_cast<TestState* (*)()>(Platform::DynamicLibrary::symbol(handle, "GetTestState", reason));
    return *get();
  }
  std::wstring media(const char* name, const TestMedia& description) {
    const fs::path path = root / name;
    // The stream is a temporary, so the file is flushed and closed before the path is returned. A
    // repeated name overwrites the earlier file, so tests with several descriptions give each its
    // own name.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&description), sizeof(description));
    return path.wstring();
  }

 private:
  // Its lifetime is that of the singleton: InputService::get() is usable from startInput until
  // TearDown.
  std::unique_ptr<System::Singleton<InputService>> input_;
  std::vector<void*> pinned_;
};

// The plug-in writes frame, row and column numbers into the pixels, so flipped rows, swapped
// components or a wrong frame show up as wrong numbers.
TEST_F(ExternalInputPluginTest, FramesComeInEachPixelLayoutWithTheirRowsInOrder) {
  install("input_plugin");
  InputService& input = startInput();
  struct Case {
    uint32_t compression;
    int32_t bitCount;
    int32_t format;      // of the image handed back
    int32_t components;  // per pixel of the image
    int32_t size;        // bytes per component
  };
  const Case cases[] = {
      {0, 24, 88, 4, 1},
      {0, 32, 87, 4, 1},
      {fourcc('Y', 'U', 'Y', '2'), 16, 107, 2, 1},
      {fourcc('P', 'A', '6', '4'), 64, 11, 4, 2},
      {fourcc('H', 'F', '6', '4'), 64, 10, 4, 2},
      {fourcc('Y', 'C', '4', '8'), 48, 13, 4, 2},
  };
  int index = 0;
  for (const Case& c : cases) {
    TestMedia description;
    description.compression = c.compression;
    description.bitCount = c.bitCount;
    // An odd width pads the RGB rows.
    description.width = 6;
    // With rows aligned to four bytes, six 24-bit pixels take 18 bytes and are padded to 20, so
    // ignoring the padding would shift rows 1 and 2.
    description.height = 3;
    const std::wstring path = media(("layout" + std::to_string(index++) + ".tin").c_str(), description);
    const auto file = input.getFileHandle(path, MediaKind::Video);
    ASSERT_TRUE(file) << c.format;
    EXPECT_EQ(file->format, c.format);
    EXPECT_EQ(file->frameCount, 40);
    // The first, a middle and the last of the default 40 frames.
    for (const int32_t frame : {0, 17, 39}) {
      const auto image = file->readVideo(frame);
      ASSERT_TRUE(image);
      ASSERT_EQ(image->format, c.format);
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
          // Rows are stepped by the pitch, which may exceed the visible width. In a layout of four
          // 2-byte components, x = 2 lies 16 bytes into its row.
          const uint8_t* at = image->data() + y * image->pitch + x * c.components * c.size;
          // Turns a stored component back into the plain number the plug-in meant, so one expected
          // list serves all layouts.
          auto component = [&](int i) -> double {
            if (c.size == 1) return at[i];
            uint16_t v = 0;
            std::memcpy(&v, at + i * 2, 2);
            if (c.format == 10) return halfToFloat(v);
            // An 8-bit value widened to 16 bits is multiplied by 257: 200 is stored as 51400 and
            // divides back exactly.
            if (c.format == 11) return v / 257.0;
            return static_cast<int16_t>(v);
          };
          // (frame, y, x, 200) at pixel (x, y); YUY2 pairs carry (frame, y) and (x, 200).
          std::vector<double> expected = {double(frame), double(y), double(x), 200};
          // The 24-bit and 48-bit sources carry three components per pixel, so the fourth one in
          // the image is expected to be 0.
          if (c.format == 88) expected[3] = 0;
          if (c.format == 13) expected[3] = 0;
          if (c.format == 107)
            expected = (x & 1) ? std::vector<double>{double(x), 200} : std::vector<double>{double(frame), double(y)};
          // The expected list for format 107 has two entries, matching its component count, so
          // this loop stays inside it. Exact comparison works because all the values are small
          // whole numbers that each layout holds without rounding.
          for (int i = 0; i < c.components; ++i) {
            EXPECT_EQ(component(i), expected[i])
                << c.format << " frame " << frame << " (" << x << "," << y << ") #" << i;
          }
        }
      }
    }
  }
}

TEST_F(ExternalInputPluginTest, SoundBlocksAskForOneSecondAndKeepZerosPastWhatThePluginWrites) {
  const fs::path installed = install("input_plugin");
  InputService& input = startInput();
  TestState& s = state(installed);
  struct Case {
    int32_t tag;
    int32_t bits;
  };
  int index = 0;
  for (const Case c : {Case{1, 16}, Case{1, 24}, Case{3, 32}}) {
    TestMedia description;
    // Sound without video, which is why HasVideo must be clear below.
    description.infoFlag = 2;
    description.audioTag = c.tag;
    description.audioBits = c.bits;
    description.audioRate = 8000;
    description.audioSamples = 8000 + 100;  // block 1 holds 100 samples of sound
    const std::wstring path = media(("sound" + std::to_string(index++) + ".tin").c_str(), description);
    const auto file = input.getFileHandle(path, MediaKind::Audio);
    ASSERT_TRUE(file) << c.bits;
    EXPECT_FALSE(file->flags & InputFile::HasVideo);
    EXPECT_EQ(file->sampleCount, 8100);
    const auto block = file->readAudio(1);
    // Block n starts at n times the rate, and a full second is requested even though only 100
    // samples remain.
    EXPECT_EQ(s.lastAudioStart, 8000);
    EXPECT_EQ(s.lastAudioLength, 8000);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->samples, 8000u);
    for (int channel = 0; channel < 2; ++channel) {
      const float* samples = block->getChannel(channel);
      for (const int j : {0, 1, 57, 99}) {
        // One 16-bit step is about 3e-5, so this tolerance still catches a sample that is off by a
        // single step.
        EXPECT_NEAR(samples[j], expectedSample(8000 + j, channel, description), 1e-6) << c.bits << " " << j;
      }
      // 100 is the first sample past the sound and 7999 the last of the block.
      for (const int j : {100, 4000, 7999}) EXPECT_EQ(samples[j], 0.0f) << c.bits << " " << j;
    }
  }
}

TEST_F(ExternalInputPluginTest, BlocksPastThirtyTwoBitSamplePositionsAreSilentWithoutACall) {
  const fs::path installed = install("input_plugin");
  InputService& input = startInput();
  TestState& s = state(installed);
  TestMedia description;
  description.infoFlag = 2;
  description.audioRate = 48000;
  description.audioSamples = INT32_MAX;
  const auto file = input.getFileHandle(media("long.tin", description), MediaKind::Audio);
  ASSERT_TRUE(file);
  // 44739 * 48000 is the last block that starts below 2^31.
  file->readAudio(44739);
  // 44739 * 48000 = 2147472000 still fits in 32 bits. Only the start has to fit, as the end of
  // this block is already beyond the range.
  EXPECT_EQ(s.lastAudioStart, 44739 * 48000);
  const int calls = s.calls.load();
  // Block 44740 would start at 2147520000, which a 32-bit position cannot hold, so the host
  // answers with silence and the call counter stays put.
  const auto silent = file->readAudio(44740);
  EXPECT_EQ(s.calls.load(), calls);
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->getChannel(0)[0], 0.0f);
}

TEST_F(ExternalInputPluginTest, TracksAreSelectedWithinTheCounts) {
  const fs::path multi = install("input_multi");
  InputService& input = startInput();
  TestState& s = state(multi);
  TestMedia description;
  description.videoTracks = 2;
  description.audioTracks = 3;
  const std::wstring path = media("tracks.tin", description);

  // Track 5 exceeds both counts; the plug-in is asked for video track 1 of 2 and audio track 2 of
  // 3, the last index of each.
  const auto fifth = input.getFileHandle(InputService::MakeMultiTrackFileName(path, 5).name, MediaKind::Video);
  ASSERT_TRUE(fifth);
  EXPECT_EQ(s.selected[0], 1);
  EXPECT_EQ(s.selected[1], 2);
  EXPECT_TRUE(fifth->flags & InputFile::MultiTrack);
  EXPECT_EQ(fifth->videoTrackCount, 2);
  EXPECT_EQ(fifth->audioTrackCount, 3);
  // A path without a track prefix selects track 0 for both kinds. This open overwrites the
  // recorded selection, so the checks for track 5 come before it.
  const auto first = input.getFileHandle(path, MediaKind::Video);
  ASSERT_TRUE(first);
  EXPECT_EQ(s.selected[0], 0);
  EXPECT_EQ(s.selected[1], 0);
}

TEST_F(ExternalInputPluginTest, AWrongTrackAnswerRefusesTheFile) {
  install("input_multi_wrong");
  InputService& input = startInput();
  TestMedia description;
  description.videoTracks = 2;
  description.audioTracks = 3;
  // The same description opens in the test above, so the refusal comes from the plug-in's answer
  // to the track selection.
  EXPECT_FALSE(input.getFileHandle(media("tracks.tin", description), MediaKind::Video));
}

TEST_F(ExternalInputPluginTest, APluginWithoutTracksOpensATrackPrefixAsTrackZero) {
  const fs::path installed = install("input_plugin");
  InputService& input = startInput();
  TestState& s = state(installed);
  const std::wstring path = media("plain.tin", TestMedia{});
  const auto file = input.getFileHandle(InputService::MakeMultiTrackFileName(path, 3).name, MediaKind::Video);
  ASSERT_TRUE(file);
  // The prefix is still removed from the path, but a plug-in without track support is not asked to
  // select anything.
  EXPECT_EQ(s.setTrackCalls.load(), 0);
  EXPECT_FALSE(file->flags & InputFile::MultiTrack);
  // No settings dialog: video and audio only.
  EXPECT_EQ(file->reader->flags, Plugin::InputPlugin::Video | Plugin::InputPlugin::Audio);
}

TEST_F(ExternalInputPluginTest, AnswersTheProgramCannotUseDoNotOpen) {
  install("input_plugin");
  InputService& input = startInput();
  struct Case {
    const char* what;
    void (*change)(TestMedia&);
  };
  // Each entry changes one field of a description that otherwise opens, so a refusal can be traced
  // to that field. Bad sound refuses the whole file even when its video is usable.
  const Case cases[] = {
      {"motion JPEG", [](TestMedia& m) { m.compression = fourcc('M', 'J', 'P', 'G'); }},
      {"16-bit RGB", [](TestMedia& m) { m.bitCount = 16; }},
      {"tag 0x55 beside video", [](TestMedia& m) { m.audioTag = 0x55; }},
      {"width 0", [](TestMedia& m) { m.width = 0; }},
      {"width 100000", [](TestMedia& m) { m.width = 100000; }},
      {"height 16385", [](TestMedia& m) { m.height = 16385; }},
      {"rate 0", [](TestMedia& m) { m.rate = 0; }},
      {"scale -1", [](TestMedia& m) { m.scale = -1; }},
      {"frame count -1", [](TestMedia& m) { m.frames = -1; }},
      {"9 channels", [](TestMedia& m) { m.audioChannels = 9; }},
      {"0 channels", [](TestMedia& m) { m.audioChannels = 0; }},
      {"4 bits", [](TestMedia& m) { m.audioBits = 4; }},
      {"0 Hz", [](TestMedia& m) { m.audioRate = 0; }},
      {"3072001 Hz", [](TestMedia& m) { m.audioRate = 3072001; }},
  };
  int index = 0;
  for (const Case& c : cases) {
    TestMedia description;
    c.change(description);
    const std::wstring path = media(("refused" + std::to_string(index++) + ".tin").c_str(), description);
    EXPECT_FALSE(input.getAnyFileHandle(path)) << c.what;
  }
  // The limits themselves open; a negative height is a size as well.
  TestMedia edge;
  edge.width = 16384;
  edge.height = -1;
  edge.audioChannels = 8;
  edge.audioRate = 3072000;
  edge.audioBits = 32;
  edge.audioTag = 3;
  const auto file = input.getFileHandle(media("edge.tin", edge), MediaKind::Video);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->width, 16384);
  EXPECT_EQ(file->height, 1);
}

TEST_F(ExternalInputPluginTest, ANullNameIsRefusedWithItsField) {
  install("input_null_name");
  // The recorder must exist before startInput, because the message box is raised while the plug-in
  // is being registered.
  TestSupport::MessageBoxRecorder boxes;
  InputService& input = startInput();
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("failed to register input plugin. [class Plugin::ExternalInputPlugin]"),
            std::string::npos)
      << boxes.requests[0].text;
  EXPECT_NE(boxes.requests[0].text.find("INPUT_PLUGIN_TABLE.name is null"), std::string::npos);
  // The refused plug-in adds no reader. The four left are there without it, so this number changes
  // if the service gains or loses one of its own.
  EXPECT_EQ(input.readers().size(), 4u);
}

TEST_F(ExternalInputPluginTest, AFaultInReadVideoIsReportedAndTheNextReadWorks) {
  install("input_plugin");
  InputService& input = startInput();
  TestMedia description;
  description.crashFrame = 13;
  const auto file = input.getFileHandle(media("crash.tin", description), MediaKind::Video);
  ASSERT_TRUE(file);
  // Capturing starts after the file is open, so the lines checked below come from the read.
  TestSupport::LogCapture log;
  try {
    file->readVideo(13);
    ADD_FAILURE() << "the fault was not reported";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("table.func_read_video() structured exception"), std::string::npos);
  }
  bool logged = false;
  for (const auto& line : log.lines()) {
    if (line.type == "ERROR" &&
        line.text.find("table.func_read_video() structured exception in "
                       "Plugin::ExternalInputPlugin::ExternalInputFile::readVideo() [Code: 0xC0000005") == 0 &&
        line.text.find("Plugin: test input plug-in]") != std::string::npos) {
      logged = true;
    }
  }
  EXPECT_TRUE(logged);
  // Frame 12 comes from the same file object, which shows that the fault left both it and the
  // plug-in usable. In the default layout the first byte of the image is the frame number.
  const auto next = file->readVideo(12);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->data()[0], 12);
}

TEST_F(ExternalInputPluginTest, TimesAreConvertedByAPluginThatSaysSoAndPassedOnUnclamped) {
  install("input_plugin");
  InputService& input = startInput();
  TestMedia converting;
  converting.infoFlag = 0x13;
  const auto file = input.getFileHandle(media("time.tin", converting), MediaKind::Video);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->flags & InputFile::ConvertsTime);
  // The plug-in's answer lies far beyond the last frame, 39, and must come back unchanged.
  EXPECT_EQ(file->timeToFrame(2.5), 2500);
  const auto plain = input.getFileHandle(media("plain.tin", TestMedia{}), MediaKind::Video);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->timeToFrame(2.5), 39);  // 75 clamped to the last of 40 frames
}

TEST_F(ExternalInputPluginTest, CallsIntoOnePluginNeverOverlapUnlessItTakesConcurrentCalls) {
  const fs::path serialised = install("input_plugin");
  const fs::path concurrent = install("input_concurrent");
  InputService& input = startInput();
  struct Case {
    const fs::path* installed;
    bool overlaps;
  };
  for (const Case c : {Case{&serialised, false}, Case{&concurrent, true}}) {
    TestState& s = state(*c.installed);
    TestMedia description;
    // The time conversion bit makes timeToFrame enter the plug-in too, so all three kinds of call
    // are counted.
    description.infoFlag = 0x13;
    // Both plug-ins take ".tin": the serialised one comes first, the other one is asked directly.
    const std::wstring path = media(c.overlaps ? "concurrent.tin" : "serialised.tin", description);
    std::shared_ptr<InputFile> file;
    for (const auto& reader : input.readers()) {
      // The cast passes over readers that are not external plug-ins, and the masked flag tells the
      // two installed ones apart. Opening through the reader itself avoids the choice by file
      // extension.
      if (auto* external = dynamic_cast<Plugin::ExternalInputPlugin*>(reader.get());
          external && (external->table().flag & INPUT_PLUGIN_FLAG_CONCURRENT) == (c.overlaps ? 0x10 : 0)) {
        file = external->open(path, 0);
      }
    }
    ASSERT_TRUE(file);
    // Clears what the open recorded, so the maximum covers the calls of the threads alone.
    s.mostInside = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      // The file is captured by reference, which holds because the threads are joined before it
      // leaves scope.
      threads.emplace_back([&file, t] {
        for (int i = 0; i < 40; ++i) {
          // The offset t makes neighbouring threads issue different calls at the same step. Frames
          // 0 to 39 and blocks 0 to 2 all exist in the default description.
          switch ((t + i) % 3) {
            case 0: file->readVideo(i); break;
            case 1: file->readAudio(i % 3); break;
            default: file->timeToFrame(i); break;
          }
        }
      });
    }
    for (auto& thread : threads) thread.join();
    if (c.overlaps) {
      // This passes only if two calls really meet inside the plug-in; the eight threads make 320
      // calls between them.
      EXPECT_GT(s.mostInside.load(), 1);
    } else {
      EXPECT_EQ(s.mostInside.load(), 1);
    }
  }
}

TEST_F(ExternalInputPluginTest, AFileIsClosedWhenItsLastHolderLetsGo) {
  const fs::path installed = install("input_plugin");
  InputService& input = startInput();
  TestState& s = state(installed);
  auto file = input.getFileHandle(media("held.tin", TestMedia{}), MediaKind::Video);
  ASSERT_TRUE(file);
  // The cache holds a reference as well. Dropping it must not close the file while the test still
  // holds one.
  input.clearFileHandleCache();
  EXPECT_EQ(s.closes.load(), 0);
  file.reset();
  EXPECT_EQ(s.closes.load(), 1);
  // A file the plug-in opened but the host refuses is closed as well.
  TestMedia refused;
  refused.width = 0;
  EXPECT_FALSE(input.getFileHandle(media("refused.tin", refused), MediaKind::Video));
  // The total is cumulative: one close for the held file and one for the refused file.
  EXPECT_EQ(s.closes.load(), 2);
}

TEST(ExternalInputTableTest, AHandedTableIsCopiedWithItsTexts) {
  static INPUT_PLUGIN_TABLE table{};
  table.flag = 0x2;
  table.name = u"Handed";
  // The literal's own terminator follows the written one, so the list ends in two nulls, which is
  // how the copy finds its end.
  table.file_filter = u"A (*.a)\0*.a\0B (*.b)\0*.b\0";
  table.information = u"handed over";
  const auto copy = Plugin::ExternalInputPlugin::initializeExternalInputPlugin(&table);
  EXPECT_EQ(copy.name, L"Handed");
  EXPECT_EQ(copy.information, L"handed over");
  // The length is given because construction from a bare pointer would stop at the first null. The
  // entries take 8 + 4 + 8 + 4 characters with their nulls, and the closing null makes 25.
  EXPECT_EQ(copy.fileFilter, std::wstring(L"A (*.a)\0*.a\0B (*.b)\0*.b\0\0", 25));
  EXPECT_EQ(copy.table.flag, 2);
  struct Case {
    void (*change)(INPUT_PLUGIN_TABLE&);
    const char* field;
  };
  const Case cases[] = {
      {[](INPUT_PLUGIN_TABLE& t) { t.information = nullptr; }, "INPUT_PLUGIN_TABLE.information is null"},
      {[](INPUT_PLUGIN_TABLE& t) { t.file_filter = nullptr; }, "INPUT_PLUGIN_TABLE.file_filter is null"},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps exactly one field null, so the message must name that field.
    INPUT_PLUGIN_TABLE broken = table;
    c.change(broken);
    try {
      Plugin::ExternalInputPlugin::initializeExternalInputPlugin(&broken);
      ADD_FAILURE() << c.field;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(Plugin::ExternalInputPlugin::initializeExternalInputPlugin(nullptr), std::exception);
}

}  // namespace
