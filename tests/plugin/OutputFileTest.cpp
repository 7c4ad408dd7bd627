#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "project/Scene.h"
#include "tests/support/LogCapture.h"

namespace {

using Plugin::OutputFile;
using Plugin::OutputPlugin;

// Frames whose first byte is the frame number; sound whose left sample is the sample's index in
// the scene and whose right sample is the frame. Frames in `missing` are not delivered.
class StandInRender {
 public:
  // Both callbacks keep a pointer to this object, so it must still exist whenever one of them is
  // called.
  OutputFile::Renderer renderer() {
    return {[this](int32_t, int32_t frame, int32_t format, bool, uint32_t width,
                   uint32_t height) -> std::shared_ptr<Media::ImageBuffer> {
              // Noted before the check for missing frames, so the lists show what was requested
              // and not what was delivered.
              note(videoFrames_, frame);
              if (missing.count(frame)) return nullptr;
              auto image = Media::ImageBuffer::create(format, width, static_cast<int32_t>(height), 0);
              // The filler differs from the zeros of a black picture, which lets a test tell a
              // rendered frame from a replacement.
              std::memset(image->data(), 0x7F, static_cast<size_t>(image->pitch) * height);
              image->data()[0] = static_cast<uint8_t>(frame);
              return image;
            },
            [this](int32_t, int32_t frame, int32_t formatTag) -> std::shared_ptr<Media::RawAudioBuffer> {
              note(audioFrames_, frame);
              if (missing.count(frame)) return nullptr;
              const int64_t first = firstSample(frame);
              // Taken as the distance between two rounded starts, so that blocks join without gap
              // or overlap: frames 0, 1 and 2 start at 0, 1602 and 3203 and hold 1602, 1601 and
              // 1602 samples.
              const auto count = static_cast<int32_t>(firstSample(frame + 1) - first);
              auto block = std::make_shared<Media::RawAudioBuffer>();
              block->formatTag = formatTag;
              block->channels = 2;
              block->bitsPerSample = 16;
              block->blockAlign = 4;
              block->sampleCount = count;
              block->data.allocMemory(static_cast<uint32_t>(count) * 4 + 64);
              // More memory is allocated than is used, so the size has to be set to the sample
              // bytes alone.
              block->data.setSize(static_cast<uint32_t>(count) * 4);
              auto* samples = static_cast<int16_t*>(block->data.data());
              for (int32_t i = 0; i < count; ++i) {
                // The mask keeps the value within a positive 16-bit number; the index starts again
                // at 0 after 32767.
                samples[i * 2] = static_cast<int16_t>((first + i) & 0x7FFF);
                samples[i * 2 + 1] = static_cast<int16_t>(frame);
              }
              return block;
            }};
  }
  std::vector<int32_t> videoFrames() {
    std::lock_guard lock(mutex_);
    return videoFrames_;
  }
  std::vector<int32_t> audioFrames() {
    std::lock_guard lock(mutex_);
    return audioFrames_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    videoFrames_.clear();
    audioFrames_.clear();
  }
  // 48000 Hz at 30000/1001: 1601.6 samples a frame.
  static int64_t firstSample(int64_t frame) { return (frame * 48000 * 1001 * 10 / 30000 + 5) / 10; }

  // Read by both callbacks without the lock, so fill it before the first frame is requested.
  std::set<int32_t> missing;

 private:
  // The lock is needed because the caches' workers call the renderer on their own threads.
  void note(std::vector<int32_t>& list, int32_t frame) {
    std::lock_guard lock(mutex_);
    list.push_back(frame);
  }
  std::mutex mutex_;
  std::vector<int32_t> videoFrames_;
  std::vector<int32_t> audioFrames_;
};

// The tests use the inherited fields and readers; none of them calls save().
class StandInOutput final : public OutputFile {
 public:
  using OutputFile::OutputFile;
  bool save() override { return true; }
};

class OutputFileTest : public testing::Test {
 protected:
  // 100 frames at 30000/1001 with 48000 Hz sound, the same rates firstSample() has built in.
  // Changing them here alone would make the rendered blocks disagree with the output's sample
  // positions.
  void SetUp() override {
    scene_.videoRate = 30000;
    scene_.videoScale = 1001;
    scene_.audioRate = 48000;
    scene_.width = 64;
    scene_.height = 48;
    scene_.lastFrame = 99;
  }
  std::unique_ptr<OutputFile> make(int32_t flags = OutputPlugin::Video | OutputPlugin::Audio) {
    // All outputs of a test share the same two caches, and constructing one empties them. Do not
    // create a second output while still relying on frames cached for the first.
    return std::make_unique<StandInOutput>(L"/tmp/out", flags, scene_, OutputFile::Caches{video_, audio_},
                                           render_.renderer());
  }
  // Counts 16-bit values and not stereo samples: sample i has its left value at 2i and its right
  // one at 2i + 1.
  static std::vector<int16_t> samplesOf(const Media::RawAudioBuffer& buffer) {
    const auto* data = static_cast<const int16_t*>(buffer.data.data());
    return std::vector<int16_t>(data, data + buffer.data.size() / 2);
  }

