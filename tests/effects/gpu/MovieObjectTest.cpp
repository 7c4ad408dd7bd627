// The video file object through the scene walk: the frames of AVI files made by ffmpeg from
// pictures computed here (uncompressed RGB, lossless FFV1, YUY2) at the source times the play
// range, loop, speed and frame rate give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "effect/MovementCatalog.h"
#include "effects/objects/MovieLoad.h"
#include "foundation/EventService.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using GpuTest::Pixel;

constexpr int32_t kWidth = 16;
constexpr int32_t kHeight = 8;
constexpr int32_t kFrames = 10;

// The picture of frame n as 8-bit red, green and blue.
struct Rgb {
  int r, g, b;
};
Rgb pictureAt(int32_t n, int32_t x, int32_t y) {
  return {(n * 37 + x * 13) & 255, (n * 11 + y * 29) & 255, (x * y * 3 + n * 5) & 255};
}

std::string bgrFrames(int32_t frames) {
  std::string bytes;
  for (int32_t n = 0; n < frames; ++n) {
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const Rgb c = pictureAt(n, x, y);
        bytes += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
      }
    }
  }
  return bytes;
}

// YUY2 frames: luma per pixel, chroma per row (so a pair's chroma is the row's).
struct Yuv {
  int y, u, v;
};
Yuv yuvAt(int32_t n, int32_t x, int32_t y) {
  return {16 + (n * 17 + x * 11 + y * 23) % 220, 78 + (n * 5 + y * 9) % 100, 78 + (n * 7 + y * 13) % 100};
}

std::string yuyvFrames(int32_t frames) {
  std::string bytes;
  for (int32_t n = 0; n < frames; ++n) {
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; x += 2) {
        const Yuv a = yuvAt(n, x, y);
        const Yuv b = yuvAt(n, x + 1, y);
        bytes += {static_cast<char>(a.y), static_cast<char>(a.u), static_cast<char>(b.y), static_cast<char>(a.v)};
      }
    }
  }
  return bytes;
}

// YUV to RGB (0..1 for colours inside the cube) with the matrix's red and blue chroma factors:
// limited range (luma 16..235, chroma 16..240) or full (0..255, chroma around 128).
Pixel toRgb(const Yuv& c, double kr, double kb, bool fullRange = false) {
  const double y = fullRange ? c.y / 255.0 : (c.y - 16) / 219.0;
  const double u = (c.u - 128) / (fullRange ? 255.0 : 224.0);
  const double v = (c.v - 128) / (fullRange ? 255.0 : 224.0);
  const double kg = 1 - kr - kb;
  const double r = y + 2 * (1 - kr) * v;
  const double b = y + 2 * (1 - kb) * u;
  const double g = (y - kr * r - kb * b) / kg;
  // Frames are float: colours outside the RGB cube stay outside it.
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f};
}

class MovieObjectTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    folder = TestSupport::makeScratchFolder("movie-object");
    services = std::make_unique<MediaFixture::Services>();
    scene = &makeScene(0);
  }
  void TearDown() override {
    waitIdle();
    services.reset();
    RenderFixture::TearDown();
  }

  // A video object given the file as a new object is; the frames are drawn unscaled.
  std::shared_ptr<Effect::MovieLoad> addMovie(const std::filesystem::path& file, int32_t start = 0) {
    auto movie = std::make_shared<Effect::MovieLoad>();
    auto object = addObject(*scene, 0, {movie, std::make_shared<RenderTest::OffsetOutput>()}, start, start);
    Effect::EffectItemEvent event;
    event.kind = Effect::ItemEventKind::FileGiven;
    event.filePath = file.wstring();
    EXPECT_TRUE(MediaFixture::sendItemEvent(project.findOrCreateScene(0), object, event));
    return movie;
  }
  void expectPicture(int32_t objectFrame, int32_t sourceFrame, float tolerance, const std::string& what) {
    const RenderTest::FrameResult frame = render(Render::RenderTaskType::EditPreview, 0, objectFrame);
    ASSERT_TRUE(frame.completed);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const Rgb c = pictureAt(sourceFrame, x, y);
        const Pixel expected{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
        const Pixel got = frame.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        for (int k = 0; k < 4; ++k) {
          ASSERT_NEAR(got[k], expected[k], tolerance)
              << what << ": object frame " << objectFrame << " pixel " << x << "," << y << " channel " << k;
        }
      }
    }
  }

  // The YUY2 frame n drawn with the matrix's chroma factors, of limited range or full.
  void expectYuvPicture(int32_t n, double kr, double kb, bool fullRange = false) {
    const RenderTest::FrameResult frame = render(Render::RenderTaskType::EditPreview, 0, n);
    ASSERT_TRUE(frame.completed);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const Yuv source{yuvAt(n, x, y).y, yuvAt(n, x & ~1, y).u, yuvAt(n, x & ~1, y).v};
        const Pixel expected = toRgb(source, kr, kb, fullRange);
        const Pixel got = frame.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        for (int k = 0; k < 4; ++k) {
          ASSERT_NEAR(got[k], expected[k], 2.0f / 255)
              << "frame " << n << " pixel " << x << "," << y << " channel " << k;
        }
      }
    }
  }

  std::filesystem::path folder;
  System::Singleton<Event::EventService> events;
  std::unique_ptr<MediaFixture::Services> services;
  Edit::Scene* scene = nullptr;
};

