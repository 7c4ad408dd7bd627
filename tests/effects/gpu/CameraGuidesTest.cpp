// The camera's guides in edit-preview renders, its handles and the drags of its handles.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/MovementCatalog.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/CameraControl.h"
#include "foundation/Singleton.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Pixel;
constexpr uint32_t kWidth = 96, kHeight = 54;
constexpr float kPi = 3.14159265f;

double itemValue(const Effect::EffectItemNumber& item, size_t index = 0) {
  return static_cast<double>(item.values.at(index)) / item.scale;
}

TEST(CameraLineTest, LinesBehindOrAcrossTheNearPlane) {
  const Effect::CameraData camera;
  const System::Matrix4 m =
      Effect::CameraControl::makeViewMatrix(camera) * Effect::CameraControl::makeProjection(camera, kWidth, kHeight);
  std::vector<Media::XYZ_UV> out;
  // Behind the eye at both ends: nothing.
  Effect::CameraControl::drawLine(out, m, {0, 0, -1100, 1}, {10, 0, -1200, 1}, 1, kWidth, kHeight);
  EXPECT_TRUE(out.empty());
  // Between the eye and the near plane (z = 51.2 in front of it) at both ends: nothing either.
  Effect::CameraControl::drawLine(out, m, {0, 0, -1000, 1}, {5, 0, -980, 1}, 1, kWidth, kHeight);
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

// The grid's lines from the scene file's range and step, taken as they come.
TEST(CameraGridTest, TheLinesOfARangeAndStep) {
  using Effect::CameraControl;
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float range, step;
    int32_t count;
    double spacing;
  };
  const Case cases[] = {
      {40, 20, 5, 20},       {10, 3, 7, 3},  // -10 .. 8
      {0.3f, 0.1f, 7, 0.1f},                 // 2 x 0.3 / 0.1 rounds below 6 in floats
      {0, 5, 1, 5},                          // one line through the origin
      {2047.5f, 1, 4096, 1},                 // just at the limit
      {2048, 1, 2049, 2},                    // one past it: every second line
      {1e6f, 0, 0, 0},       {1e6f, -5, 0, 0}, {-5, 1, 0, 0},   {inf, 20, 0, 0},
      {nan, 20, 0, 0},       {10, inf, 0, 0},  {10, nan, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range << " / " << c.step);
    const CameraControl::GridLines lines = CameraControl::gridLines(c.range, c.step);
    EXPECT_EQ(lines.count, c.count);
    if (c.count == 0) continue;
    EXPECT_DOUBLE_EQ(lines.start, -c.range);
    EXPECT_NEAR(lines.spacing, c.spacing, 1e-9);
  }
  // A step far below the range's precision: at most 4096 lines, on whole multiples of the step,
  // still spanning the range.
  const CameraControl::GridLines dense = CameraControl::gridLines(1e6f, 1e-6f);
  EXPECT_LE(dense.count, CameraControl::kMaxGridLines);
  EXPECT_GE(dense.count, CameraControl::kMaxGridLines - 1);
  const double multiple = dense.spacing / static_cast<double>(1e-6f);
  EXPECT_NEAR(multiple, std::round(multiple), 1e-6 * multiple);
  const double last = dense.start + (dense.count - 1) * dense.spacing;
  EXPECT_LE(last, 1e6 * (1 + 1e-6));
  EXPECT_GT(last, 1e6 - dense.spacing);
}

