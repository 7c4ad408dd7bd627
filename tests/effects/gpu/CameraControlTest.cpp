// The camera and group controls in real scene walks on the device: scenes of solid pictures drawn
// by the standard output at 96 x 54, read back in the frame format, against pixels computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "effect/MovementCatalog.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/CameraControl.h"
#include "effects/objects/CameraLights.h"
#include "effects/objects/GroupControl.h"
#include "project/CommandHooks.h"
#include "render/RenderAudioWorker.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Pixel;
constexpr float kFrameTolerance = 2e-3f;
constexpr uint32_t kWidth = 96, kHeight = 54;

class CameraControlTest : public RenderTest::RenderFixture {
 protected:
  Edit::Scene& makeFrameScene(Pixel background = {0, 0, 0, 0}) {
    Edit::Scene& scene = makeScene(0, background);
    scene.width = kWidth;
    scene.height = kHeight;
    return scene;
  }
  std::shared_ptr<Effect::CameraControl> addCamera(Edit::Scene& scene, int32_t layer, int32_t range = 0,
                                                   std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
    auto camera = std::make_shared<Effect::CameraControl>();
    camera->layers.value = range;
    std::vector<std::shared_ptr<Effect::EffectBase>> chain = {camera};
    chain.insert(chain.end(), filters.begin(), filters.end());
    addObject(scene, layer, chain);
    return camera;
  }
  // A w x h picture of the (straight) colour drawn by the standard output at (x, y, z).
  std::shared_ptr<Effect::VideoOutput> addPicture(Edit::Scene& scene, int32_t layer, Pixel color, uint32_t w,
                                                  uint32_t h, float x, float y, float z, double transparency = 0,
                                                  std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
    auto output = std::make_shared<Effect::VideoOutput>();
    output->x.setValue(x, 0);
    output->y.setValue(y, 0);
    output->z.setValue(z, 0);
    output->transparency.setValue(transparency, 0);
    const Pixel premultiplied = {color[0] * color[3], color[1] * color[3], color[2] * color[3], color[3]};
    std::vector<std::shared_ptr<Effect::EffectBase>> chain = {
        std::make_shared<RenderTest::SolidInput>(premultiplied, w, h), output};
    chain.insert(chain.end(), filters.begin(), filters.end());
    addObject(scene, layer, chain);
    return output;
  }
  void expectNear(const Pixel& actual, const Pixel& expected, const std::string& where) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], kFrameTolerance) << where << " channel " << c;
  }
  // The pixel at (dx, dy) from the frame's centre.
  static Pixel around(const RenderTest::FrameResult& r, int32_t dx, int32_t dy) {
    return r.at(static_cast<uint32_t>(static_cast<int32_t>(kWidth / 2) + dx),
                static_cast<uint32_t>(static_cast<int32_t>(kHeight / 2) + dy));
  }
};

TEST(CameraMathTest, FocalLengthEyeOnTargetAndProjection) {
  EXPECT_FLOAT_EQ(Effect::CameraControl::focalLength(0, 1080), 1024);
  EXPECT_FLOAT_EQ(Effect::CameraControl::focalLength(0, 54), 1024);
  EXPECT_NEAR(Effect::CameraControl::focalLength(60, 1080), 935.307, 1e-3);

  // An eye on its target looks along +Z: a point ahead of it lies on the view axis.
  Effect::CameraData c;
  c.eye = {10, 20, 30, 1};
  c.target = c.eye;
  const System::Vector4 ahead = System::transform({10, 20, 130, 1}, Effect::CameraControl::makeViewMatrix(c));
  EXPECT_NEAR(ahead.x, 0, 1e-4);
  EXPECT_NEAR(ahead.y, 0, 1e-4);
  EXPECT_NEAR(ahead.z, 100, 1e-3);

  // The near plane lies at f / 20 and a point at distance f keeps its pixel size.
  c = {};
  const System::Matrix4 vp =
      Effect::CameraControl::makeViewMatrix(c) * Effect::CameraControl::makeProjection(c, 1920, 1080);
  const System::Vector4 p = System::transform({96, -54, 0, 1}, vp);
  EXPECT_NEAR(p.x / p.w, 0.1, 1e-5);
  EXPECT_NEAR(p.y / p.w, 0.1, 1e-5);
  EXPECT_NEAR(p.z / p.w, 0.05, 1e-6);
  const System::Vector4 near = System::transform({0, 0, -1024 + 51.2f, 1}, vp);
  EXPECT_NEAR(near.z / near.w, 1, 1e-5);

  // Rolled by 90 degrees, the frame's top-left ray turns to where the top-right one was.
  const auto rays = Effect::CameraControl::makeFrustumRays(c, 96, 54);
  EXPECT_NEAR(rays[0].x, 48 / std::sqrt(48.f * 48 + 27 * 27 + 1024 * 1024), 1e-5);
  EXPECT_NEAR(rays[0].z, -1024 / std::sqrt(48.f * 48 + 27 * 27 + 1024 * 1024), 1e-5);
  EXPECT_GT(rays[0].y, 0);
  EXPECT_LT(rays[2].x, 0);
  EXPECT_LT(rays[2].y, 0);
}