TEST_F(MovieObjectTest, FramesFollowTheRangeLoopAndReversePlay) {
  {
    const std::filesystem::path file = folder / "rgb.avi";
    ASSERT_TRUE(MediaFixture::makeAvi(file, bgrFrames(kFrames), "bgr24", kWidth, kHeight, "30",
                                      "-c:v rawvideo -pix_fmt bgr24"));
    auto movie = addMovie(file);
    ASSERT_EQ(scene->layers[0]->objects.front()->end, kFrames - 1);
    // 8-bit values come back through half floats exactly enough for a 1/512 tolerance.
    constexpr float kExact = 1.0f / 512;
    for (int32_t n : {0, 4, 9}) expectPicture(n, n, kExact, "speed 100");
    // The range 0.1 .. 0.2 s: source frames 3 to 5.
    movie->setPositionValue(0.1, 0);
    movie->setPositionValue(0.2, 1);
    expectPicture(0, 3, kExact, "range start");
    expectPicture(2, 5, kExact, "inside the range");
    expectPicture(5, 6, kExact, "held on the range end's frame");
    movie->loop.value = true;
    expectPicture(4, 4, kExact, "looped back");
    // Backwards over the whole file from its last frame.
    movie->loop.value = false;
    movie->setPositionValue(0, 0);
    movie->setPositionValue(kFrames / 30.0, 1);
    movie->speed.setValue(-100, 0);
    expectPicture(0, 9, kExact, "reverse start");
    expectPicture(3, 6, kExact, "reverse");
    expectPicture(9, 0, kExact, "reverse end");
  }
}

TEST_F(MovieObjectTest, ANtscFileFetchesTheTruncatedFrameWhileThePanelRounds) {
  const std::filesystem::path file = folder / "ntsc.avi";
  ASSERT_TRUE(MediaFixture::makeAvi(file, bgrFrames(40), "bgr24", kWidth, kHeight, "30000/1001",
                                    "-c:v rawvideo -pix_fmt bgr24"));
  auto movie = addMovie(file);
  movie->position.setMovement(Effect::noMoveMovement(), *scene->layers[0]->objects.front());
  movie->setPositionValue(1.0, 0);
  expectPicture(0, 29, 1.0f / 512, "1.0 s");
  EXPECT_DOUBLE_EQ(movie->toDisplayValue(1.0), 31);
}

// Compressed streams are decoded to YUY2 first: lossless FFV1 of 4:2:2 pictures arrives as the
// same bytes as the uncompressed YUY2 stream.
TEST_F(MovieObjectTest, Yuy2FramesConvertWithTheChosenTable) {
  struct File {
    const char* name;
    const char* codec;
  };
  struct Table {
    int32_t colorSpace;
    double kr, kb;
  };
  for (const File& f : {File{"yuy2.avi", "-c:v rawvideo -pix_fmt yuyv422 -vtag YUY2"},
                        File{"ffv1.avi", "-c:v ffv1 -pix_fmt yuv422p"}}) {
    const std::filesystem::path file = folder / f.name;
    ASSERT_TRUE(MediaFixture::makeAvi(file, yuyvFrames(kFrames), "yuyv422", kWidth, kHeight, "30", f.codec));
    scene->layers.clear();
    auto movie = addMovie(file);
    ASSERT_TRUE(movie->information().isYUY2);
    // "自動" takes BT.601 for a picture this small; entry 2 is BT.709.
    for (const Table& t : {Table{0, 0.299, 0.114}, Table{2, 0.2126, 0.0722}}) {
      SCOPED_TRACE(testing::Message() << f.name << ", colour space " << t.colorSpace);
      movie->yuv.colorSpace = t.colorSpace;
      for (int32_t n : {0, 7}) expectYuvPicture(n, t.kr, t.kb);
    }
  }
}

// A frame drawn again is the picture kept from its last conversion, unless the table, the range or
// the source frame changed in between.
TEST_F(MovieObjectTest, AFrameDrawnAgainFollowsTheTableAndTheFrame) {
  const std::filesystem::path file = folder / "yuy2.avi";
  ASSERT_TRUE(MediaFixture::makeAvi(file, yuyvFrames(kFrames), "yuyv422", kWidth, kHeight, "30",
                                    "-c:v rawvideo -pix_fmt yuyv422 -vtag YUY2"));
  auto movie = addMovie(file);
  ASSERT_TRUE(movie->information().isYUY2);
  struct Step {
    int32_t colorSpace, range, frame;
    double kr, kb;
    const char* what;
  };
  for (const Step& s : {Step{0, 0, 4, 0.299, 0.114, "first"}, Step{0, 0, 4, 0.299, 0.114, "again"},
                        Step{2, 0, 4, 0.2126, 0.0722, "table changed"}, Step{2, 0, 5, 0.2126, 0.0722, "next frame"},
                        Step{2, 0, 4, 0.2126, 0.0722, "back a frame"}, Step{2, 1, 4, 0.2126, 0.0722, "full range"}}) {
    SCOPED_TRACE(s.what);
    movie->yuv.colorSpace = s.colorSpace;
    movie->yuv.range = s.range;
    expectYuvPicture(s.frame, s.kr, s.kb, s.range == 1);
  }
}

