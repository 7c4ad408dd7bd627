// The scene, model, object-composite and previous-object inputs in real scene walks on the device:
// 64 x 36 frames read back in the frame format, against pixels computed here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "effect/MediaFileProbe.h"
#include "effect/MovementCatalog.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ModelLoad.h"
#include "effects/objects/ObjectComposite.h"
#include "effects/objects/SceneLoad.h"
#include "graphics/ImageService.h"
#include "render/CacheService.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Watchdog.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Pixel;
// About half of one 8-bit step (1/255 is roughly 0.0039), so a channel that is a whole 8-bit level
// off fails. It cannot tell 0.5 from 128/255, which differ by 0.00196.
constexpr float kFrameTolerance = 2e-3f;
// Both sizes are even, so the centre lies between pixels: an 8 px square at (0, 0) covers offsets
// -4 .. 3 from the pixel that around(r, 0, 0) reads.
constexpr uint32_t kWidth = 64, kHeight = 36;
// The place under which linesOf finds the recursion warnings.
constexpr const char* kWalkPlace = "Render::RenderWorkerBase::RenderSection::RenderSection";
const Pixel kClear{0, 0, 0, 0}, kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

// Fixture for walks in which one scene's frame needs another's: it ties the cache service, the
// project's scenes and the render worker together, so that a nested scene is rendered by the same
// worker.
class SceneObjectsTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // Created before anything below, which reaches the image cache through it.
    caches = std::make_unique<System::Singleton<Cache::CacheService>>();
    Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
    // The hooks are held in a process-wide instance but capture this fixture, so TearDown has to
    // replace them before the fixture goes away.
    hooks.findScene = [this](int32_t id) { return project.findScene(id); };
    // Image files (the model's textures) through the image service.
    hooks.readVideo = [](const std::wstring& source, int32_t) { return Media::ImageService().loadFromFile(source); };
    (*caches)->image.setSceneRenderer(
        [this](int32_t id, int32_t frame, std::function<void(Cache::ImageCache::Image)> done) {
          // The worker is looked up through the fixture at each call, not captured itself. The id
          // has to belong to a scene of the project, because the result is dereferenced directly;
          // done is handed on to the worker, which delivers the frame.
          worker->renderSceneFrame(*project.findScene(id), frame, std::move(done));
        });
  }
  // The order matters: the image cache is stopped first, because its scene renderer calls into the
  // worker, and the worker goes before the caches that its walks use.
  void TearDown() override {
    (*caches)->image.stop();
    worker.reset();
    caches.reset();
    // Assigning fresh hooks drops the lambdas that point at this fixture, so the next test does
    // not call into a destroyed one.
    Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
    RenderFixture::TearDown();
  }
  // Every scene gets the frame size the pixel offsets are computed for. The background is what a
  // nested level shows where recursion stops, so tests give scenes different colours to tell them
  // apart.
  Edit::Scene& makeFrameScene(int32_t id = 0, Pixel background = kClear) {
    Edit::Scene& scene = makeScene(id, background);
    scene.width = kWidth;
    scene.height = kHeight;
    return scene;
  }
  // The input's picture drawn by the standard output at (x, y, z), with the filters after it.
  std::shared_ptr<Edit::Object> addDrawn(Edit::Scene& scene, int32_t layer, std::shared_ptr<Effect::EffectBase> input,
                                         float x = 0, float y = 0, float z = 0,
                                         std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
    auto output = std::make_shared<Effect::VideoOutput>();
    // The second argument is the index of the value: 0 is the start value, the only one needed for
    // an object that does not move.
    output->x.setValue(x, 0);
    output->y.setValue(y, 0);
    output->z.setValue(z, 0);
    std::vector<std::shared_ptr<Effect::EffectBase>> chain = {std::move(input), output};
    // The filters come after the output in the chain, which is the order in which the object lists
    // its effects.
    chain.insert(chain.end(), filters.begin(), filters.end());
    return addObject(scene, layer, chain);
  }
  // For an even size the square covers x - size/2 .. x + size/2 - 1 around the centre: size 8 at x
  // = 20 fills offsets 16 .. 23.
  std::shared_ptr<Edit::Object> addSquare(Edit::Scene& scene, int32_t layer, Pixel color, uint32_t size, float x = 0,
                                          float y = 0, float z = 0,
                                          std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
    return addDrawn(scene, layer, std::make_shared<RenderTest::SolidInput>(color, size, size), x, y, z, filters);
  }
  void expectNear(const Pixel& actual, const Pixel& expected, const std::string& where) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], kFrameTolerance) << where << " channel " << c;
  }
  // The pixel at (dx, dy) from the frame's centre.
  static Pixel around(const RenderTest::FrameResult& r, int32_t dx, int32_t dy) {
    // Offsets have to stay within -32 .. 31 and -18 .. 17; around(r, -20, 0) reads column 12 of
    // row 18.
    return r.at(static_cast<uint32_t>(static_cast<int32_t>(kWidth / 2) + dx),
                static_cast<uint32_t>(static_cast<int32_t>(kHeight / 2) + dy));
  }

  // Held by pointer so that SetUp and TearDown choose when the service lives; it is null outside
  // of them.
  std::unique_ptr<System::Singleton<Cache::CacheService>> caches;
};