  Edit::Scene scene_{1, 0};
  Plugin::OutputVideoCache video_{0, 0};
  Plugin::OutputAudioCache audio_{0, 0};
  StandInRender render_;
};

TEST_F(OutputFileTest, TheRangeAndSampleCountsComeFromTheSelection) {
  struct Case {
    const char* name;
    int32_t rangeStart, rangeEnd;
    bool audio;
    int32_t flags;
    int32_t start, count;
    int64_t startSample, sampleCount;
    bool notify;
  };
  constexpr int32_t kAv = OutputPlugin::Video | OutputPlugin::Audio;
  constexpr int32_t kSingle = OutputPlugin::Video | OutputPlugin::SingleImage;
  // Frames convert at 1601.6 samples each. Frames 10 to 19 start at 16016 and last 16016; 50 to
  // 500 is cut to 50 to 99, which is 80080. An end of 10 before a start of 20 gives 10 - 20 + 1 =
  // -9 frames and -14414 samples, kept negative.
  const Case cases[] = {
      {"no selection", -1, -1, true, kAv, 0, 100, 0, 160160, true},
      {"selection", 10, 19, true, kAv, 10, 10, 16016, 16016, true},
      {"a negative end means the whole scene", 30, -1, true, kAv, 0, 100, 0, 160160, true},
      {"ends beyond the scene are clamped", 50, 500, true, kAv, 50, 50, 80080, 80080, true},
      {"an end before the start writes nothing", 20, 10, true, kAv, 20, -9, 32032, -14414, true},
      // 3 frames: 4804.8 samples, halves and more rounded away from zero.
      {"a short selection rounds", 1, 3, true, kAv, 1, 3, 1602, 4805, true},
      {"sound off", -1, -1, false, kAv, 0, 100, 0, 0, true},
      {"a single image is the cursor frame", 10, 19, true, kSingle, 42, 1, 16016, 0, false},
  };
  // Lies outside the 10 to 19 selection, so a start of 42 can only come from the cursor. The start
  // sample of a single image still follows the selection.
  scene_.cursorFrame = 42;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_.rangeStart = c.rangeStart;
    scene_.rangeEnd = c.rangeEnd;
    scene_.outputAudio = c.audio;
    const auto output = make(c.flags);
    EXPECT_EQ(output->start, c.start);
    EXPECT_EQ(output->frameCount, c.count);
    EXPECT_EQ(output->startSample, c.startSample);
    EXPECT_EQ(output->sampleCount, c.sampleCount);
    EXPECT_EQ(output->notify, c.notify);
    // The scene's last frame is kept as it is, whatever the selection.
    EXPECT_EQ(output->lastFrame, 99);
  }
}

TEST_F(OutputFileTest, TheOutputSizeIsTheScenesUnlessItHasOneOfItsOwn) {
  EXPECT_EQ(make()->width, 64u);
  EXPECT_EQ(make()->height, 48u);
  scene_.outputWidth = 32;
  scene_.outputHeight = 24;
  EXPECT_EQ(make()->width, 32u);
  EXPECT_EQ(make()->height, 24u);
}

TEST_F(OutputFileTest, TheReadAheadWindowFollowsTheRequestedFrameUpToTheLastOne) {
  struct Case {
    int32_t readAhead;
    int32_t frame;
    std::vector<int32_t> loaded;
  };
  // The window includes the requested frame: a count of 4 at frame 5 loads 5, 6 and 7. At 98 it
  // stops at the scene's last frame, 99.
  const Case cases[] = {
      {1, 5, {5}}, {4, 5, {5, 6, 7}}, {4, 98, {98, 99}}, {4, 120, {99}},  // a frame beyond the scene is its last
      {0, 5, {5}},                                                        // a count below 1 is 1
  };
  for (const Case& c : cases) {
    // Packs both values into one number for the failure message: 4098 means a count of 4 at frame
    // 98.
    SCOPED_TRACE(c.readAhead * 1000 + c.frame);
    const auto output = make();
    output->setVideoReadAhead(c.readAhead);
    output->setAudioReadAhead(c.readAhead);
    // Removes the requests of the previous case; the new output has already emptied the caches, so
    // its frames are rendered again.
    render_.clear();
    const auto image = output->getVideoFrame(c.frame, 88, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->data()[0], c.loaded.front());
    EXPECT_TRUE(output->getAudioBlock(c.frame, 1));
    // Frames ahead are rendered on the workers, so the lists are complete only after both have
    // finished.
    video_.worker().waitTasks();
    audio_.worker().waitTasks();
    EXPECT_EQ(render_.videoFrames(), c.loaded);
    EXPECT_EQ(render_.audioFrames(), c.loaded);
  }
}