// Nearer over farther whatever the layer order; a translucent picture over an opaque one is
// resolved into the frame.
TEST_F(CameraControlTest, NearerPicturesHideFartherOnesInBothLayerOrders) {
  const Pixel red = {1, 0, 0, 1}, green = {0, 1, 0, 1};
  struct Case {
    const char* what;
    bool nearFirst;
    double transparency;
  } cases[] = {{"near on the upper layer", true, 0},
               {"near on the lower layer", false, 0},
               {"translucent near on the upper layer", true, 50},
               {"translucent near on the lower layer", false, 50}};
  for (const Case& k : cases) {
    project.clear();
    Edit::Scene& scene = makeFrameScene();
    addCamera(scene, 0);
    // The far one at z 0 keeps its size; the near one at -200 grows by 1024 / 824.
    const int32_t nearLayer = k.nearFirst ? 1 : 2, farLayer = k.nearFirst ? 2 : 1;
    addPicture(scene, farLayer, red, 40, 40, 0, 0, 0);
    addPicture(scene, nearLayer, green, 20, 20, 0, 0, -200, k.transparency);
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
    ASSERT_TRUE(r.completed);
    const float a = static_cast<float>(1 - k.transparency / 100);
    expectNear(around(r, 0, 0), {1 - a, a, 0, 1}, k.what);
    expectNear(around(r, 16, 0), red, std::string(k.what) + ": the far picture beside the near one");
    expectNear(around(r, 0, 23), {0, 0, 0, 0}, std::string(k.what) + ": nothing");
  }
}

// A camera's range: 2 covers the next two layers; a second camera ends the first one's scope.
TEST_F(CameraControlTest, RangesAndASecondCamera) {
  const Pixel white = {1, 1, 1, 1};
  Edit::Scene& scene = makeFrameScene();
  // At Z -512 a picture at z 0 is drawn twice its size.
  addCamera(scene, 0, 2)->z.setValue(-512, 0);
  addPicture(scene, 1, white, 10, 10, -30, 0, 0);
  addPicture(scene, 2, white, 10, 10, 0, 0, 0);
  addPicture(scene, 3, white, 10, 10, 30, 0, 0);  // outside the range: flat
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(r.completed);
  expectNear(around(r, 8, 0), white, "layer 2 doubled");
  expectNear(around(r, 11, 0), {0, 0, 0, 0}, "layer 2 ends at 10");
  expectNear(around(r, -30, 0), {0, 0, 0, 0}, "layer 1 doubled moves out to -60");
  expectNear(around(r, 30 + 4, 0), white, "layer 3 flat");
  expectNear(around(r, 30 + 6, 0), {0, 0, 0, 0}, "layer 3 flat ends at 5");

  project.clear();
  Edit::Scene& second = makeFrameScene();
  addCamera(second, 0)->z.setValue(-512, 0);
  addPicture(second, 1, white, 10, 10, 0, 0, 0);
  auto other = addCamera(second, 2);
  other->x.setValue(-30, 0);  // looks at (0, 0, 0) from the left: the picture stays centred
  addPicture(second, 3, {0, 0, 1, 1}, 4, 4, 0, 0, 0);
  const RenderTest::FrameResult s = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(s.completed);
  expectNear(around(s, 8, 8), {1, 1, 1, 1}, "the first camera's picture doubled");
  expectNear(around(s, 0, 0), {0, 0, 1, 1}, "the second camera's picture in front");
  expectNear(around(s, 4, 0), {1, 1, 1, 1}, "the second camera's picture stays small");
}