// ---- シーン ----

TEST_F(SceneObjectsTest, ASceneObjectShowsTheOtherSceneAndItselfOnlyAsBackground) {
  // Scene 1: a red 8 x 8 square in the middle of green.
  Edit::Scene& inner = makeFrameScene(1, kGreen);
  addSquare(inner, 0, kRed, 8);
  Edit::Scene& outer = makeFrameScene(0);
  auto shown = std::make_shared<Effect::SceneLoad>();
  shown->scene.value = 1;
  // Moved by 20, the inner picture covers columns 20 .. 63 of the outer frame and its square
  // columns 48 .. 55. The checks below read column 52 (square), 46 (background) and 12 (outside).
  addDrawn(outer, 0, shown, 20);
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 3);
  ASSERT_TRUE(r.completed);
  expectNear(around(r, 20, 0), kRed, "the square, moved with the object");
  expectNear(around(r, 20 - 6, 0), kGreen, "the other scene's background");
  expectNear(around(r, -20, 0), kClear, "left of the other scene's picture");
  EXPECT_TRUE(linesOf(kWalkPlace).empty());
  // The source size packs the height into the upper 16 bits and the width into the lower: 36 *
  // 65536 + 64 = 2359360.
  EXPECT_EQ(shown->getSourceSize(), (kHeight << 16) | kWidth);

  // Scene 2 shows itself: the nested frame is only its background, with one warning.
  Edit::Scene& self = makeFrameScene(2, kBlue);
  auto back = std::make_shared<Effect::SceneLoad>();
  back->scene.value = 2;
  addDrawn(self, 0, back);
  // Layers are drawn in ascending order, so layer 1 ends up on top of the nested picture that
  // layer 0 fills the frame with.
  addSquare(self, 1, kRed, 4);
  const RenderTest::FrameResult s = render(RenderTaskType::OneOff, 2, 3);
  ASSERT_TRUE(s.completed);
  expectNear(s.at(1, 1), kBlue, "the background through the nested level");
  expectNear(around(s, 0, 0), kRed, "the layer below");
  const std::vector<std::string> warnings = linesOf(kWalkPlace);
  // The first render left no line at this place, so exactly one here belongs to the
  // self-reference.
  ASSERT_EQ(warnings.size(), 1u);
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(warnings[0].rfind("recursive scene.", 0), 0u) << warnings[0];

  // No scene: nothing, and the length stays as it was.
  auto none = std::make_shared<Effect::SceneLoad>();
  EXPECT_FALSE(none->updateInformation(nullptr));
  EXPECT_EQ(none->getSourceSize(), 0u);
}