TEST_F(OutputFileTest, TheCachesHoldNoMoreThanTheReadAheadCount) {
  const auto output = make();
  output->setVideoReadAhead(4);
  for (int32_t frame = 0; frame < 20; ++frame) ASSERT_TRUE(output->getVideoFrame(frame, 88, false));
  video_.worker().waitTasks();
  EXPECT_LE(video_.used(), 4u);
  // Each frame rendered once: the ones ahead are taken from the cache.
  const auto frames = render_.videoFrames();
  // A set drops duplicates, so equal sizes mean that no frame was rendered twice.
  EXPECT_EQ(std::set<int32_t>(frames.begin(), frames.end()).size(), frames.size());
  // A new output starts with empty caches kept to one entry.
  const auto next = make();
  EXPECT_EQ(video_.used(), 0u);
  EXPECT_EQ(video_.budget(), 1u);
}

TEST_F(OutputFileTest, ReadAudioSamplesAssemblesFrameBlocks) {
  // Frames 0 to 2 end at 3 x 1601.6 = 4804.8, rounded to 4805. Reading 2000 samples from 4000
  // therefore yields 805.
  scene_.lastFrame = 2;  // the scene's sound ends at sample 4805
  struct Case {
    const char* name;
    int64_t start;
    int32_t count;
    int32_t expected;
  };
  const Case cases[] = {
      {"inside the first frame", 10, 100, 100},
      {"from the middle of a frame across the next", 1000, 1000, 1000},
      {"a start in a later frame", 3000, 500, 500},
      {"across the end", 4000, 2000, 805},
      {"beyond the end", 6000, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto output = make();
    Media::RawAudioBuffer buffer;
    output->readAudioSamples(buffer, c.start, c.count, 1);
    // A read past the end is shortened, down to zero samples, and is not padded.
    EXPECT_EQ(buffer.sampleCount, c.expected);
    EXPECT_EQ(buffer.data.size(), static_cast<uint32_t>(c.expected) * 4);
    // The format fields are filled in even when no sample was read.
    EXPECT_EQ(buffer.blockAlign, 4);
    EXPECT_EQ(buffer.channels, 2);
    const auto samples = samplesOf(buffer);
    for (int32_t i = 0; i < c.expected; ++i) {
      const int64_t sample = c.start + i;
      // The limits are the frame starts 1602 and 3203. A read of 1000 samples from 1000 takes 602
      // from frame 0 and 398 from frame 1, and the right channel shows the change.
      const int16_t frame = sample < 1602 ? 0 : sample < 3203 ? 1 : 2;
      ASSERT_EQ(samples[static_cast<size_t>(i) * 2], static_cast<int16_t>(sample & 0x7FFF)) << i;
      ASSERT_EQ(samples[static_cast<size_t>(i) * 2 + 1], frame) << i;
    }
    // Reaching the end of the sound is no failure.
    EXPECT_FALSE(output->failed);
  }
}

TEST_F(OutputFileTest, AFrameWithoutSoundIsSilenceAndTheOutputFails) {
  TestSupport::LogCapture log;
  render_.missing = {1};
  const auto output = make();
  Media::RawAudioBuffer buffer;
  // Covers 602 samples of frame 0, all 1601 of the missing frame 1 and 797 of frame 2, so sound on
  // both sides has to stay in its place.
  output->readAudioSamples(buffer, 1000, 3000, 1);
  ASSERT_EQ(buffer.sampleCount, 3000);
  const auto samples = samplesOf(buffer);
  for (int32_t i = 0; i < 3000; ++i) {
    const int64_t sample = 1000 + i;
    const bool silent = sample >= 1602 && sample < 3203;
    ASSERT_EQ(samples[static_cast<size_t>(i) * 2], silent ? 0 : static_cast<int16_t>(sample & 0x7FFF)) << i;
  }
  // The caller gets the full count of samples, so this flag is what tells it that some of them are
  // silence.
  EXPECT_TRUE(output->failed);
  EXPECT_EQ(log.texts("WARN", "Plugin::OutputFile"),
            std::vector<std::string>{"frame 1: no sound rendered, silence written"});
}

TEST_F(OutputFileTest, WritersOfStreamsGetStandInsForFramesTheRenderDidNotDeliver) {
  TestSupport::LogCapture log;
  // Frame 0 has no earlier picture to fall back on, while frame 2 has frame 1.
  render_.missing = {0, 2};
  scene_.lastFrame = 3;
  const auto output = make();
  Plugin::OutputFrameSource source = output->makeFrameSource({.straightAlpha = true, .standIns = true});
  EXPECT_TRUE(source.audio);

  // Black first, then the picture before the missing one.
  const auto first = source.getVideoFrame(0, 88);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 64u);
  EXPECT_EQ(first->data()[0], 0);
  // The last pixel of the 64 x 48 picture, at 4 bytes each: row 47, column 63. A buffer cleared
  // only in part would still pass the check of the first byte.
  EXPECT_EQ(first->data()[first->pitch * 47 + 63 * 4 + 2], 0);
  const auto second = source.getVideoFrame(1, 88);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->data()[0], 1);
  // Compares pointers: the previous picture is handed out again and not copied.
  EXPECT_EQ(source.getVideoFrame(2, 88), second);
  // YUY2 black is luma 16, chroma 128.
  const auto yuy2 = source.getVideoFrame(2, 107);
  ASSERT_TRUE(yuy2);
  EXPECT_EQ(yuy2->data()[0], 16);
  EXPECT_EQ(yuy2->data()[1], 128);

  // A missing sound block is the frame's span of silence: frame 2 spans 1602 samples.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(source.getAudioBlock(2, 1, bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>(1602 * 4, 0));
  // The vector is reused and must be resized to the new block, here 1601 samples after 1602.
  ASSERT_TRUE(source.getAudioBlock(1, 3, bytes));
  EXPECT_EQ(bytes.size(), 1601u * 4);  // the stand-in renders 16-bit blocks whatever the tag

  EXPECT_TRUE(output->failed);
  // Two warnings because frame 2 was requested twice, once in each format.
  EXPECT_EQ(log.count("WARN", "Plugin::OutputFile", "frame 2: no picture rendered, the previous one written"), 2u);

  // The image writers stop at a missing frame instead.
  const auto still = make(OutputPlugin::Video | OutputPlugin::SingleImage);
  // With default options a missing frame or block is reported to the caller as such, and the
  // output is still marked as failed.
  Plugin::OutputFrameSource plain = still->makeFrameSource({});
  EXPECT_FALSE(plain.getVideoFrame(0, 88));
  EXPECT_FALSE(plain.getAudioBlock(0, 1, bytes));
  EXPECT_TRUE(still->failed);
}