// A scene of 96 x 54 with a camera above the ground on layer 0 (eye (0, -400, -1024) looking at
// the origin) and a blue 20 x 20 picture standing at the origin on layer 1.
class CameraGuidesTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    Edit::EditHooks::instance().showRefusedCursor = [this] { ++refused; };
    display().CameraGrid = 1;
    display().CameraFreeView = 0;
  }
  void TearDown() override {
    Edit::EditHooks::instance().showRefusedCursor = nullptr;
    edit.reset();
    // The camera's line shader goes before the device.
    camera.reset();
    cameraObject.reset();
    RenderFixture::TearDown();
  }
  Edit::RenderVideoDisplay& display() { return worker->settings.values; }

  Edit::Scene& makeGroundScene() {
    Edit::Scene& scene = makeScene(0);
    scene.width = kWidth;
    scene.height = kHeight;
    scene.gridStep = 20;
    scene.gridRange = 40;
    camera = std::make_shared<Effect::CameraControl>();
    camera->createResource();
    camera->y.setValue(-400, 0);
    cameraObject = addObject(scene, 0, {camera});
    auto output = std::make_shared<Effect::VideoOutput>();
    addObject(scene, 1, {std::make_shared<RenderTest::SolidInput>(Pixel{0, 0, 1, 1}, 20, 20), output});
    return scene;
  }

  // The pixel where a point of the world lands through the object camera.
  Pixel pixelOf(const RenderTest::FrameResult& r, float x, float y, float z) {
    Effect::CameraData data;
    data.eye = {0, -400, -1024, 1};
    return pixelOf(r, data, x, y, z);
  }
  Pixel pixelOf(const RenderTest::FrameResult& r, const Effect::CameraData& data, float x, float y, float z) {
    const System::Matrix4 m =
        Effect::CameraControl::makeViewMatrix(data) * Effect::CameraControl::makeProjection(data, kWidth, kHeight);
    const System::Vector4 p = System::transform({x, y, z, 1}, m);
    const float px = (p.x / p.w + 1) * kWidth / 2, py = (1 - p.y / p.w) * kHeight / 2;
    EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << x << " " << y << " " << z;
    return r.at(std::min(static_cast<uint32_t>(px), kWidth - 1), std::min(static_cast<uint32_t>(py), kHeight - 1));
  }

  // An edit-preview frame with a copy of its handles.
  std::vector<Anchor::AnchorItem> renderHandles(int32_t frame = 0) {
    std::vector<Anchor::AnchorItem> items;
    worker->requestRenderingFrame(
        RenderTaskType::EditPreview, 0, frame,
        [&items](int32_t, Media::RenderBuffer&, Anchor::AnchorList& anchors) { items = anchors.items; });
    waitIdle();
    return items;
  }
  static const Anchor::AnchorItem* findKind(const std::vector<Anchor::AnchorItem>& items, int32_t kind) {
    for (const Anchor::AnchorItem& item : items) {
      if (item.kind == kind) return &item;
    }
    return nullptr;
  }

  // The edit service whose current scene is the scene the worker renders, for the free view.
  void useEditService() {
    edit.emplace();
    edit.value()->currentScene = project.findOrCreateScene(0);
  }

  int refused = 0;
  std::shared_ptr<Effect::CameraControl> camera;
  std::shared_ptr<Edit::Object> cameraObject;
  std::optional<System::Singleton<Edit::EditService>> edit;
};

// The ground grid at its projected pixels, hidden behind the opaque picture and over it in front
// of it; the axes only while the camera is the focus object; no guides outside the edit preview.
TEST_F(CameraGuidesTest, TheGridAndTheAxesLieWhereTheyProject) {
  Edit::Scene& scene = makeGroundScene();
  const RenderTest::FrameResult r = render(RenderTaskType::EditPreview, 0);
  ASSERT_TRUE(r.completed);
  // Lines every 20 units from -40 to 40 in x and z.
  EXPECT_GT(pixelOf(r, 20, 0, -30)[3], 0.2f) << "the line x = 20";
  EXPECT_NEAR(pixelOf(r, 30, 0, -30)[3], 0, 1e-3) << "between the lines";
  EXPECT_NEAR(pixelOf(r, 46, 0, -30)[3], 0, 1e-3) << "past the grid's range";
  // The line x = 0 behind the picture is hidden; in front of it, it lies over the picture.
  const Pixel behind = pixelOf(r, 0, 0, 8);
  EXPECT_NEAR(behind[0], 0, 2e-3);
  EXPECT_NEAR(behind[2], 1, 2e-3);
  const Pixel front = pixelOf(r, 0, 0, -8);
  EXPECT_GT(front[0], 0.1f) << "the grey line over the blue picture";
  for (const Pixel& p : r.pixels) {
    for (float c : p) ASSERT_TRUE(std::isfinite(c));
  }

  // No grid: nothing on the ground, and no axes while the camera is not the focus object.
  display().CameraGrid = 0;
  const RenderTest::FrameResult bare = render(RenderTaskType::EditPreview, 0);
  EXPECT_NEAR(pixelOf(bare, 20, 0, -30)[3], 0, 1e-3);
  EXPECT_NEAR(pixelOf(bare, 30, 0, 0)[3], 0, 1e-3);
  scene.setFocusObject(cameraObject);
  const RenderTest::FrameResult axes = render(RenderTaskType::EditPreview, 0);
  const Pixel xAxis = pixelOf(axes, 30, 0, 0);
  EXPECT_GT(xAxis[3], 0.1f) << "the X axis through the target";
  EXPECT_GT(xAxis[0], 2 * xAxis[1]) << "in its red";
  EXPECT_NEAR(pixelOf(axes, 30, 0, -30)[3], 0, 1e-3);

  // A one-off render (no handles) draws no guides.
  display().CameraGrid = 1;
  const RenderTest::FrameResult plain = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(plain.completed);
  EXPECT_NEAR(pixelOf(plain, 20, 0, -30)[3], 0, 1e-6);
  EXPECT_NEAR(pixelOf(plain, 30, 0, 0)[3], 0, 1e-6);
}