// Root shows scene 1, each scene of the cycle shows the next 10 px to the right and the last shows
// scene 1 again: every scene's own background shows in a band of 10 px, and where the cycle closes
// scene 1 has nothing but its background. The frame completes with one warning.
TEST_F(SceneObjectsTest, ASceneCycleOfAnyLengthEndsInTheBackgroundWithOneWarning) {
  // A cycle that is not cut would hang instead of failing an expectation, hence the time limit.
  TestSupport::Watchdog watchdog("scene cycles", std::chrono::seconds(60));
  const Pixel colours[] = {kGreen, kBlue, kRed};
  for (int32_t length = 1; length <= 3; ++length) {
    SCOPED_TRACE("cycle of " + std::to_string(length));
    // The project is not cleared between lengths, so each length gets its own block of ids: 10 ..
    // 11, 20 .. 22 and 30 .. 33.
    const int32_t first = 10 * length;
    Edit::Scene& root = makeFrameScene(first);
    for (int32_t k = 1; k <= length; ++k) {
      Edit::Scene& scene = makeFrameScene(first + k, colours[k - 1]);
      auto next = std::make_shared<Effect::SceneLoad>();
      // For length 3 the chain is 31, 32, 33 and back to 31; for length 1 scene 11 shows itself.
      next->scene.value = first + (k == length ? 1 : k + 1);
      addDrawn(scene, 0, next, 10);
    }
    auto shown = std::make_shared<Effect::SceneLoad>();
    shown->scene.value = first + 1;
    addDrawn(root, 0, shown, 10);
    // Log lines add up over the loop, so only the increase is checked.
    const size_t before = linesOf(kWalkPlace).size();
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, first, 3);
    ASSERT_TRUE(r.completed);
    expectNear(r.at(5, 18), kClear, "the root's own band");
    for (int32_t k = 1; k <= length; ++k) {
      // The shifts add up with the nesting, so scene k first shows at column 10k and stays
      // uncovered for 10 px; 10k + 5 is the middle of that band.
      expectNear(r.at(static_cast<uint32_t>(10 * k + 5), 18), colours[k - 1], "the band of scene " + std::to_string(k));
    }
    expectNear(r.at(static_cast<uint32_t>(10 * (length + 1) + 5), 18), kGreen, "scene 1 where the cycle closes");
    // The closing picture starts at column 10 * (length + 1), at most 40, and is 64 wide, so it
    // reaches the right edge for every length.
    expectNear(r.at(kWidth - 1, 18), kGreen, "scene 1 where the cycle closes, right edge");
    const std::vector<std::string> warnings = linesOf(kWalkPlace);
    ASSERT_EQ(warnings.size(), before + 1);
    EXPECT_EQ(warnings.back().rfind("recursive scene.", 0), 0u) << warnings.back();
  }
}

// A nested scene frame larger than the image cache's budget is still shown, with one warning
// naming the scene and the budget, and again on the next frame without another warning.
TEST_F(SceneObjectsTest, ASceneFrameLargerThanTheImageCacheStillShowsWithOneWarning) {
  TestSupport::Watchdog watchdog("over budget");
  (*caches)->image.setCacheSize(0);
  Edit::Scene& inner = makeFrameScene(1, kGreen);
  // The name is part of the expected warning, so its conversion from wide characters to the log's
  // text is checked as well.
  inner.name = L"内側";
  addSquare(inner, 0, kRed, 8);
  Edit::Scene& outer = makeFrameScene(0);
  auto shown = std::make_shared<Effect::SceneLoad>();
  shown->scene.value = 1;
  addDrawn(outer, 0, shown, 20);
  // Two different frames, so the second one needs a new nested frame while the warning must not be
  // repeated.
  for (int32_t frame : {3, 4}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, frame);
    ASSERT_TRUE(r.completed);
    expectNear(around(r, 20, 0), kRed, "the square");
    expectNear(around(r, 20 - 6, 0), kGreen, "the other scene's background");
  }
  const std::vector<std::string> warnings = linesOf("Cache::ImageCache::preLoadFrame");
  ASSERT_EQ(warnings.size(), 1u);
  // 8 bytes per pixel: 64 * 36 * 8 = 18432.
  const std::string bytes = std::to_string(kWidth * kHeight * 8);
  EXPECT_EQ(warnings[0], "the frame of scene 1 (内側, 64 x 36) needs " + bytes +
                             " bytes, more than the image cache's budget of 0 bytes: it is rendered for each use "
                             "and not kept");
}

