// Runs of layers drawn together: full-frame layers in one pass, the placed copies of one smaller
// picture in one draw. A scene of image objects read from PNG files made with ffmpeg (pictures with
// alpha that varies from pixel to pixel), drawn by the standard drawing, rendered by the video
// worker with the runs composed and with every layer drawn on its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "effects/objects/BasicOutput.h"
#include "effects/objects/FigureLoad.h"
#include "effects/objects/ImageLoad.h"
#include "foundation/EventService.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/plugin/FfmpegSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::FrameResult;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 90;

class LayerRunTest : public RenderTest::DrawingRenderFixture {
 protected:
  void SetUp() override {
    DrawingRenderFixture::SetUp();
    if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    folder = TestSupport::makeScratchFolder("layer-run");
    services.emplace();
  }
  void TearDown() override {
    worker.reset();
    services.reset();
    DrawingRenderFixture::TearDown();
  }

  // A w x h RGBA PNG whose channels are the ffmpeg "geq" expressions of X, Y, W and H (0..255).
  std::filesystem::path makePicture(const std::string& name, int32_t w, int32_t h, const std::string& r,
                                    const std::string& g, const std::string& b, const std::string& a) {
    const std::filesystem::path file = folder / (name + ".png");
    const bool made = PluginTest::run("ffmpeg -v error -y -f lavfi -i nullsrc=s=" + std::to_string(w) + "x" +
                                      std::to_string(h) + " -vf \"format=rgba,geq=r='" + r + "':g='" + g + "':b='" + b +
                                      "':a='" + a + "'\" -frames:v 1 '" + file.string() + "'");
    EXPECT_TRUE(made) << name;
    return file;
  }

  // An image object of the file drawn by the standard drawing, which the caller may set.
  std::shared_ptr<Effect::VideoOutput> addImage(Edit::Scene& scene, int32_t layer, const std::filesystem::path& file) {
    auto image = std::make_shared<Effect::ImageLoad>();
    image->file.path = file.wstring();
    auto output = std::make_shared<Effect::VideoOutput>();
    addObject(scene, layer, {image, output});
    return output;
  }

  // Frame 0 of scene 1 as the second render of it (the pictures read and uploaded by the first),
  // with the draws the second one recorded.
  FrameResult renderTwice(bool composeRuns, uint64_t& draws) {
    worker->composeLayerRuns = composeRuns;
    render(Render::RenderTaskType::OneOff, 1, 0);
    const uint64_t before = context().statistics().draws;
    FrameResult result = render(Render::RenderTaskType::OneOff, 1, 0);
    draws = context().statistics().draws - before;
    return result;
  }

  // Scene 1 at the test size over the background, with the two full-frame pictures made.
  Edit::Scene& makeFrameScene(RenderTest::Pixel background) {
    Edit::Scene& scene = makeScene(1, background);
    scene.width = kWidth;
    scene.height = kHeight;
    ramps = makePicture("ramps", kWidth, kHeight, "X*255/W", "Y*255/H", "128", "(X+Y)*255/(W+H)");
    bands = makePicture("bands", kWidth, kHeight, "255*mod(floor(X/8),2)", "64", "255-X*255/W", "255-Y*200/H");
    return scene;
  }

  // The scene rendered layer by layer and with the runs composed gives the same frame, and the
  // one-pass drawing saves that many draws. Returns the composed frame.
  FrameResult expectOnePassSaves(uint64_t saved) {
    uint64_t composedDraws = 0;
    uint64_t layeredDraws = 0;
    const FrameResult layered = renderTwice(false, layeredDraws);
    const FrameResult composed = renderTwice(true, composedDraws);
    expectSameFrames(composed, layered);
    EXPECT_EQ(layeredDraws - composedDraws, saved)
        << "layer by layer " << layeredDraws << ", one pass " << composedDraws;
    return composed;
  }