// Each clip keeps the picture of its last conversion for a frame drawn again, but all the clips
// together keep only the newest few: a project of many clips holds no picture for each of them.
TEST_F(MovieObjectTest, ManyClipsKeepOnlyTheNewestPictures) {
  const std::filesystem::path file = folder / "yuy2.avi";
  ASSERT_TRUE(MediaFixture::makeAvi(file, yuyvFrames(kFrames), "yuyv422", kWidth, kHeight, "30",
                                    "-c:v rawvideo -pix_fmt yuyv422 -vtag YUY2"));
  constexpr int32_t kClips = static_cast<int32_t>(Cache::KeptPictures::kMaxPictures) + 4;
  for (int32_t layer = 0; layer < kClips; ++layer) {
    auto object = addObject(
        *scene, layer, {std::make_shared<Effect::MovieLoad>(), std::make_shared<RenderTest::OffsetOutput>()}, 0, 0);
    Effect::EffectItemEvent event;
    event.kind = Effect::ItemEventKind::FileGiven;
    event.filePath = file.wstring();
    ASSERT_TRUE(MediaFixture::sendItemEvent(project.findOrCreateScene(0), object, event));
  }
  const Cache::KeptPictures& kept = Cache::CacheService::get().kept;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(render(Render::RenderTaskType::EditPreview, 0, 0).completed);
    EXPECT_EQ(kept.count(), Cache::KeptPictures::kMaxPictures);
    EXPECT_EQ(kept.bytes(), Cache::KeptPictures::kMaxPictures * Cache::VramCache::resourceCost(kWidth, kHeight));
  }
  // The top clip, whose picture may have gone, still shows the frame.
  expectYuvPicture(0, 0.299, 0.114, false);
}

// A lossless stream of RGB pictures comes back as its source. FFV1's decoder knows that its
// pictures are RGB only once it has read a frame (level 1 keeps its header in the frames, level 3
// in the stream format's extra bytes).
TEST_F(MovieObjectTest, LosslessRgbFramesKeepTheirColours) {
  for (const char* codec :
       {"-c:v ffv1 -level 1 -pix_fmt bgr0", "-c:v ffv1 -level 1 -pix_fmt bgra", "-c:v ffv1 -level 3 -pix_fmt bgr0"}) {
    SCOPED_TRACE(codec);
    const std::filesystem::path file = folder / "ffv1-rgb.avi";
    ASSERT_TRUE(MediaFixture::makeAvi(file, bgrFrames(kFrames), "bgr24", kWidth, kHeight, "30", codec));
    scene->layers.clear();
    auto movie = addMovie(file);
    EXPECT_FALSE(movie->information().isYUY2);
    for (int32_t n : {0, 6}) expectPicture(n, n, 1.0f / 512, codec);
  }
}

TEST_F(MovieObjectTest, BadFilesShowNothing) {
  ASSERT_TRUE(MediaFixture::makeAvi(folder / "whole.avi", bgrFrames(kFrames), "bgr24", kWidth, kHeight, "30",
                                    "-c:v rawvideo -pix_fmt bgr24"));
  std::string avi;
  {
    std::ifstream in(folder / "whole.avi", std::ios::binary);
    avi.assign(std::istreambuf_iterator<char>(in), {});
  }
  MediaFixture::writeFile(folder / "truncated.avi", avi.substr(0, 200));
  MediaFixture::writeFile(folder / "text.avi", "this is not a movie\n");
  struct Case {
    const char* name;
    bool opens;  // a header that survived the cut may still open; its frames do not
  };
  for (const Case& c : {Case{"truncated.avi", true}, Case{"text.avi", false}}) {
    SCOPED_TRACE(c.name);
    scene->layers.clear();
    auto movie = std::make_shared<Effect::MovieLoad>();
    movie->file.path = (folder / c.name).wstring();
    auto object = addObject(*scene, 0, {movie, std::make_shared<RenderTest::OffsetOutput>()}, 0, 29);
    if (!c.opens) {
      EXPECT_FALSE(movie->updateInformation(nullptr));
      EXPECT_EQ(movie->getSourceSize(), 0u);
    }
    const RenderTest::FrameResult frame = render(Render::RenderTaskType::EditPreview, 0, 3);
    ASSERT_TRUE(frame.completed);
    for (const Pixel& p : frame.pixels) ASSERT_EQ(p[3], 0.0f);
    EXPECT_EQ(object->end, 29);
  }
}

}  // namespace