// Maps a time of the shown scene back to a time of the object that shows it: (scene time - start)
// / (speed / 100), found only while the scene time lies in the play range, here 2 s to 5 s.
TEST_F(SceneObjectsTest, TheReferenceSceneTimeMapsThePlayRange) {
  Edit::Scene& inner = makeFrameScene(1);
  auto shown = std::make_shared<Effect::SceneLoad>();
  shown->scene.value = 1;
  shown->position.setValue(2, 0);
  shown->position.setValue(5, 1);
  // Makes sure the end value was really stored; without it there would be no range to map.
  ASSERT_DOUBLE_EQ(shown->position.valueAt(1), 5);
  struct Case {
    const char* what;
    double speed;
    int32_t frame;  // of the 30 fps scene
    bool found;
    double time;
  } cases[] = {{"3 s", 100, 90, true, 1},
               {"6 s", 100, 180, false, 0},
               {"2 s at half speed", 50, 60, true, 0},
               {"4 s at half speed", 50, 120, true, 4},
               {"reverse play", -100, 90, false, 0}};
  // Traced: frame 90 is 3 s, and 3 - 2 = 1 s. Frame 180 is 6 s, past the end at 5 s. At half speed
  // frame 120 is 4 s, and (4 - 2) / 0.5 = 4 s.
  for (const Case& k : cases) {
    shown->speed.setValue(k.speed, 0);
    // -1 is none of the expected times, so a call that reports success without writing the time is
    // noticed.
    double time = -1;
    EXPECT_EQ(shown->getReferenceSceneTime(inner, k.frame, time), k.found) << k.what;
    if (k.found) {
      EXPECT_NEAR(time, k.time, 1e-9) << k.what;
    }
  }
  EXPECT_TRUE(shown->isReferenceScene(inner));
  EXPECT_FALSE(shown->isReferenceScene(makeFrameScene(3)));
  EXPECT_EQ(shown->getReferenceScene(), 1);
  // Only a play range is mapped.
  shown->speed.setValue(100, 0);
  // The same frame and speed as the first case, which gave 1 s: the missing movement alone makes
  // the lookup fail.
  shown->position.setMovement(Effect::noMoveMovement(), Effect::TimelineObject{});
  double time = -1;
  EXPECT_FALSE(shown->getReferenceSceneTime(inner, 90, time));
}

// ---- モデルファイル ----

// PNG files are pictures (the model loader takes only textures that a reader opens).
class PngProbe final : public Effect::MediaFileProbe {
 public:
  bool opensAsSvg(const std::wstring&) override { return false; }
  bool loadsAsModel(const std::wstring&) override { return false; }
  // The extension is compared without its dot and in lower case.
  bool hasVideoReader(const std::wstring& extension) override { return extension == L"png"; }
  bool hasAudioReader(const std::wstring&) override { return false; }
  std::optional<MediaInfo> openVideo(const std::wstring&) override { return std::nullopt; }
  std::optional<MediaInfo> openAudio(const std::wstring&) override { return std::nullopt; }
};