// A nested render of the camera's layers at another time (as a scene change's picture of the
// layers above it) runs the same camera at frame 9 inside frame 10: the outer frame's later
// objects keep the frame-10 camera.
TEST_F(CameraControlTest, ANestedRenderLeavesTheOuterCameraAsItWas) {
  Edit::Scene& scene = makeFrameScene();
  auto camera = std::make_shared<Effect::CameraControl>();
  auto cameraObject = addObject(scene, 0, {camera}, 0, 10);
  camera->z.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *cameraObject);
  camera->z.setValue(-1024, 0);
  camera->z.setValue(-512, 1);  // frame 10: every picture at z 0 doubled
  addPicture(scene, 1, {1, 1, 1, 1}, 10, 10, -15, 0, 0);
  bool nested = false;
  auto caller = std::make_shared<RenderTest::FakeControl>(L"caller", "", nullptr);
  caller->onPreInput = [&](Render::RenderObject& c) {
    c.preInput = c.worker->renderSceneResource(*c.scene, c.frame - 1, c.time - 1, c.layer - 1);
    nested = c.preInput != nullptr;
  };
  addObject(scene, 2, {caller});
  addPicture(scene, 3, {0, 0, 1, 1}, 10, 10, 15, 0, 0);
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 10);
  ASSERT_TRUE(r.completed);
  EXPECT_TRUE(nested);
  // Doubled: 20 pixels wide around 30, whole texels up to 1.5 pixels from its edges; at frame 9
  // (Z -563.2) it would be 18.2 wide and these pixels would blend with its border.
  expectNear(around(r, 30 + 8, 0), {0, 0, 1, 1}, "the later picture through the frame-10 camera");
  expectNear(around(r, 30 - 9, 0), {0, 0, 1, 1}, "its left side");
  expectNear(around(r, 30 + 10, 0), {0, 0, 0, 0}, "past its right edge");
  expectNear(around(r, -30 + 8, 0), {1, 1, 1, 1}, "the earlier picture");
}

// ---- lights ----

struct Record {
  int32_t type;
  float pos[3];
  float col[4];
  float range, depth;
};
Record unpack(const Media::RenderBuffer::LightRecord& r) {
  Record out{};
  std::memcpy(&out.type, r.data(), 4);
  std::memcpy(out.pos, r.data() + 4, 12);
  std::memcpy(out.col, r.data() + 16, 16);
  std::memcpy(&out.range, r.data() + 32, 4);
  std::memcpy(&out.depth, r.data() + 36, 4);
  return out;
}

TEST(CameraLightRecordTest, BrightnessColourAndDirection) {
  Render::RenderObject context;
  struct Case {
    double brightness;
    uint32_t color;
    bool shadow;
    Record expected;
  } cases[] = {{100, 0xFFFFFF, true, {2, {0, 0, -1}, {1, 1, 1, 0}, 20000, 20000}},
               {200, 0xFFFFFF, false, {1, {0, 0, -1}, {2, 2, 2, 0}, 20000, 20000}},
               {50, 0xFFFFFF, true, {2, {0, 0, -1}, {0.5f, 0.5f, 0.5f, 0.5f}, 20000, 20000}},
               {100, 0xFF8000, true, {2, {0, 0, -1}, {1, 128 / 255.f, 0, 0}, 20000, 20000}}};
  for (const Case& k : cases) {
    Effect::CameraLight light;
    light.brightness.setValue(k.brightness, 0);
    light.color.fromString(k.color == 0xFFFFFF ? "ffffff" : "ff8000");
    light.shadow.value = k.shadow;
    light.updateItemState();
    EXPECT_EQ(light.shadowRange.disabled, !k.shadow);
    const Record r = unpack(light.makeRecord(context));
    EXPECT_EQ(r.type, k.expected.type);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.pos[i], k.expected.pos[i], 1e-6) << k.brightness;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.col[i], k.expected.col[i], 1e-6) << k.brightness;
    EXPECT_EQ(r.range, 20000);
    EXPECT_EQ(r.depth, 20000);
  }
  // Latitude 90 turns the light to come from below the frame (+Y down the screen).
  Effect::CameraLight turned;
  turned.latitude.setValue(90, 0);
  const Record up = unpack(turned.makeRecord(context));
  EXPECT_NEAR(up.pos[0], 0, 1e-6);
  EXPECT_NEAR(std::abs(up.pos[1]), 1, 1e-6);
  EXPECT_NEAR(up.pos[2], 0, 1e-6);

  Effect::CameraLightAmbient ambient;
  ambient.brightness.setValue(150, 0);
  const Record a = unpack(ambient.makeRecord(context));
  EXPECT_EQ(a.type, 0);
  EXPECT_FLOAT_EQ(a.col[0], 1.5f);
  EXPECT_FLOAT_EQ(a.col[3], 0);
  EXPECT_EQ(a.range, 0);
}

