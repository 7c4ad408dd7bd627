// The camera's guides in edit-preview renders and the drags of its handles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/MovementCatalog.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/CameraControl.h"
#include "project/EditHooks.h"
#include "project/Object.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using RenderTest::Pixel;
using Render::RenderTaskType;
constexpr uint32_t kWidth = 96, kHeight = 54;

TEST(CameraLineTest, LinesBehindOrAcrossTheNearPlane) {
  const Effect::CameraData camera;
  const System::Matrix4 m = Effect::CameraControl::makeViewMatrix(camera) *
                            Effect::CameraControl::makeProjection(camera, kWidth, kHeight);
  std::vector<Media::XYZ_UV> out;
  // Behind the eye at both ends: nothing.
  Effect::CameraControl::drawLine(out, m, {0, 0, -1100, 1}, {10, 0, -1200, 1}, 1, kWidth, kHeight);
  EXPECT_TRUE(out.empty());
  // In front at both ends: the two triangles of a quad one pixel to each side of the line.
  Effect::CameraControl::drawLine(out, m, {-10, 0, 0, 1}, {10, 0, 0, 1}, 1, kWidth, kHeight);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_NEAR(out[0].x, -20.0f / kWidth, 1e-5);  // p - k at x -10 pixels
  EXPECT_NEAR(out[0].y, -2.0f / kHeight, 1e-5);
  EXPECT_NEAR(out[1].y, 2.0f / kHeight, 1e-5);
  EXPECT_NEAR(out[5].x, 20.0f / kWidth, 1e-5);
  EXPECT_NEAR(out[0].z, 0.05f, 1e-6);  // depth f / 20 / 1024
  // From behind the eye to the target: cut at the near plane, where the depth is 1.
  out.clear();
  Effect::CameraControl::drawLine(out, m, {0, 10, -2000, 1}, {0, 10, 0, 1}, 1, kWidth, kHeight);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_NEAR(out[0].z, 1, 1e-4);
  EXPECT_NEAR(out[5].z, 0.05f, 1e-6);
}

class CameraGuidesTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    Edit::EditHooks::instance().showRefusedCursor = [this] { ++refused; };
  }
  void TearDown() override {
    Edit::EditHooks::instance().showRefusedCursor = nullptr;
    RenderFixture::TearDown();
  }
  int refused = 0;
};

// The ground grid of an edit preview at its projected pixels, hidden behind an opaque picture
// and over it in front of it.
TEST_F(CameraGuidesTest, TheGridLiesOnTheGroundBehindAndInFrontOfThePictures) {
  Edit::Scene& scene = makeScene(0);
  scene.width = kWidth;
  scene.height = kHeight;
  scene.gridStep = 100;
  scene.gridRange = 200;
  auto camera = std::make_shared<Effect::CameraControl>();
  camera->createResource();
  camera->y.setValue(-400, 0);  // above the ground, looking down at the origin
  addObject(scene, 0, {camera});
  auto output = std::make_shared<Effect::VideoOutput>();
  addObject(scene, 1, {std::make_shared<RenderTest::SolidInput>(Pixel{0, 0, 1, 1}, 40, 40), output});
  const RenderTest::FrameResult r = render(RenderTaskType::EditPreview, 0);
  ASSERT_TRUE(r.completed);
  Effect::CameraData data;
  data.eye = {0, -400, -1024, 1};
  const System::Matrix4 m = Effect::CameraControl::makeViewMatrix(data) *
                            Effect::CameraControl::makeProjection(data, kWidth, kHeight);
  const auto pixelOf = [&](float x, float z) {
    const System::Vector4 p = System::transform({x, 0, z, 1}, m);
    const float px = (p.x / p.w + 1) * kWidth / 2, py = (1 - p.y / p.w) * kHeight / 2;
    return r.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
  };
  // The line x = 100 in front of the picture (z < 0) and beside it.
  EXPECT_GT(pixelOf(100, -150)[3], 0.2f) << "a grid line";
  EXPECT_NEAR(pixelOf(150, -150)[3], 0, 1e-3) << "between the lines";
  // The line x = 0 behind the picture is hidden; in front of it, it lies over the picture.
  const Pixel behind = pixelOf(0, 60);
  EXPECT_NEAR(behind[0], 0, 2e-3);
  EXPECT_NEAR(behind[2], 1, 2e-3);
  const Pixel front = pixelOf(0, -10);
  EXPECT_GT(front[0], 0.1f) << "the grey line over the blue picture";
  for (const Pixel& p : r.pixels) {
    for (float c : p) ASSERT_TRUE(std::isfinite(c));
  }

  // A one-off render (no handles) draws no guides.
  const RenderTest::FrameResult plain = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(plain.completed);
  EXPECT_NEAR(plain.at(static_cast<uint32_t>(kWidth) - 2, static_cast<uint32_t>(kHeight) - 2)[3], 0, 1e-6);
}