// Adds a probe that accepts the texture and a scratch folder with one good and one broken model,
// all written anew for each test.
class ModelObjectTest : public SceneObjectsTest {
 protected:
  void SetUp() override {
    SceneObjectsTest::SetUp();
    Effect::MediaFileProbe::install(&probe);
    folder = TestSupport::makeScratchFolder("model-object");
    // A 4 x 4 texture: the top half orange, the bottom half white.
    std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    // The first 8 pixels are the top two rows. Lowering green to 128 and blue to 0 while red and
    // alpha stay 255 gives the orange.
    for (size_t i = 0; i < 8; ++i) {
      pixels[i * 4 + 1] = 128;
      pixels[i * 4 + 2] = 0;
    }
    Media::ImageService().saveToFile((folder / "skin.png").wstring(), pixels.data(), 4, 4, 16,
                                     Media::ImageService::PixelFormat::RGBA32,
                                     Media::ImageService::ContainerFormat::Png);
    // Two quads side by side, 20 x 20 pixels at the model's scale: the left one textured, the
    // right one of its Kd colour.
    std::ofstream(folder / "pair.obj") << "mtllib pair.mtl\n"
                                          "v -0.25 0.1 0\nv -0.05 0.1 0\nv -0.05 -0.1 0\nv -0.25 -0.1 0\n"
                                          "v 0.05 0.1 0\nv 0.25 0.1 0\nv 0.25 -0.1 0\nv 0.05 -0.1 0\n"
                                          "vt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\n"
                                          "vn 0 0 -1\n"
                                          "g left\nusemtl skin\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
                                          "g right\nusemtl paint\nf 5//1 6//1 7//1 8//1\n";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before any model reads it.
    std::ofstream(folder / "pair.mtl") << "newmtl skin\nKd 1 1 1\nmap_Kd skin.png\n"
                                          "newmtl paint\nKd 0 0.5 1\n";
    // The face names the same vertex three times, so there is no real triangle in it.
    std::ofstream(folder / "broken.obj") << "v 0 0 0\nf 1 1 1\n";
  }
  // Clears only the project, not the caches: the models of earlier calls stay stored, which lets
  // the test look up the plain and the adjusted one side by side.
  RenderTest::FrameResult renderModel(const std::wstring& path, bool adjust) {
    project.clear();
    Edit::Scene& scene = makeFrameScene();
    auto model = std::make_shared<Effect::ModelLoad>();
    model->file.path = path;
    model->adjust.value = adjust;
    addDrawn(scene, 0, model);
    return render(RenderTaskType::OneOff, 0, 0);
  }
  void TearDown() override {
    // The installed probe is a member of this fixture, so it is removed before the fixture is
    // destroyed.
    Effect::MediaFileProbe::install(nullptr);
    SceneObjectsTest::TearDown();
  }
  std::wstring path(const char* name) const { return (folder / name).wstring(); }

  PngProbe probe;
  std::filesystem::path folder;
};

TEST_F(ModelObjectTest, AModelDrawsItsMeshesAndTheAdjustedOneIsAnotherEntry) {
  const Pixel orange{1, 128 / 255.0f, 0, 1}, white{1, 1, 1, 1};
  const RenderTest::FrameResult plain = renderModel(path("pair.obj"), false);
  ASSERT_TRUE(plain.completed);
  // The quads span 5 .. 25 pixels left and right of the centre, 10 up and down.
  expectNear(around(plain, 15, 0), {0, 0.5f, 1, 1}, "the Kd part");
  // The quads run from 0.05 to 0.25 units on either side, at 100 pixels per unit, which leaves 10
  // columns free in the middle.
  expectNear(around(plain, 0, 0), kClear, "between the parts");
  expectNear(around(plain, 15, 14), kClear, "below the parts");
  const Pixel top = around(plain, -15, -6), bottom = around(plain, -15, 6);
  // Blue tells the halves apart: 0 in orange, 1 in white. Either orientation is accepted for the
  // plain model, but the two halves must differ and the adjusted model must show them swapped.
  const bool orangeOnTop = std::abs(top[2]) < kFrameTolerance;
  expectNear(top, orangeOnTop ? orange : white, "the texture's upper half");
  expectNear(bottom, orangeOnTop ? white : orange, "the texture's lower half");

  // Adjusted: the model is mirrored (the texture turned upside down) and cached on its own.
  const RenderTest::FrameResult adjusted = renderModel(path("pair.obj"), true);
  ASSERT_TRUE(adjusted.completed);
  expectNear(around(adjusted, -15, -6), bottom, "the mirrored texture's upper half");
  expectNear(around(adjusted, -15, 6), top, "the mirrored texture's lower half");
  expectNear(around(adjusted, 15, 0), {0, 0.5f, 1, 1}, "the mirrored Kd part");
  Cache::ModelCache& models = (*caches)->model;
  const auto first = models.store().find(Cache::ModelCacheKey{path("pair.obj"), 0});
  // The adjusted model is stored under the path with "*" in front, so both forms of one file can
  // be cached at once.
  const auto second = models.store().find(Cache::ModelCacheKey{L"*" + path("pair.obj"), 0});
  // Both are checked for null first, since the comparison below would also hold if just one entry
  // were missing.
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);

  // A file that does not load draws nothing.
  for (const char* name : {"broken.obj", "missing.obj"}) {
    const RenderTest::FrameResult none = renderModel(path(name), false);
    ASSERT_TRUE(none.completed) << name;
    // Alpha is compared exactly, over the whole frame: nothing at all may be drawn, yet the render
    // still completes.
    for (const Pixel& p : none.pixels) ASSERT_EQ(p[3], 0) << name;
  }
  Effect::ModelLoad model;
  // The extension is matched regardless of case, and a material file is not taken as a model.
  EXPECT_TRUE(model.acceptDropFile(L"/a/b.OBJ"));
  EXPECT_FALSE(model.acceptDropFile(L"/a/b.mtl"));
}

