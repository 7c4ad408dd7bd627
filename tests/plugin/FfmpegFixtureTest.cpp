// AVI and WAV files written by ffmpeg read as ffmpeg itself decodes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "plugin/AviFileReader.h"
#include "plugin/WaveFileReader.h"
#include "tests/plugin/FfmpegSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using Plugin::InputFile;
namespace fs = std::filesystem;

// The bar separates two expressions, one per channel, so swapped channels would show. 3.5 s at
// 44100 Hz are 154350 samples: three full one-second blocks and a half one.
constexpr const char* kStereo =
    "-f lavfi -i 'aevalsrc=0.8*sin(440*2*PI*t)|0.5*sin(660*2*PI*t)+0.1*sin(3*t):s=44100:d=3.5'";
// 2.6 s at 22050 Hz are 57330 samples, so here too the last block is only partly filled.
constexpr const char* kMono = "-f lavfi -i 'aevalsrc=0.7*sin(300*2*PI*t)*cos(2*t):s=22050:d=2.6'";

struct SoundCase {
  const char* codec;
  const char* source;
  const char* rawFormat;  // what the reader delivers, as ffmpeg names it
};

class FfmpegFixtureTest : public testing::Test {
 protected:
  // A skip in SetUp() also keeps the test body from running, so no test meets an empty folder_.
  void SetUp() override {
    if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are needed to make these fixtures";
    folder_ = TestSupport::makeScratchFolder("ffmpeg-fixtures");
  }

  // Blocks in order, then after jumps, equal ffmpeg's decode from sample k × rate on.
  static void expectBlocks(InputFile& file, const std::string& reference) {
    // A block is one second of sound. For 16-bit stereo at 44100 Hz a frame has 4 bytes and a
    // block 176400.
    const uint32_t frameBytes = file.bitsPerSample / 8 * file.channels;
    const uint32_t blockBytes = frameBytes * file.sampleRate;
    // The + 1 counts a partly filled last block, and the loop below runs one further: 3.5 s of
    // sound give blocks = 4, so blocks 0 to 4 are read and block 4 lies wholly past the end.
    const int32_t blocks = static_cast<int32_t>(reference.size() / blockBytes) + 1;
    std::vector<int32_t> order;
    for (int32_t k = 0; k <= blocks; ++k) order.push_back(k);
    // Jumps back, to the end and twice to the same block catch a reader whose decoder or cache is
    // right only when read in order.
    for (int32_t k : {2, 0, blocks - 1, 1, 1, 3}) order.push_back(k);
    for (const int32_t k : order) {
      SCOPED_TRACE("block " + std::to_string(k));
      // Starts as zeros because a block is expected at full length, with silence after the end of
      // the sound.
      std::string expected(blockBytes, '\0');
      const size_t from = size_t{static_cast<uint32_t>(k)} * blockBytes;
      // Also guards the subtraction below, which is unsigned and would wrap for a block past the
      // end.
      if (from < reference.size()) {
        const size_t n = std::min<size_t>(blockBytes, reference.size() - from);
        std::memcpy(expected.data(), reference.data() + from, n);
      }
      // The reference bytes go through the same conversion to float as the reader's, so the
      // samples can be compared bit for bit without a tolerance.
      const Media::AudioBlockBuffer want(expected.data(), blockBytes, static_cast<int32_t>(file.formatTag),
                                         static_cast<int32_t>(file.bitsPerSample), static_cast<int32_t>(file.channels));
      const auto got = file.readAudio(k);
      ASSERT_TRUE(got);
      ASSERT_EQ(got->samples, want.samples);
      // Both channels are compared for mono files too, so the buffer's second channel has to agree
      // as well.
      for (int32_t c = 0; c < 2; ++c) {
        ASSERT_EQ(std::memcmp(got->getChannel(c), want.getChannel(c), sizeof(float) * want.samples), 0)
            << "channel " << c;
      }
    }
  }

  static void expectSoundDuration(InputFile& file, const fs::path& path, const std::string& reference) {
    const double ours = static_cast<double>(file.sampleCount) / file.sampleRate;
    const auto probed = PluginTest::probeDuration(path, "a:0");
    // Used when ffprobe reports no duration for the stream: decoded bytes divided by frame size
    // and rate.
    const double decoded =
        static_cast<double>(reference.size()) / (file.bitsPerSample / 8 * file.channels) / file.sampleRate;
    // One sample at 44100 Hz lasts about 2.3e-5 s, so this tolerance lets rounding pass but not a
    // count that is off by one.
    EXPECT_NEAR(ours, probed ? *probed : decoded, 1e-5);
  }

  fs::path folder_;
};

struct MovieCase {
  const char* name;
  const char* videoArgs;
  const char* compareFormat;  // ffmpeg's pixel format of the reader's output
  int32_t format;
  int32_t bytesCompared;  // of each pixel (BGRX compares B, G, R; YUY2 its two bytes)
  int32_t pixelBytes;
  // Largest difference allowed per byte: 0 for raw video, 2 for MJPEG, where two correct decoders
  // may round differently.
  int tolerance;
  SoundCase sound;
};