// Grids the scene file may hold at a range of a million: a step far too fine for it draws a coarser
// grid on multiples of it, steps of 0 or below and an endless range draw none; every frame completes.
TEST_F(CameraGuidesTest, ExtremeGridsInTheSceneFileStillRender) {
  Edit::Scene& scene = makeGroundScene();
  const float inf = std::numeric_limits<float>::infinity();
  const Effect::CameraControl::GridLines dense = Effect::CameraControl::gridLines(1e6f, 1e-6f);
  // Look straight along the dense grid's x-line nearest the origin, half-way between two z-lines:
  // that line runs down the frame's middle and every other line is far out of view.
  const auto nearest = static_cast<float>(dense.start + std::round(-dense.start / dense.spacing) * dense.spacing);
  const float between = nearest + static_cast<float>(dense.spacing / 2);
  camera->x.setValue(nearest, 0);
  camera->z.setValue(between - 1024, 0);
  camera->targetX.setValue(nearest, 0);
  camera->targetZ.setValue(between, 0);
  struct Case {
    float range, step;
    bool grid;
  };
  for (const Case& c : {Case{1e6f, 1e-6f, true}, Case{1e6f, 0, false}, Case{1e6f, -5, false}, Case{inf, 20, false}}) {
    SCOPED_TRACE(testing::Message() << c.range << " / " << c.step);
    scene.gridRange = c.range;
    scene.gridStep = c.step;
    const RenderTest::FrameResult r = render(RenderTaskType::EditPreview, 0);
    ASSERT_TRUE(r.completed);
    for (const Pixel& p : r.pixels) {
      for (float v : p) ASSERT_TRUE(std::isfinite(v));
    }
    for (uint32_t row : {10u, 27u, 44u}) {
      if (c.grid) {
        EXPECT_GT(r.at(kWidth / 2, row)[3], 0.2f) << "the line down the middle, row " << row;
      } else {
        EXPECT_NEAR(r.at(kWidth / 2, row)[3], 0, 1e-6) << row;
      }
      EXPECT_NEAR(r.at(10, row)[3], 0, 1e-6) << "off the line, row " << row;
    }
  }
}