// ---- 画像合成(オブジェクト) ----

TEST(CompositeGrowthTest, TheNeededSizeFollowsTheFarthestCorner) {
  // Builds the placement from the renderer's own local and view matrices, with a view size of 1 x
  // 1, so the results are in pixels from the centre.
  const auto placement = [](float x, float y, float z) {
    Effect::OutputView view;
    view.x = x;
    view.y = y;
    view.z = z;
    return Render::RenderObject::getLocalMatrix(view) * Render::RenderObject::getViewMatrix(x, y, 1, 1);
  };
  // Each size is twice the whole pixels to the farthest corner, plus 2. Centred, 8 wide: 2 * 4 + 2
  // = 10. At x = -10 the corner is 14 away: 30. At y = 7.5 it is 9.5 away, rounded down to 9: 20.
  // At z = -512, halfway to the eye at -1024, the size doubles: 2 * 8 + 2 = 18. On the eye plane
  // nothing is needed, and just before it the size is capped at 16384.
  struct Case {
    const char* what;
    float x, y, z, w, h;
    uint32_t needX, needY;
  } cases[] = {
      {"centred", 0, 0, 0, 8, 6, 10, 8},
      {"off to the left", -10, 0, 0, 8, 8, 30, 10},
      {"below", 0, 7.5f, 0, 4, 4, 6, 2 * 9 + 2},
      {"twice as near", 0, 0, -512, 8, 8, 18, 18},
      {"on the eye plane", 0, 0, -1024, 8, 8, 0, 0},
      {"just before the eye", 0, 0, -1023.9999f, 8, 8, 16384, 16384},
  };
  for (const Case& k : cases) {
    const auto [needX, needY] = Effect::ObjectComposite::neededSize(placement(k.x, k.y, k.z), k.w, k.h);
    EXPECT_EQ(needX, k.needX) << k.what;
    EXPECT_EQ(needY, k.needY) << k.what;
  }
}