// The light a flat, rough (光沢度 0) surface facing the eye receives from a light behind the eye,
// with V the eye ray at the pixel.
float lambertLike(float nv) {
  const float F = 0.04f;  // H = L
  const float vis = 0.5f / (1 * 1 + nv * 1 + 0.00001f);
  return (1 * vis * F + (1 - F)) * 1;
}

TEST_F(CameraControlTest, AFlatPictureUnderOneLightFollowsTheLightingFormula) {
  for (double brightness : {100.0, 50.0}) {
    project.clear();
    Edit::Scene& scene = makeFrameScene();
    auto light = std::make_shared<Effect::CameraLight>();
    light->shadow.value = false;
    light->brightness.setValue(brightness, 0);
    addCamera(scene, 0, 0, {light});
    auto rough = std::make_shared<Effect::MaterialSetting>();
    rough->gloss.setValue(0, 0);
    addPicture(scene, 1, {0.5f, 0.5f, 0.5f, 1}, 40, 40, 0, 0, 0, 0, {rough});
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
    ASSERT_TRUE(r.completed);
    const float k = static_cast<float>(brightness / 100);
    // At the centre N = V = L = (0, 0, -1); the unlit rest is max(1 - k, 0).
    const float lit = 0.5f * (std::max(1 - k, 0.0f) + lambertLike(1) * k);
    expectNear(around(r, 0, 0), {lit, lit, lit, 1}, "brightness " + std::to_string(brightness));
  }
}

TEST_F(CameraControlTest, AFrontPictureCastsAShadow) {
  d3d().shadowBufferSize = 1024;
  Edit::Scene& scene = makeFrameScene();
  auto light = std::make_shared<Effect::CameraLight>();
  light->latitude.setValue(45, 0);  // from above and in front
  light->shadowRange.value = 1000;
  light->brightness.setValue(100, 0);
  addCamera(scene, 0, 0, {light});
  auto rough = [] {
    auto m = std::make_shared<Effect::MaterialSetting>();
    m->gloss.setValue(0, 0);
    return m;
  };
  addPicture(scene, 1, {1, 1, 1, 1}, 96, 54, 0, 0, 0, 0, {rough()});
  addPicture(scene, 2, {1, 1, 1, 1}, 20, 10, 0, -15, -30, 0, {rough()});
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(r.completed);
  const Pixel far = around(r, 35, 15);
  const Pixel shadowed = around(r, 0, 15);
  EXPECT_GT(far[0], 0.5f);
  EXPECT_LT(shadowed[0], far[0] * 0.3f) << "lit " << far[0];
  expectNear(around(r, 35, -15), far, "lit on both sides of the shadow's band");
}

// Lights collected by two cameras: attached lights and light filter objects.
TEST_F(CameraControlTest, TwoCamerasCollectTheirLights) {
  struct Case {
    const char* what;
    bool asFilterObjects;
    size_t firstCount, secondCount;
  } cases[] = {{"attached to each camera", false, 1, 2}, {"a filter object below each camera", true, 2, 3}};
  for (const Case& k : cases) {
    project.clear();
    Edit::Scene& scene = makeFrameScene();
    std::vector<size_t> seen;
    const auto counting = [&](Render::RenderObject& c) { seen.push_back(c.view.target->lights.size()); };
    auto probe = [&] {
      auto p = std::make_shared<RenderTest::FakeControl>(L"probe", "", nullptr);
      p->kind = Effect::EffectKind::Filter;
      p->media = Effect::EffectMedia::CameraLight;
      p->onControl = counting;
      return p;
    };
    const auto ambient = [] { return std::make_shared<Effect::CameraLightAmbient>(); };
    if (k.asFilterObjects) {
      addCamera(scene, 0, 1, {probe()});
      addObject(scene, 1, {ambient()});
      addCamera(scene, 2, 0, {probe()});
      addObject(scene, 3, {ambient()});
    } else {
      addCamera(scene, 0, 1, {ambient(), probe()});
      addCamera(scene, 2, 0, {ambient(), probe()});
    }
    ASSERT_TRUE(render(RenderTaskType::OneOff, 0).completed);
    EXPECT_EQ(seen, (std::vector<size_t>{k.firstCount, k.secondCount})) << k.what;
  }
}

