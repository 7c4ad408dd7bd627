/*
 * Saves small computed pictures as PNG and JPEG, singly and as numbered sequences, and checks the
 * files that result. makeFrame derives every pixel from the frame number, so a test can rebuild
 * the expected picture and compare it with what ffmpeg decodes. makeSource wraps that picture in
 * an OutputFrameSource, and single tests swap its callbacks to withhold frames or to abort. A
 * sequence settles its names in prepareFileNames before save or getFileName is called. Checks on
 * decoded content run only where ffmpeg is installed, while those on names and file existence do
 * not need it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/Singleton.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ImageService.h"
#include "plugin/ImageFileSave.h"
#include "tests/plugin/FfmpegSupport.h"
#include "tests/plugin/ReaderTestSupport.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"

namespace {

// Frames of 16x8 pixels: premultiplied BGRA (format 87) whose alpha runs along the row, or BGRX.
std::shared_ptr<Media::ImageBuffer> makeFrame(int32_t n, int32_t format) {
  auto image = Media::ImageBuffer::create(format, 16, 8, 0);
  for (int32_t y = 0; y < image->height; ++y) {
    for (uint32_t x = 0; x < image->width; ++x) {
      uint8_t* p = image->data() + y * image->pitch + 4 * x;
      // Alpha goes from 15 at x = 0 to 255 at x = 15, so no pixel is fully transparent and colour
      // can be recovered everywhere.
      const uint32_t alpha = format == 87 ? 15 + 16 * x : 255;
      // The first channel identifies the frame: frame 3 gives 70, and frame 51 gives 550 % 256 =
      // 38. The second falls from 200 to 60 down the rows and the third rises from 0 to 255 along
      // them, so a flipped picture or swapped channels would show.
      const uint32_t straight[3] = {static_cast<uint32_t>(40 + 10 * n) % 256, 200u - 20 * y, 17u * x};
      // Integer division rounds down: 70 at alpha 15 is stored as 4. With alpha 255 the value
      // passes unchanged.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(straight[c] * alpha / 255);
      p[3] = format == 87 ? static_cast<uint8_t>(alpha) : 0;
    }
  }
  return image;
}

// Every number requested is appended to asked, in call order. The lambda keeps the bare pointer,
// so the vector must outlive the source and all its copies.
Plugin::OutputFrameSource makeSource(int32_t start, int32_t frames, std::vector<int32_t>* asked = nullptr) {
  Plugin::OutputFrameSource source;
  source.width = 16;
  source.height = 8;
  source.start = start;
  source.frameCount = frames;
  source.getVideoFrame = [asked](int32_t n, int32_t format) {
    if (asked) asked->push_back(n);
    return makeFrame(n, format);
  };
  return source;
}

class ImageWriterTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = TestSupport::makeScratchFolder("image-writer"); }
  std::wstring file(const char* name) const { return (folder_ / name).wstring(); }

  System::Singleton<Media::ImageService> images_;
  std::filesystem::path folder_;
};

// Runs the same frame with and without transparency, as the flag changes the frame format
// requested, the pixel layout of the file and what can be compared.
TEST_F(ImageWriterTest, PngReadsBackAgainstTheFrame) {
  if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  for (const bool transparent : {true, false}) {
    SCOPED_TRACE(transparent);
    const std::wstring path = file(transparent ? "alpha.png" : "opaque.png");
    ASSERT_TRUE(Plugin::savePngFrame(makeSource(3, 1), path, transparent));
    const std::filesystem::path png(path);
    const std::string decoded = PluginTest::ffmpegFrame(png, 0, transparent ? "bgra" : "bgr24");
    // Asking pngFrameFormat for the format makes the expected frame the same kind of picture as
    // the one the saver requested.
    const auto frame = makeFrame(3, Plugin::pngFrameFormat(transparent));
    const size_t pixel = transparent ? 4 : 3;
    // The decoded bytes are packed without row padding, 512 with alpha and 384 without. They are
    // therefore indexed by (y * 16 + x) * pixel, while the frame has to be walked by its pitch.
    ASSERT_EQ(decoded.size(), 16u * 8 * pixel);
    for (int32_t y = 0; y < 8; ++y) {
      for (uint32_t x = 0; x < 16; ++x) {
        const uint8_t* want = frame->data() + y * frame->pitch + 4 * x;
        const auto* got = reinterpret_cast<const uint8_t*>(&decoded[(y * 16 + x) * pixel]);
        for (int c = 0; c < 3; ++c) {
          // The file holds straight colour: premultiplied back by its alpha it is the frame within 1.
          const int back = transparent ? got[c] * got[3] / 255 : got[c];
          // Two roundings lie between the frame and this value, one when the colour is divided by
          // its alpha and one when it is multiplied back, hence the margin of 1.
          EXPECT_LE(std::abs(back - want[c]), 1) << x << "," << y << " channel " << c;
        }
        if (transparent) {
          EXPECT_EQ(got[3], want[3]);
        }
      }
    }
    const std::string format =
        PluginTest::output("ffprobe -v error -show_entries stream=pix_fmt -of csv=p=0 '" + png.string() + "'");
    // An opaque save has to drop the alpha channel from the file altogether, not merely fill it
    // with 255.
    EXPECT_EQ(format, transparent ? "rgba\n" : "rgb24\n");
  }
}

// Only codec and size are compared for the JPEG, since its lossy coding does not keep exact pixel
// values.
TEST_F(ImageWriterTest, JpegAndUndeliveredFrames) {
  const std::wstring path = file("frame.jpg");
  ASSERT_TRUE(Plugin::saveJpegFrame(makeSource(0, 1), path, 90));
  if (PluginTest::haveFfmpeg()) {
    EXPECT_EQ(PluginTest::output("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                                 std::filesystem::path(path).string() + "'"),
              "mjpeg,16,8\n");
  }
  Plugin::OutputFrameSource none = makeSource(0, 1);
  // A null image stands for a frame that could not be delivered. Both savers must then return
  // false and leave no file behind, not even an empty one.
  none.getVideoFrame = [](int32_t, int32_t) { return std::shared_ptr<Media::ImageBuffer>(); };
  EXPECT_FALSE(Plugin::savePngFrame(none, file("none.png"), true));
  EXPECT_FALSE(Plugin::saveJpegFrame(none, file("none.jpg"), 90));
  EXPECT_FALSE(std::filesystem::exists(file("none.png")));
  EXPECT_FALSE(std::filesystem::exists(file("none.jpg")));
}

TEST_F(ImageWriterTest, SequenceNamesFromTheChosenName) {
  struct Case {
    const char* name;
    int32_t frames;
    bool accepted;
    Plugin::SequentialFileSaveFile::Kind kind;
    const char* first;  // the name of index 0 within the folder
    const char* last;
  };
  using Kind = Plugin::SequentialFileSaveFile::Kind;
  // The number has as many digits as the frame count, not as the last index: 10 frames run from 00
  // to 09, and 0 frames still get one digit. It goes before the last dot, so "clip.v1.jpg" with
  // 1000 frames starts at "clip.v1" + "0000". The extension keeps its case. In the refused rows
  // the kind is a filler that is not compared.
  const Case cases[] = {
      {"shot.png", 250, true, Kind::Png, "shot000.png", "shot249.png"},
      {"shot.PNG", 10, true, Kind::Png, "shot00.PNG", "shot09.PNG"},
      {"clip.v1.jpg", 1000, true, Kind::Jpeg, "clip.v10000.jpg", "clip.v10999.jpg"},
      {"one.png", 9, true, Kind::Png, "one0.png", "one8.png"},
      {"empty.png", 0, true, Kind::Png, "empty0.png", nullptr},
      {"shot.jpeg", 5, false, Kind::Png, nullptr, nullptr},
      {"nodot", 5, false, Kind::Png, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::MessageBoxRecorder boxes;
    // The range starts at 40, yet the names count from index 0.
    Plugin::SequentialFileSaveFile output(file(c.name), makeSource(40, c.frames), true, 90);
    EXPECT_EQ(output.prepareFileNames(), c.accepted);
    if (!c.accepted) {
      // A refusal shows exactly one message box. No names exist afterwards, so the remaining
      // checks are skipped.
      ASSERT_EQ(boxes.requests.size(), 1u);
      EXPECT_EQ(boxes.requests[0].text, "対応していないファイル拡張子です");
      continue;
    }
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_EQ(output.kind(), c.kind);
    EXPECT_EQ(output.getFileName(0), file(c.first));
    // With no frames there is no last index to ask for.
    if (c.last) {
      EXPECT_EQ(output.getFileName(c.frames - 1), file(c.last));
    }
  }
}

TEST_F(ImageWriterTest, SequenceWritesNumberedFilesFromTheRangeStart) {
  std::vector<int32_t> asked;
  TestSupport::MessageBoxRecorder boxes;
  // Twelve frames from 40 on are requested as 40 to 51 and stored as seq00.png to seq11.png.
  Plugin::SequentialFileSaveFile output(file("seq.png"), makeSource(40, 12, &asked), false, 90);
  ASSERT_TRUE(output.prepareFileNames());
  ASSERT_TRUE(output.save());
  EXPECT_EQ(asked.front(), 40);
  EXPECT_EQ(asked.back(), 51);
  for (int32_t k = 0; k < 12; ++k) EXPECT_TRUE(std::filesystem::exists(output.getFileName(k))) << k;
  EXPECT_FALSE(std::filesystem::exists(file("seq12.png")));
  if (PluginTest::haveFfmpeg()) {
    const std::string decoded = PluginTest::ffmpegFrame(output.getFileName(11), 0, "bgr24");
    // Index 11 holds frame 40 + 11 = 51, whose first byte is 38. Comparing that byte shows that
    // file number and frame number stay in step.
    const auto frame = makeFrame(51, 88);
    ASSERT_EQ(decoded.size(), 16u * 8 * 3);
    EXPECT_EQ(static_cast<uint8_t>(decoded[0]), frame->data()[0]);
  }

  // A second run finds files there: one question, Cancel (the default) refuses, OK accepts.
  for (const int answer : {2, 1}) {
    TestSupport::MessageBoxRecorder again(answer);
    // Names do not depend on the range start, so starting at 0 meets the same twelve files. Only
    // prepareFileNames runs here, which leaves the files in place for the second answer.
    Plugin::SequentialFileSaveFile second(file("seq.png"), makeSource(0, 12), false, 90);
    EXPECT_EQ(second.prepareFileNames(), answer == 1);
    ASSERT_EQ(again.requests.size(), 1u);
    EXPECT_EQ(again.requests[0].text, "同名のファイルが存在しています\n上書きしますか？");
  }
}

// The two ways of stopping early differ in their result: an abort still returns true, an
// undelivered frame returns false. Files written before the stop remain in both cases.
TEST_F(ImageWriterTest, SequenceStopsOnAbortAndOnAnUndeliveredFrame) {
  int32_t done = 0;
  auto source = makeSource(0, 10);
  source.isAborted = [&] { return done >= 3; };
  source.setProgress = [&](int32_t k, int32_t total) {
    // Counts the calls and checks their order at once. After indices 0, 1 and 2 done is 3,
    // isAborted turns true and no fourth file appears.
    EXPECT_EQ(k, done++);
    EXPECT_EQ(total, 10);
  };
  Plugin::SequentialFileSaveFile aborted(file("abort.jpg"), source, true, 80);
  ASSERT_TRUE(aborted.prepareFileNames());
  EXPECT_TRUE(aborted.save());
  for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(std::filesystem::exists(aborted.getFileName(k)), k < 3) << k;

  auto gap = makeSource(0, 6);
  // Frame 2 is missing although 3 to 5 could be delivered; the save must end there instead of
  // skipping the gap.
  gap.getVideoFrame = [](int32_t n, int32_t format) { return n == 2 ? nullptr : makeFrame(n, format); };
  Plugin::SequentialFileSaveFile missing(file("gap.png"), gap, true, 90);
  ASSERT_TRUE(missing.prepareFileNames());
  EXPECT_FALSE(missing.save());
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(std::filesystem::exists(missing.getFileName(k)), k < 2) << k;
}

}  // namespace