TEST_F(SceneObjectsTest, TheCompositeGrowsAroundItsCentreAndIsFilteredAsOnePicture) {
  struct Case {
    const char* what;
    bool blurred;
  } cases[] = {{"plain", false}, {"blurred", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Both cases build scene 0 from scratch, so the objects of the first must not remain.
    project.clear();
    Edit::Scene& scene = makeFrameScene();
    std::vector<std::shared_ptr<Effect::EffectBase>> filters;
    if (k.blurred) {
      auto blur = std::make_shared<Effect::BokashiFilter>();
      blur->createResource();
      blur->range.setValue(5, 0);
      filters.push_back(blur);
    }
    auto composite = std::make_shared<Effect::ObjectComposite>();
    // Takes in the three layers after its own, 1 to 3; layer 4 stays outside.
    composite->layers.value = 3;
    // The filters sit on the composite and not on the squares, so the blur gets the combined
    // picture.
    addDrawn(scene, 0, composite, 0, 0, 0, filters);
    // A small square left of the centre, then a larger one right of it, which grows the image,
    // and one on the eye plane, which adds nothing.
    addSquare(scene, 1, kRed, 8, -6);
    // By the rule tested above, red needs 22 x 10 pixels (corner at 6 + 4 = 10) and blue 30 x 14
    // (corner at 8 + 6 = 14), so red is already in the image when it has to grow and must keep its
    // place.
    addSquare(scene, 2, kBlue, 12, 8);
    addSquare(scene, 3, kGreen, 8, 0, 0, -1024);
    addSquare(scene, 4, {1, 1, 1, 1}, 2, 0, 14);  // below the range: drawn straight into the frame
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 0);
    ASSERT_TRUE(r.completed);
    expectNear(around(r, 0, 14), {1, 1, 1, 1}, "the object after the range");
    if (!k.blurred) {
      // Red covers -10 .. -3, blue 2 .. 13: both where they would be drawn without the composite.
      expectNear(around(r, -10, 0), kRed, "red's left column");
      expectNear(around(r, -3, -3), kRed, "red's right column");
      expectNear(around(r, -11, 0), kClear, "left of red");
      expectNear(around(r, -2, 0), kClear, "between them");
      expectNear(around(r, 2, -6), kBlue, "blue's top left");
      expectNear(around(r, 13, 5), kBlue, "blue's bottom right");
      expectNear(around(r, 14, 0), kClear, "right of blue");
      expectNear(around(r, 8, -7), kClear, "above blue");
    } else {
      // Blurred as one picture: the gap between them holds both colours, the edges are soft.
      const Pixel gap = around(r, -1, 0);
      EXPECT_GT(gap[0], 0.05f);
      EXPECT_GT(gap[2], 0.05f);
      EXPECT_LT(gap[3], 0.95f);
      const Pixel edge = around(r, -11, 0);
      EXPECT_GT(edge[3], 0.05f);
      EXPECT_LT(edge[3], 0.95f);
      // No green may appear: the square on the eye plane must add nothing to the blurred picture
      // either.
      EXPECT_NEAR(edge[1], 0, kFrameTolerance);
    }
  }
}

// ---- 直前オブジェクト ----

TEST_F(SceneObjectsTest, ThePreviousObjectIsTheFilteredPictureOfTheObjectBefore) {
  Edit::Scene& scene = makeFrameScene();
  addDrawn(scene, 0, std::make_shared<Effect::BeforeObjectLoad>(), -20);  // nothing before it
  // The filter halves the colour and the alpha, so the expected picture differs from the plain
  // square, and a copy taken before the filters would show as full red.
  addSquare(scene, 1, kRed, 6, 0, 0, 0, {std::make_shared<RenderTest::ScaleFilter>(0.5f)});
  addDrawn(scene, 2, std::make_shared<Effect::BeforeObjectLoad>(), 20);
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 0);
  ASSERT_TRUE(r.completed);
  // Colours are premultiplied: red at half opacity is 0.5 in both red and alpha. The copy has the
  // same value, so the filter is not applied a second time.
  const Pixel half{0.5f, 0, 0, 0.5f};
  expectNear(around(r, 0, 0), half, "the filtered square");
  expectNear(around(r, 20, 0), half, "its picture again");
  // The 6 px picture at x = 20 covers offsets 17 .. 22, so 23 is the first column beside it.
  expectNear(around(r, 23, 0), kClear, "beside its picture");
  expectNear(around(r, -20, 0), kClear, "no picture before the first object");
}

}  // namespace