TEST_F(CameraControlTest, NineLightsLightLikeTheFirstEight) {
  std::vector<float> results;
  for (int count : {8, 9}) {
    project.clear();
    Edit::Scene& scene = makeFrameScene();
    std::vector<std::shared_ptr<Effect::EffectBase>> lights;
    for (int i = 0; i < count; ++i) {
      auto ambient = std::make_shared<Effect::CameraLightAmbient>();
      ambient->brightness.setValue(i < 8 ? 10 : 200, 0);
      lights.push_back(ambient);
    }
    addCamera(scene, 0, 0, lights);
    addPicture(scene, 1, {1, 1, 1, 1}, 20, 20, 0, 0, 0);
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
    ASSERT_TRUE(r.completed);
    results.push_back(around(r, 0, 0)[0]);
  }
  EXPECT_NEAR(results[0], 0.8f, kFrameTolerance);
  EXPECT_NEAR(results[1], results[0], kFrameTolerance);
}

// ---- bloom ----

// The bloom of a frame on the CPU: the light above 1.0 (an opaque frame here, so the weight is the
// luma minus 1), box-blurred in stages of the given radii, each stage added with the factor.
std::vector<Pixel> bloomReference(std::vector<Pixel> frame, int32_t spread, float strength) {
  const int w = static_cast<int>(kWidth), h = static_cast<int>(kHeight);
  std::vector<Pixel> r(frame.size());
  for (size_t i = 0; i < frame.size(); ++i) {
    const Pixel& c = frame[i];
    const float k = std::max(0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2] - 1, 0.0f);
    r[i] = {std::min(c[0] * k, 1.0f), std::min(c[1] * k, 1.0f), std::min(c[2] * k, 1.0f), std::min(k, 1.0f)};
  }
  const auto box = [&](int n, bool rows) {
    std::vector<Pixel> out(r.size(), Pixel{0, 0, 0, 0});
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Pixel sum = {0, 0, 0, 0};
        for (int k = -n; k <= n; ++k) {
          const int sx = rows ? x + k : x, sy = rows ? y : y + k;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          for (int c = 0; c < 4; ++c) sum[c] += r[sy * w + sx][c];
        }
        for (int c = 0; c < 4; ++c) out[y * w + x][c] = sum[c] / static_cast<float>(2 * n + 1);
      }
    }
    r = std::move(out);
  };
  const float f = static_cast<float>(spread) * strength / 800;
  for (int divisor : {16, 8, 4, 2}) {
    for (int pass = 0; pass < (divisor == 16 ? 2 : 1); ++pass) {
      if (spread / divisor == 0) continue;
      box(spread / divisor, true);
      box(spread / divisor, false);
    }
    for (size_t i = 0; i < frame.size(); ++i) {
      for (int c = 0; c < 3; ++c) frame[i][c] += r[i][c] * f;
      frame[i][3] = r[i][3] * f + frame[i][3] * (1 - r[i][3]);
    }
  }
  return frame;
}