// The object camera's frustum as the free view shows it: the camera stands at (0, 0, -1024)
// looking at the origin, so its frame rectangle (96 x 54 at the focal distance 1024) lies on z = 0.
TEST_F(CameraGuidesTest, TheFreeViewShowsTheObjectCamerasFrustum) {
  Edit::Scene& scene = makeGroundScene();
  camera->y.setValue(0, 0);
  display().CameraGrid = 0;
  display().CameraFreeView = 1;
  const auto freeCamera = [&scene](std::array<float, 4> eye) {
    scene.cameraView.eye = eye;
    scene.cameraView.target = {0, 0, eye[0] == 0 ? 0 : -512.0f, 1};
    Effect::CameraData data;
    data.eye = {eye[0], eye[1], eye[2], 1};
    data.target = {scene.cameraView.target[0], scene.cameraView.target[1], scene.cameraView.target[2], 1};
    return data;
  };
  const auto expectColor = [](const Pixel& p, float rgb, float alpha, const char* what) {
    EXPECT_NEAR(p[0], rgb, 2e-3) << what;
    EXPECT_NEAR(p[1], rgb, 2e-3) << what;
    EXPECT_NEAR(p[2], rgb, 2e-3) << what;
    EXPECT_NEAR(p[3], alpha, 2e-3) << what;
  };

  // From far to the left the eye-target line runs across the frame's middle, nothing else shows
  // above or below it, and the frame is empty past its ends.
  const Effect::CameraData side = freeCamera({-12000, 0, -512, 1});
  RenderTest::FrameResult r = render(RenderTaskType::EditPreview, 0);
  ASSERT_TRUE(r.completed);
  for (float z : {-100.0f, -512.0f, -900.0f}) {
    const Pixel p = pixelOf(r, side, 0, 0, z);
    EXPECT_GT(p[3], 0.7f) << "on the eye-target line at z " << z;
    EXPECT_NEAR(p[0], p[2], 2e-3) << "white";
  }
  for (uint32_t x = 0; x < kWidth; ++x) {
    EXPECT_EQ(r.at(x, 10)[3], 0) << x;
    EXPECT_EQ(r.at(x, 44)[3], 0) << x;
  }
  for (uint32_t x : {0u, 1u, 94u, 95u}) EXPECT_EQ(r.at(x, kHeight / 2)[3], 0) << "past the line's ends, " << x;

  // From behind the camera: the frame rectangle's edges, and inside it the four translucent sides
  // of the frustum, the side of the frame's lower edge white, the others black.
  const Effect::CameraData behind = freeCamera({0, 0, -3000, 1});
  r = render(RenderTaskType::EditPreview, 0);
  ASSERT_TRUE(r.completed);
  for (const auto& edge : {std::array<float, 2>{0, -27}, {0, 27}, {-48, 0}, {48, 0}}) {
    const Pixel p = pixelOf(r, behind, edge[0], edge[1], 0);
    EXPECT_GT(p[3], 0.5f) << "the rectangle's edge at " << edge[0] << ", " << edge[1];
    EXPECT_NEAR(p[0], p[2], 2e-3);
  }
  expectColor(pixelOf(r, behind, 0, -20, 0), 0, 0.3f, "upper side");
  expectColor(pixelOf(r, behind, -36, 0, 0), 0, 0.3f, "left side");
  expectColor(pixelOf(r, behind, 36, 0, 0), 0, 0.3f, "right side");
  expectColor(pixelOf(r, behind, 0, 20, 0), 0.3f, 0.3f, "lower side");
  for (const auto& outside : {std::array<float, 2>{0, -45}, {0, 45}, {-80, 0}, {80, 0}}) {
    expectColor(pixelOf(r, behind, outside[0], outside[1], 0), 0, 0, "outside the rectangle");
  }
}

// The view-mode button, the orbit item and, in free view only, the camera's position handle.
TEST_F(CameraGuidesTest, TheHandlesOfTheObjectCameraAndOfTheFreeView) {
  Edit::Scene& scene = makeGroundScene();
  scene.setFocusObject(cameraObject);
  std::vector<Anchor::AnchorItem> items = renderHandles();
  const Anchor::AnchorItem* button = findKind(items, 1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->id, Effect::AnchorId::kCameraViewMode);
  EXPECT_EQ(button->image, 1) << "single values: editable";
  EXPECT_NE(findKind(items, 2), nullptr) << "the marker on the target";
  const Anchor::AnchorItem* orbit = findKind(items, 14);
  ASSERT_NE(orbit, nullptr);
  EXPECT_EQ(orbit->id, 0u) << "frame 0 is section point 0";
  EXPECT_EQ(orbit->flags, 0x40000000u);
  EXPECT_NEAR(orbit->extra1.x, std::sqrt(400.0f * 400 + 1024.0f * 1024), 1e-2) << "distance";
  EXPECT_NEAR(orbit->extra1.y, std::atan2(1024.0f, -400.0f), 1e-5) << "pitch";
  EXPECT_NEAR(orbit->extra1.z, kPi, 1e-5) << "yaw";
  EXPECT_EQ(orbit->startPosition.y, -400);
  EXPECT_EQ(findKind(items, 8), nullptr) << "no position handle through the camera itself";

  // Between section points: the current value; moving items there cannot be edited.
  cameraObject->setSectionOffsets({50});
  camera->x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *cameraObject);
  items = renderHandles(20);
  ASSERT_NE(findKind(items, 14), nullptr);
  EXPECT_EQ(findKind(items, 14)->id, Effect::AnchorId::kCurrentValue);
  ASSERT_NE(findKind(items, 1), nullptr);
  EXPECT_EQ(findKind(items, 1)->image, 2);
  items = renderHandles(50);
  ASSERT_NE(findKind(items, 14), nullptr);
  EXPECT_EQ(findKind(items, 14)->id, 1u);
  EXPECT_EQ(findKind(items, 1)->image, 1);

  // Free view: the scene's camera, and the object camera's position handle as seen from it.
  display().CameraFreeView = 1;
  scene.cameraView.eye = {0, 0, -2000, 1};
  items = renderHandles(50);
  ASSERT_NE(findKind(items, 1), nullptr);
  EXPECT_EQ(findKind(items, 1)->image, 0);
  ASSERT_NE(findKind(items, 14), nullptr);
  EXPECT_EQ(findKind(items, 14)->startPosition.z, -2000);
  EXPECT_NEAR(findKind(items, 14)->extra1.x, 2000, 1e-2);
  EXPECT_NE(findKind(items, 8), nullptr) << "the position handle of the camera";
}