TEST_F(FfmpegFixtureTest, AviFramesAndBlocksEqualFfmpegsDecode) {
  // Each movie also carries a different pairing of sound codec and source, so the sound paths are
  // covered without extra files. The flipped variants store the rows in the other order and must
  // still match ffmpeg's picture.
  const MovieCase cases[] = {
      {"bgr24", "-c:v rawvideo -pix_fmt bgr24", "bgr24", 88, 3, 4, 0, {"pcm_s16le", kStereo, "s16le"}},
      {"bgr24-flipped",
       "-c:v rawvideo -pix_fmt bgr24 -flipped_raw_rgb 1",
       "bgr24",
       88,
       3,
       4,
       0,
       {"pcm_s24le", kStereo, "s24le"}},
      {"bgra", "-c:v rawvideo -pix_fmt bgra", "bgra", 87, 4, 4, 0, {"pcm_f32le", kMono, "f32le"}},
      {"bgra-flipped",
       "-c:v rawvideo -pix_fmt bgra -flipped_raw_rgb 1",
       "bgra",
       87,
       4,
       4,
       0,
       {"adpcm_ima_wav", kStereo, "s16le"}},
      {"yuyv422", "-c:v rawvideo -pix_fmt yuyv422", "yuyv422", 107, 2, 2, 0, {"adpcm_ms", kStereo, "s16le"}},
      {"mjpeg", "-c:v mjpeg -pix_fmt yuvj422p -q:v 2", "yuyv422", 107, 2, 2, 2, {"adpcm_ms", kMono, "s16le"}},
  };
  for (const MovieCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder_ / (std::string(c.name) + ".avi");
    // Width 62 makes a bgr24 row 186 bytes, which AVI pads to 188, so a reader that ignores row
    // padding fails. With -shortest the 2 s of video, 24 frames, end the file before the longer
    // sound does.
    ASSERT_TRUE(PluginTest::run(std::string("ffmpeg -v error -y -f lavfi -i 'testsrc2=s=62x46:r=12:d=2' ") +
                                c.sound.source + " " + c.videoArgs + " -c:a " + c.sound.codec + " -shortest '" +
                                path.string() + "'"));
    Plugin::AviFileReader reader;
    const auto file = reader.open(path.wstring(), 0);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->flags, InputFile::HasVideo | InputFile::HasAudio);
    EXPECT_EQ(file->format, c.format);
    EXPECT_EQ(file->width, 62);
    EXPECT_EQ(file->height, 46);
    const auto duration = PluginTest::probeDuration(path, "v:0");
    ASSERT_TRUE(duration);
    EXPECT_NEAR(static_cast<double>(file->scale) * file->frameCount / file->rate, *duration, 1e-6);

    // First and last frame, then steps back, forward and to the next frame, and frame 0 once more,
    // so the result must not depend on the frame read before.
    for (const int32_t n : {0, file->frameCount - 1, 7, 3, 4, 15, 0}) {
      SCOPED_TRACE("frame " + std::to_string(n));
      const std::string expected = PluginTest::ffmpegFrame(path, n, c.compareFormat);
      const auto image = file->readVideo(n);
      ASSERT_EQ(expected.size(), size_t{62} * 46 * c.bytesCompared);
      int worst = 0;
      for (int32_t y = 0; y < 46; ++y) {
        for (int32_t x = 0; x < 62; ++x) {
          // The reader's rows are pitch bytes apart, while ffmpeg's output is packed without
          // padding; for bgr24 the reader also has a fourth byte per pixel that is stepped over.
          const uint8_t* ours = image->data() + y * image->pitch + x * c.pixelBytes;
          const auto* theirs = reinterpret_cast<const uint8_t*>(expected.data()) + (y * 62 + x) * c.bytesCompared;
          for (int32_t b = 0; b < c.bytesCompared; ++b) worst = std::max(worst, std::abs(ours[b] - theirs[b]));
        }
      }
      EXPECT_LE(worst, c.tolerance);
    }

    const std::string sound = PluginTest::ffmpegSound(path, c.sound.rawFormat);
    ASSERT_FALSE(sound.empty());
    expectSoundDuration(*file, path, sound);
    expectBlocks(*file, sound);
  }
}