  void expectSameFrames(const FrameResult& composed, const FrameResult& layered) {
    ASSERT_TRUE(composed.completed);
    ASSERT_TRUE(layered.completed);
    ASSERT_EQ(composed.pixels.size(), layered.pixels.size());
    ASSERT_EQ(composed.pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    int wrong = 0;
    for (size_t i = 0; i < composed.pixels.size(); ++i) {
      for (int c = 0; c < 4; ++c) {
        if (std::abs(composed.pixels[i][c] - layered.pixels[i][c]) > kTolerance && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << " channel " << c << ": one pass "
                        << composed.pixels[i][c] << ", layer by layer " << layered.pixels[i][c];
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  std::filesystem::path folder;
  std::filesystem::path ramps;
  std::filesystem::path bands;
  System::Singleton<Event::EventService> events;
  std::optional<MediaFixture::Services> services;
};

TEST_F(LayerRunTest, OnePassGivesTheFrameOfTheLayerByLayerDrawing) {
  // Over a half-transparent background: pictures whose colour and alpha change across the frame
  // (premultiplied on upload, so that partial alpha is tested at every level), some at a
  // transparency; layers that do not qualify (the additive mode, a smaller picture, a turned one)
  // between the runs, and a run of six, more than one pass takes.
  Edit::Scene& scene = makeFrameScene({0.2f, 0.4f, 0.6f, 0.5f});
  const std::filesystem::path dots =
      makePicture("dots", kWidth, kHeight, "200", "255*mod(X+Y,2)", "40", "96+mod(X*7,128)");
  const std::filesystem::path small = makePicture("small", 80, 45, "255", "128", "0", "160");
  ASSERT_FALSE(HasFailure());

  int32_t layer = 0;
  addImage(scene, layer++, ramps);                                // a run of two
  addImage(scene, layer++, bands)->transparency.setValue(40, 0);  //
  addImage(scene, layer++, dots)->blendMode.value = 1;            // the additive mode
  addImage(scene, layer++, ramps)->transparency.setValue(25, 0);  // a run of one
  addImage(scene, layer++, small);                                // smaller than the frame
  addImage(scene, layer++, dots);                                 // a run of two
  addImage(scene, layer++, bands)->transparency.setValue(70, 0);  //
  addImage(scene, layer++, ramps)->rotationZ.setValue(90, 0);     // turned
  for (int32_t i = 0; i < 6; ++i) {                               // a run of six, in two passes
    addImage(scene, layer++, i % 2 ? dots : bands)->transparency.setValue(10 * i, 0);
  }

  // Eleven layers joined runs drawn in five passes (1 + 1 + 1 + 2): six draws fewer.
  const FrameResult composed = expectOnePassSaves(6);
  // The layers showed: the frame differs from the background alone.
  EXPECT_GT(composed.at(150, 80)[3], 0.6f);
}

// A pass of each count of layers, of pictures in half floats, of stored 8-bit files and of both
// mixed, reads every one of its layers and nothing else.
TEST_F(LayerRunTest, APassOfEachCountAndKindOfLayersGivesTheFrameOfTheLayerByLayerDrawing) {
  enum class Kind { HalfFloats, EightBitFiles, Mixed };
  struct Case {
    const char* what;
    Kind kind;
  } const cases[] = {
      {"half floats", Kind::HalfFloats},
      {"8-bit files", Kind::EightBitFiles},
      {"mixed", Kind::Mixed},
  };
  Edit::Scene& scene = makeFrameScene({0.2f, 0.4f, 0.6f, 0.5f});
  ASSERT_FALSE(HasFailure());
  const RenderTest::Pixel colors[] = {
      {0.25f, 0.1f, 0.05f, 0.5f}, {0.1f, 0.3f, 0.2f, 0.4f}, {0.05f, 0.05f, 0.6f, 0.75f}, {0.3f, 0.2f, 0.1f, 0.3f}};
  for (const Case& c : cases) {
    for (int32_t count = 1; count <= 4; ++count) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(count) + " layers");
      for (const std::unique_ptr<Edit::LayerEntry>& entry : scene.layers) {
        if (!entry) continue;
        entry->objects.clear();
        entry->orderDirty = true;
        entry->rangesDirty = true;
      }
      scene.relayoutObjects();
      for (int32_t layer = 0; layer < count; ++layer) {
        const bool file = c.kind == Kind::EightBitFiles || (c.kind == Kind::Mixed && layer % 2 == 1);
        if (file) {
          addImage(scene, layer, layer % 2 ? bands : ramps)->transparency.setValue(15 * layer, 0);
        } else {
          auto solid = std::make_shared<RenderTest::SolidInput>(colors[layer], kWidth, kHeight);
          solid->ownPictureOnly = true;  // as a media object's input, it reads nothing of the frame
          addObject(scene, layer, {solid, std::make_shared<Effect::VideoOutput>()});
        }
      }
      expectOnePassSaves(static_cast<uint64_t>(count - 1));
    }
  }
}

TEST_F(LayerRunTest, AnObjectThatReadsTheFrameSeesTheLayersHeldBackBelowIt) {
  // The frame buffer object copies the frame drawn so far: below it a run of two full-frame
  // layers, which it must see drawn; above it another run.
  Edit::Scene& scene = makeFrameScene({0, 0, 0, 0});
  ASSERT_FALSE(HasFailure());
  addImage(scene, 0, ramps);
  addImage(scene, 1, bands)->transparency.setValue(30, 0);
  auto frameBuffer = std::make_shared<Effect::FrameLoad>();
  auto shifted = std::make_shared<Effect::VideoOutput>();
  shifted->x.setValue(20, 0);
  shifted->zoom.setValue(50, 0);
  addObject(scene, 2, {frameBuffer, shifted});
  addImage(scene, 3, ramps)->transparency.setValue(80, 0);
  addImage(scene, 4, bands)->transparency.setValue(60, 0);

  // Two runs of two, one on each side of it.
  expectOnePassSaves(2);
}

TEST_F(LayerRunTest, CopiesOfOnePictureDrawnTogetherGiveTheFrameOfOneDrawEach) {
  // Overlapping copies of a small picture, so that each blends over the ones before it: at its own
  // size (the single-fetch shader), shrunk and turned (the supersampling one), at transparencies;
  // between them another picture, a full-frame layer and a layer in the additive mode, each of
  // which ends a draw of copies.
  Edit::Scene& scene = makeFrameScene({0.1f, 0.3f, 0.2f, 0.6f});
  const std::filesystem::path tile = makePicture("tile", 40, 30, "X*6", "Y*8", "128", "64+X*4");
  const std::filesystem::path dot = makePicture("dot", 24, 24, "255", "X*10", "Y*10", "96+mod(X+Y,2)*128");
  ASSERT_FALSE(HasFailure());

  int32_t layer = 0;
  const auto place = [&](const std::filesystem::path& file, double x, double y) {
    auto output = addImage(scene, layer++, file);
    output->x.setValue(x, 0);
    output->y.setValue(y, 0);
    return output;
  };
  for (int32_t i = 0; i < 5; ++i) {  // one draw of five at their own size
    place(tile, -60 + 13 * i, -20 + 7 * i)->transparency.setValue(15 * i, 0);
  }
  for (int32_t i = 0; i < 4; ++i) {  // one draw of four shrunk, one of them turned
    auto output = place(tile, -50 + 11 * i, 10 - 3 * i);
    output->zoom.setValue(55 + 10 * i, 0);
    if (i == 2) output->rotationZ.setValue(30, 0);
  }
  place(dot, 0, 0);                  // another picture: a draw of its own
  for (int32_t i = 0; i < 3; ++i) {  // one draw of three
    place(tile, 20 + 9 * i, -10 + 9 * i)->transparency.setValue(30, 0);
  }
  addImage(scene, layer++, bands)->transparency.setValue(50, 0);        // a full-frame pass
  place(tile, 40, 20)->blendMode.value = 1;                             // drawn on its own
  for (int32_t i = 0; i < 2; ++i) place(tile, 50 + 5 * i, 25 - 4 * i);  // one draw of two

  // Fifteen copies in five draws: ten draws fewer.
  const FrameResult composed = expectOnePassSaves(10);
  // The copies showed: the frame where they lie differs from a corner they leave free.
  const RenderTest::Pixel background = composed.at(2, 2);
  const RenderTest::Pixel copy = composed.at(80 - 60 + 2, 45 - 20 + 2);
  EXPECT_GT(std::abs(copy[0] - background[0]) + std::abs(copy[2] - background[2]), 0.05f);
}

}  // namespace