TEST_F(OutputFileTest, TheProgressTextAddsTheRemainingTimeOnce15SecondsAnd15FramesHavePassed) {
  struct Case {
    uint32_t done, total;
    uint64_t elapsed;
    const wchar_t* text;
  };
  // The remaining time needs both conditions: 14999 ms is too short, and 14 frames are too few
  // even after 100 seconds. For 30 of 120 frames in 20 seconds the speed is 1.5 a second, so the
  // other 90 take a minute. A total of 0 must give 0.00% without a division by zero.
  const Case cases[] = {
      {0, 0, 0, L"0.00% (0/0)"},
      {25, 200, 5000, L"12.50% (25/200)"},
      {30, 120, 14999, L"25.00% (30/120)"},
      {14, 100, 100000, L"14.00% (14/100)"},
      {30, 120, 20000, L"25.00% (30/120) | RemainingTime 00:01:00 (1.50fps)"},
      {15, 5415, 15000, L"0.28% (15/5415) | RemainingTime 01:30:00 (1.00fps)"},
      // The counters are written one after the other: done never passes total.
      {130, 120, 20000, L"100.00% (120/120) | RemainingTime 00:00:00 (6.00fps)"},
  };
  const auto output = make();
  // A start other than 0 shows that the elapsed time is the difference of the two ticks, in
  // milliseconds.
  output->startTick = 1000;
  for (const Case& c : cases) {
    output->framesTotal = c.total;
    output->framesDone = c.done;
    EXPECT_EQ(output->getProgressText(1000 + c.elapsed), c.text);
  }
}