// A drag record as the camera's orbit handle gives it: eye (0, 0, -1024) around the origin.
Anchor::AnchorDrag orbitRecord(const std::shared_ptr<Edit::Object>& object, uint32_t id) {
  Anchor::AnchorDrag drag(nullptr, object, object->effects.front(), id, 0x40000000);
  drag.event = Anchor::AnchorEventKind::RightDrag;
  drag.startPosition = {0, 0, -1024, 1};
  drag.currentPosition = {0, 0, 0, 1};
  drag.extra1 = {1024, kPi / 2, kPi, 0};  // distance, pitch, yaw
  return drag;
}

std::shared_ptr<Edit::Object> cameraObjectOf(const std::shared_ptr<Effect::CameraControl>& camera) {
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->end = 99;
  object->effects = {camera};
  return object;
}

TEST_F(CameraGuidesTest, OrbitDragsKeepPitchAndDistanceInTheirLimits) {
  auto camera = std::make_shared<Effect::CameraControl>();
  auto object = cameraObjectOf(camera);

  // A sideways step turns the yaw by 2 pi / 2000 per pixel: a quarter turn to the left side.
  Anchor::AnchorDrag turn = orbitRecord(object, Effect::AnchorId::kCurrentValue);
  turn.dx = 500;
  ASSERT_TRUE(camera->anchorEvent(turn));
  EXPECT_NEAR(turn.extra1.z, kPi + kPi / 2, 1e-4);
  EXPECT_NEAR(itemValue(camera->x), -1024, 0.01);
  EXPECT_NEAR(itemValue(camera->z), 0, 0.01);
  camera->x.setValue(0, 0);
  camera->z.setValue(-1024, 0);

  Anchor::AnchorDrag drag = orbitRecord(object, Effect::AnchorId::kCurrentValue);
  drag.dy = 100000;  // far past the pole
  ASSERT_TRUE(camera->anchorEvent(drag));
  const float p = 3.1405928f;
  EXPECT_FLOAT_EQ(drag.extra1.y, p);
  EXPECT_NEAR(itemValue(camera->y), 1024 * std::cos(p), 0.01);
  EXPECT_NEAR(itemValue(camera->z), 1024 * std::sin(p) * std::cos(kPi), 0.01);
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
  auto object = cameraObjectOf(camera);
  object->setSectionOffsets({50});
  camera->x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *object);
  const std::vector<int32_t> before = camera->x.values;
  ASSERT_EQ(before.size(), 3u);

  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Anchor::AnchorDrag drag = orbitRecord(object, Effect::AnchorId::kCurrentValue);
    drag.mode = mode;
    drag.dx = 100;
    EXPECT_FALSE(camera->dragCamera(drag));
    EXPECT_EQ(camera->x.values, before);
  }
  EXPECT_EQ(refused, 2) << "the not-allowed pointer each time";
  EXPECT_FALSE(camera->canDragAnchor(*object, Effect::AnchorId::kCurrentValue));
  EXPECT_FALSE(camera->canDragAnchor(*object, 3)) << "past the last point";
  // On section point 1 the moving item keeps one value per point: allowed.
  EXPECT_TRUE(camera->canDragAnchor(*object, 1));
  Anchor::AnchorDrag atPoint = orbitRecord(object, 1);
  atPoint.dx = 100;
  EXPECT_TRUE(camera->dragCamera(atPoint));
  EXPECT_NE(camera->x.values, before);
  EXPECT_EQ(camera->x.values[0], before[0]) << "only the value of point 1";
}