TEST_F(FfmpegFixtureTest, WavBlocksEqualFfmpegsDecode) {
  const SoundCase cases[] = {
      {"pcm_s16le", kStereo, "s16le"},   {"pcm_s16le", kMono, "s16le"},   {"pcm_s24le", kStereo, "s24le"},
      {"pcm_f32le", kMono, "f32le"},     {"pcm_f32le", kStereo, "f32le"}, {"adpcm_ima_wav", kStereo, "s16le"},
      {"adpcm_ima_wav", kMono, "s16le"}, {"adpcm_ms", kStereo, "s16le"},  {"adpcm_ms", kMono, "s16le"},
  };
  for (const SoundCase& c : cases) {
    // Compares pointers, not text. This works because the table's entries take their source from
    // these same two constants.
    const std::string name = std::string(c.codec) + (c.source == kMono ? "-mono" : "-stereo");
    SCOPED_TRACE(name);
    const fs::path path = folder_ / (name + ".wav");
    ASSERT_TRUE(PluginTest::run("ffmpeg -v error -y " + std::string(c.source) + " -c:a " + c.codec + " '" +
                                path.string() + "'"));
    Plugin::WaveFileReader reader;
    const auto file = reader.open(path.wstring(), 0);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->flags, InputFile::HasAudio);
    const std::string sound = PluginTest::ffmpegSound(path, c.rawFormat);
    ASSERT_FALSE(sound.empty());
    expectSoundDuration(*file, path, sound);
    expectBlocks(*file, sound);
  }
}

TEST_F(FfmpegFixtureTest, Mp3SoundIsRefusedWithALineNamingTheFileAndTheCodec) {
  TestSupport::LogCapture log;
  // A WAV file holds nothing else: it does not open.
  const fs::path wav = folder_ / "sound-mp3.wav";
  ASSERT_TRUE(
      PluginTest::run("ffmpeg -v error -y " + std::string(kStereo) + " -c:a libmp3lame '" + wav.string() + "'"));
  Plugin::WaveFileReader wavReader;
  // The sound is all a WAV file has, so refusing it leaves nothing to open.
  EXPECT_FALSE(wavReader.open(wav.wstring(), 0));
  // An AVI file opens with its pictures, without the sound.
  const fs::path avi = folder_ / "movie-mp3.avi";
  ASSERT_TRUE(PluginTest::run("ffmpeg -v error -y -f lavfi -i 'testsrc2=s=62x46:r=12:d=2' " + std::string(kStereo) +
                              " -c:v rawvideo -pix_fmt bgr24 -c:a libmp3lame -shortest '" + avi.string() + "'"));
  Plugin::AviFileReader aviReader;
  const auto movie = aviReader.open(avi.wstring(), 0);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->flags, InputFile::HasVideo);
  // The whole list is compared: one line per file, in the order the files were opened, and no
  // repeats.
  EXPECT_EQ(log.texts("WARN", "Plugin::declinesMp3Sound"),
            (std::vector<std::string>{wav.string() + ": MP3 sound (format tag 0x0055) is not read",
                                      avi.string() + ": MP3 sound (format tag 0x0055) is not read"}));
}

// ffmpeg starts an "AVIX" part once the file passes 1 GiB; the frames there come through the
// OpenDML indexes. Where the scratch folder's file system has less than 3 GB free the test is
// skipped, so that a full disk is not taken for a fault of the reader.
TEST_F(FfmpegFixtureTest, AviPastOneGigabyteReadsItsLastFrames) {
  constexpr std::uintmax_t kRoom = 3'000'000'000;
  const std::uintmax_t room = fs::space(folder_).available;
  if (room < kRoom) {
    GTEST_SKIP() << "the scratch folder " << folder_ << " has " << room / 1'000'000 << " MB free, less than the "
                 << kRoom / 1'000'000 << " MB this 1.1 GB file needs";
  }
  const fs::path path = folder_ / "large.avi";
  // One frame has 1920 × 1080 × 3 = 6220800 bytes, so 175 of them make 1088640000, just above the
  // 1073741824 of 1 GiB.
  ASSERT_TRUE(
      PluginTest::run("ffmpeg -v error -y -f lavfi -i 'testsrc2=s=1920x1080:r=25' -frames:v 175 "
                      "-c:v rawvideo -pix_fmt bgr24 '" +
                      path.string() + "'"));
  ASSERT_GT(fs::file_size(path), uint64_t{1} << 30);
  {
    // The inner scope ends the reader and its file before remove() below, since Windows can refuse
    // to delete a file that is still open.
    Plugin::AviFileReader reader;
    const auto file = reader.open(path.wstring(), 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount, 175);
    // 173 frames before it already take 1076198400 bytes, so both frames lie past 1 GiB. The last
    // is read first, which needs the index and not a walk from the previous frame.
    for (const int32_t n : {174, 173}) {
      const std::string expected = PluginTest::ffmpegFrame(path, n, "bgr24");
      ASSERT_EQ(expected.size(), size_t{1920} * 1080 * 3);
      const auto image = file->readVideo(n);
      // Counts differing pixels, so a bad frame gives one failure with a number, not one for each
      // of its 2073600 pixels.
      int64_t differing = 0;
      for (int32_t y = 0; y < 1080; ++y) {
        for (int32_t x = 0; x < 1920; ++x) {
          differing +=
              std::memcmp(image->data() + y * image->pitch + 4 * x, expected.data() + (y * 1920 + x) * 3, 3) != 0;
        }
      }
      EXPECT_EQ(differing, 0) << "frame " << n;
    }
  }
  fs::remove(path);
}

}  // namespace