TEST(OutputPluginTest, TheDefaultFileNameTakesTheLastOutputPathInTheWritersExtension) {
  // Filters are pairs of description and pattern, each ended by a null character, so they cannot
  // be handled as one ordinary string.
  const wchar_t* avi = L"AVI File (*.avi)\0*.avi\0\0";
  const wchar_t* images = L"Imaeg File (*.png;*.jpg)\0*.png;*.jpg\0\0";
  const wchar_t* any = L"AllFile (*.*)\0*.*\0\0";
  struct Case {
    const wchar_t* last;
    const wchar_t* project;
    const wchar_t* filter;
    const wchar_t* expected;
  };
  // The extension is kept if the filter lists it, in either case, or accepts everything; otherwise
  // the first listed one replaces it, so a.avi becomes a.png for the image filter. Only the part
  // after the last dot of the file name changes, and the dot in /out.d is ignored. Without a last
  // path the result is the project's folder, or nothing.
  const Case cases[] = {
      {L"", L"/work/p/movie.knp2", avi, L"/work/p/"}, {L"", L"", avi, L""},
      {L"/out/a.avi", L"", avi, L"/out/a.avi"},       {L"/out/a.AVI", L"", avi, L"/out/a.AVI"},
      {L"/out/a.png", L"", avi, L"/out/a.avi"},       {L"/out/a.b.png", L"", avi, L"/out/a.b.avi"},
      {L"/out/a.jpg", L"", images, L"/out/a.jpg"},    {L"/out/a.avi", L"", images, L"/out/a.png"},
      {L"/out/name", L"", avi, L"/out/name.avi"},     {L"/out.d/name", L"", avi, L"/out.d/name.avi"},
      {L"/out/a.bmp", L"", any, L"/out/a.bmp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputPlugin::getDefaultFileName(c.last, c.project, c.filter), c.expected) << System::toNarrow(c.last);
  }
}

TEST(OutputPluginTest, TheOutputFormatTextDescribesWhatTheWriterWrites) {
  Edit::Scene scene(1, 0);
  scene.width = 1920;
  scene.height = 1080;
  scene.videoRate = 30000;
  scene.videoScale = 1001;
  scene.audioRate = 48000;
  scene.lastFrame = 299;
  struct Case {
    const char* name;
    int32_t flags;
    int32_t outputWidth, outputHeight;
    bool audio;
    int32_t audioRate;
    int32_t rangeStart, rangeEnd;
    const wchar_t* expected;
  };
  // Lengths are frames times 1001/30000: 300 frames give 10.01 seconds, 30 give 1.00, and the
  // selection from 20 to 10 gives -9 frames or -0.30. An output size of 0 means the scene's own
  // size. The sound rate appears only if both the flags and the scene include sound.
  const Case cases[] = {
      {"video and sound", 7, 0, 0, true, 48000, -1, -1, L"1920x1080 / 29.97003fps / 48khz / 00:10.01"},
      {"own size, sound off", 7, 1280, 720, false, 48000, -1, -1, L"1280x720 / 29.97003fps / 00:10.01"},
      {"44.1 kHz", 7, 0, 0, true, 44100, -1, -1, L"1920x1080 / 29.97003fps / 44.1khz / 00:10.01"},
      {"single image", 13, 0, 0, true, 48000, -1, -1, L"1920x1080"},
      {"selection", 5, 0, 0, true, 48000, 0, 29, L"1920x1080 / 29.97003fps / 00:01.00(選択範囲)"},
      {"selection ending before it starts", 5, 0, 0, true, 48000, 20, 10,
       L"1920x1080 / 29.97003fps / -00:00.30(選択範囲)"},
      {"sound only", 2, 0, 0, true, 48000, -1, -1, L" / 48khz / 00:10.01"},
      {"neither", 4, 0, 0, true, 48000, -1, -1, L""},
  };
  for (const Case& c : cases) {
    scene.outputWidth = c.outputWidth;
    scene.outputHeight = c.outputHeight;
    scene.outputAudio = c.audio;
    scene.audioRate = c.audioRate;
    scene.rangeStart = c.rangeStart;
    scene.rangeEnd = c.rangeEnd;
    EXPECT_EQ(OutputPlugin::getOutputFormatText(scene, c.flags), c.expected) << c.name;
  }
  scene.rangeStart = scene.rangeEnd = -1;
  // 135000 frames at 30 a second are 4500 seconds. Minutes are not carried over into hours, so the
  // text reads 75:00.00.
  scene.lastFrame = 30 * 60 * 75 - 1;  // 75 minutes of frames at 30/1
  scene.videoRate = 30;
  scene.videoScale = 1;
  EXPECT_EQ(OutputPlugin::getOutputFormatText(scene, 1), L"1920x1080 / 30fps / 75:00.00");
}

}  // namespace