// Move mode: Ctrl moves the eye along the view direction, the values set absolutely.
TEST_F(CameraGuidesTest, MoveDragsShiftTheEye) {
  auto camera = std::make_shared<Effect::CameraControl>();
  auto object = cameraObjectOf(camera);
  Anchor::AnchorDrag drag = orbitRecord(object, Effect::AnchorId::kCurrentValue);
  drag.mode = 1;
  drag.ctrl = true;
  drag.dy = -10;
  ASSERT_TRUE(camera->dragCamera(drag));
  EXPECT_NEAR(itemValue(camera->z), -1024 + 80, 0.01);
  EXPECT_NEAR(itemValue(camera->x), 0, 0.01);
  EXPECT_EQ(drag.startPosition.z, -1024 + 80);
}

TEST(CameraFreeViewTest, ATargetNearerThan256IsPushedOut) {
  Edit::Scene scene(0, 0);
  Effect::CameraControl::setFreeView(scene, {0, 0, -100, 1}, {0, 0, 0, 1});
  EXPECT_EQ(scene.cameraView.eye, (std::array<float, 4>{0, 0, -100, 1}));
  EXPECT_NEAR(scene.cameraView.target[2], 156, 1e-4);
  Effect::CameraControl::setFreeView(scene, {0, 0, -1000, 1}, {0, 0, 0, 1});
  EXPECT_EQ(scene.cameraView.target, (std::array<float, 4>{0, 0, 0, 1}));
}

// In free view an orbit drag moves the edited scene's free view and leaves the items alone; a
// zoom in to the nearest distance pushes the free view's target out to 256.
TEST_F(CameraGuidesTest, FreeViewDragsMoveTheScenesViewOnly) {
  makeGroundScene();
  useEditService();
  display().CameraFreeView = 1;
  Edit::Scene& scene = *edit.value()->currentScene;
  const std::vector<int32_t> x = camera->x.values, z = camera->z.values;

  Anchor::AnchorDrag drag = orbitRecord(cameraObject, Effect::AnchorId::kCurrentValue);
  drag.dx = 500;
  ASSERT_TRUE(camera->dragCamera(drag));
  EXPECT_NEAR(scene.cameraView.eye[0], -1024, 0.01);
  EXPECT_NEAR(scene.cameraView.eye[2], 0, 0.01);
  EXPECT_EQ(scene.cameraView.target, (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(camera->x.values, x);
  EXPECT_EQ(camera->z.values, z);

  drag.ctrl = true;
  drag.dy = -1000;
  ASSERT_TRUE(camera->dragCamera(drag));
  EXPECT_FLOAT_EQ(drag.extra1.x, 4);
  const std::array<float, 4> eye = scene.cameraView.eye, target = scene.cameraView.target;
  EXPECT_NEAR(eye[0], -4, 1e-3);
  const float reach = std::hypot(target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]);
  EXPECT_NEAR(reach, 256, 1e-3);
  EXPECT_NEAR(target[0], 252, 1e-3) << "along the same direction";
  EXPECT_EQ(refused, 0);
}

// Free-view drags on this thread, each inside an exclusive scope of the model as the preview's
// update scope holds it, while the worker renders edit-preview frames that read the free view.
TEST_F(CameraGuidesTest, FreeViewDragsWhileFramesRender) {
  makeGroundScene();
  useEditService();
  display().CameraFreeView = 1;
  Edit::Scene& scene = *edit.value()->currentScene;

  std::atomic<int> rendered{0};
  std::atomic<bool> stop{false};
  std::thread requests([&] {
    while (!stop.load()) {
      worker->requestRenderingFrame(RenderTaskType::EditPreview, 0, 0,
                                    [&](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { ++rendered; });
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  Anchor::AnchorDrag drag = orbitRecord(cameraObject, Effect::AnchorId::kCurrentValue);
  for (int step = 0; step < 200 || rendered.load() < 10; ++step) {
    drag.dx = 3;
    drag.dy = step % 2 ? 2 : -2;
    std::lock_guard scope(lock);
    ASSERT_TRUE(camera->dragCamera(drag));
  }
  stop = true;
  requests.join();
  waitIdle();
  // The last frame after the drags shows the free view where the drags left it.
  const std::vector<Anchor::AnchorItem> items = renderHandles();
  const Anchor::AnchorItem* orbit = findKind(items, 14);
  ASSERT_NE(orbit, nullptr);
  EXPECT_EQ(orbit->startPosition.x, scene.cameraView.eye[0]);
  EXPECT_EQ(orbit->startPosition.z, scene.cameraView.eye[2]);
  EXPECT_GE(rendered.load(), 10);
}

}  // namespace