TEST_F(CameraControlTest, BloomAddsTheBlurredLightAboveOne) {
  // "拡散" 15 blurs with the radii 0, 1, 3, 7; a frame without light above 1.0 gets nothing; a
  // bloom filter object inside the camera's range blooms as one attached to the camera.
  struct Case {
    const char* what;
    float value;
    bool filterObject;
  } cases[] = {{"attached, value 1", 1.0f, false},
               {"attached, value 3", 3.0f, false},
               {"a filter object in the range, value 3", 3.0f, true}};
  for (const Case& k : cases) {
    project.clear();
    Edit::Scene& scene = makeFrameScene({0, 0, 0, 1});
    auto bloom = std::make_shared<Effect::CameraLightBloom>();
    bloom->createResource();
    bloom->spread.setValue(15, 0);
    bloom->strength.setValue(500, 0);
    if (k.filterObject) {
      addCamera(scene, 0);
      addPicture(scene, 1, {k.value, k.value, k.value, 1}, 8, 8, 0, 0, 0);
      addObject(scene, 2, {bloom});
    } else {
      addCamera(scene, 0, 0, {bloom});
      addPicture(scene, 1, {k.value, k.value, k.value, 1}, 8, 8, 0, 0, 0);
    }
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
    ASSERT_TRUE(r.completed);
    std::vector<Pixel> plain(kWidth * kHeight, Pixel{0, 0, 0, 1});
    for (uint32_t y = 23; y < 31; ++y) {
      for (uint32_t x = 44; x < 52; ++x) plain[y * kWidth + x] = {k.value, k.value, k.value, 1};
    }
    const std::vector<Pixel> expected = bloomReference(plain, 15, 5);
    // The picture itself holds values above 2, where half floats keep three digits; the glow
    // around it is compared pixel for pixel.
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        if (x >= 44 && x < 52 && y >= 23 && y < 31) continue;
        expectNear(r.at(x, y), expected[y * kWidth + x],
                   std::string(k.what) + " at " + std::to_string(x) + "," + std::to_string(y));
        if (HasFailure()) return;
      }
    }
    if (k.value > 1) {
      EXPECT_GT(r.at(54, 27)[0], 0.01f) << k.what << ": the glow reaches beside the picture";
    }
  }
}

// ---- groups ----

TEST_F(CameraControlTest, NestedGroupsScaleTheirObjectsTogether) {
  const Pixel white = {1, 1, 1, 1};
  Edit::Scene& scene = makeFrameScene();
  auto outer = std::make_shared<Effect::GroupControl>();
  outer->zoom.setValue(200, 0);
  auto inner = std::make_shared<Effect::GroupControl>();
  inner->zoom.setValue(200, 0);
  addObject(scene, 0, {outer});
  addObject(scene, 1, {inner});
  addPicture(scene, 2, white, 4, 4, 0, 0, 0);
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(r.completed);
  // The edge texels blend with the transparent border: whole texels from 2 pixels inside.
  expectNear(around(r, 5, 5), white, "x4: inside the corner at 8");
  expectNear(around(r, -6, -6), white, "x4: inside the corner at -8");
  expectNear(around(r, 8, 0), {0, 0, 0, 0}, "x4 ends at 8");
}

TEST(GroupControlTest, FlatGroupsAndTheirNesting) {
  Render::RenderObject context;
  Effect::GroupControl group;
  group.x.setValue(10, 0);
  group.y.setValue(-5, 0);
  EXPECT_TRUE(group.isFlat(context));
  for (Effect::EffectItemNumber* item : {&group.z, &group.rotationX, &group.rotationY, &group.rotationZ}) {
    item->setValue(1, 0);
    EXPECT_FALSE(group.isFlat(context));
    item->setValue(0, 0);
  }
  group.zoom.setValue(100.001, 0);
  EXPECT_FALSE(group.isFlat(context));

  // The group reports its position items, zoom and Z rotation to the editing commands.
  Edit::PositionItems items;
  ASSERT_TRUE(Effect::getPositionItems(group, items));
  EXPECT_EQ(items.zoom->label, L"拡大率");
  EXPECT_EQ(items.rotation->label, L"Z軸回転");
}

TEST(GroupAudioControlTest, GainsFromVolumeBalanceAndTheEnclosingGroup) {
  struct Case {
    double volume, balance;
    float left, right;
  } cases[] = {{100, 100, 0, 1}, {100, -100, 1, 0}, {200, 50, 1, 2}, {50, 0, 0.5f, 0.5f}};
  for (const Case& k : cases) {
    Effect::GroupAudioControl group;
    group.volume.setValue(k.volume, 0);
    group.balance.setValue(k.balance, 0);
    Render::RenderObjectAudio context;
    group.controlAudio(context);
    EXPECT_FLOAT_EQ(group.gainLeft(), k.left) << k.volume << " " << k.balance;
    EXPECT_FLOAT_EQ(group.gainRight(), k.right) << k.volume << " " << k.balance;
  }
}

}  // namespace