// A drag record as the camera's orbit handle gives it.
Anchor::AnchorDrag orbitRecord(const std::shared_ptr<Edit::Object>& object, uint32_t id) {
  Anchor::AnchorDrag drag(nullptr, object, object->effects.front(), id, 0x40000000);
  drag.event = Anchor::AnchorEventKind::RightDrag;
  drag.startPosition = {0, 0, -1024, 1};
  drag.currentPosition = {0, 0, 0, 1};
  drag.extra1 = {1024, 1.5707964f, 3.1415927f, 0};  // distance, pitch, yaw
  return drag;
}

TEST_F(CameraGuidesTest, OrbitDragsKeepPitchAndDistanceInTheirLimits) {
  auto camera = std::make_shared<Effect::CameraControl>();
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->end = 99;
  object->effects = {camera};

  Anchor::AnchorDrag drag = orbitRecord(object, Effect::AnchorId::kCurrentValue);
  drag.dy = 100000;  // far past the pole
  ASSERT_TRUE(camera->anchorEvent(drag));
  EXPECT_FLOAT_EQ(drag.extra1.y, 3.1405928f);
  const float p = 3.1405928f;
  EXPECT_NEAR(camera->y.values.front() / camera->y.scale, 1024 * std::cos(p), 0.02);
  EXPECT_NEAR(camera->z.values.front() / camera->z.scale, 1024 * std::sin(p) * std::cos(3.1415927f), 0.02);
  drag.dy = -200000;
  ASSERT_TRUE(camera->anchorEvent(drag));
  EXPECT_FLOAT_EQ(drag.extra1.y, 0.001f);

  // Ctrl zooms: never nearer than 4.
  drag.ctrl = true;
  drag.dy = -100000;
  ASSERT_TRUE(camera->anchorEvent(drag));
  EXPECT_FLOAT_EQ(drag.extra1.x, 4);
  EXPECT_EQ(refused, 0);
}

TEST_F(CameraGuidesTest, ADragBetweenSectionPointsOfMovingItemsIsRefused) {
  auto camera = std::make_shared<Effect::CameraControl>();
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->end = 99;
  object->setSectionOffsets({50});
  object->effects = {camera};
  camera->x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *object);
  const std::vector<int32_t> before = camera->x.values;
  ASSERT_EQ(before.size(), 3u);

  Anchor::AnchorDrag drag = orbitRecord(object, Effect::AnchorId::kCurrentValue);
  drag.dx = 100;
  EXPECT_FALSE(camera->dragCamera(drag));
  EXPECT_EQ(refused, 1) << "the not-allowed pointer";
  EXPECT_EQ(camera->x.values, before);
  // On section point 1 the moving item keeps one value per point: allowed.
  EXPECT_TRUE(camera->canDragAnchor(*object, 1));
  Anchor::AnchorDrag atPoint = orbitRecord(object, 1);
  atPoint.dx = 100;
  EXPECT_TRUE(camera->dragCamera(atPoint));
  EXPECT_NE(camera->x.values, before);
}

TEST(CameraFreeViewTest, ATargetNearerThan256IsPushedOut) {
  Edit::Scene scene(0, 0);
  Effect::CameraControl::setFreeView(scene, {0, 0, -100, 1}, {0, 0, 0, 1});
  EXPECT_EQ(scene.cameraView.eye, (std::array<float, 4>{0, 0, -100, 1}));
  EXPECT_NEAR(scene.cameraView.target[2], 156, 1e-4);
  Effect::CameraControl::setFreeView(scene, {0, 0, -1000, 1}, {0, 0, 0, 1});
  EXPECT_EQ(scene.cameraView.target, (std::array<float, 4>{0, 0, 0, 1}));
}

}  // namespace
