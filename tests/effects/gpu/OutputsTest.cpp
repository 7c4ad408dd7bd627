#include <gtest/gtest.h>

#include "effect/MovementCatalog.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/SimpleOutput.h"
#include "render/ControlSources.h"
#include "render/RenderMatrices.h"
#include "render/ResourceCache.h"
#include "tests/effects/gpu/ObjectDrawSupport.h"

namespace {

using ObjectDraw::Pixel;

// A camera and group control whose matrices would move and double everything they touch.
class FakeCamera final : public Effect::EffectBase,
                         public Render::CameraControlSource,
                         public Render::GroupControlSource {
 public:
  FakeCamera()
      : EffectBase(L"camera", Effect::EffectKind::Control, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  System::Matrix4 getViewProjection(const Render::RenderObject& c) const override {
    return Render::Matrices::scaling(2, 2, 1) * getViewMatrix(c);
  }
  System::Vector4 getReferencePoint(const Render::RenderObject&) const override { return {0, 0, 0, 1}; }
  System::Matrix4 getWorldMatrix(const Render::RenderObject&) const override {
    return Render::Matrices::translation(10, 5, 0);
  }
  System::Matrix4 getViewMatrix(const Render::RenderObject& c) const override {
    return Render::RenderObject::getViewMatrix(0, 0, static_cast<uint32_t>(c.scene->width),
                                               static_cast<uint32_t>(c.scene->height));
  }
  int32_t getParentLayer() const override { return -1; }
  void setParentLayer(int32_t) override {}
};

// An object composite's image of a fixed size.
class FakeComposite final : public Effect::EffectBase, public Render::CompositeImageSource {
 public:
  FakeComposite()
      : EffectBase(L"composite", Effect::EffectKind::Input, Effect::EffectMedia::Video,
                   Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> prepareImage(Render::RenderObject&, const Media::ResourceBuffer*) override {
    return image;
  }
  std::shared_ptr<Media::ResourceBuffer> image;
};

std::shared_ptr<Edit::Object> objectWith(std::shared_ptr<Effect::EffectBase> first) {
  auto o = std::make_shared<Edit::Object>(nullptr);
  o->end = 99;
  o->effects = {std::move(first)};
  return o;
}

class OutputsTest : public ObjectDraw::ObjectDrawFixture {
 protected:
  static constexpr Pixel kColor{0.25f, 0.5f, 0.75f, 1};
  std::shared_ptr<Media::ResourceBuffer> picture(uint32_t w = 4, uint32_t h = 4) {
    return GpuTest::makeSolidImage(w, h, kColor);
  }
};

// "X" moving linearly over frames 0..10 gives the fractional value at frame 1; the direct copy
// moves by the value rounded half away from zero.
TEST_F(OutputsTest, SimpleOutputMovesByWholePixels) {
  struct Case {
    double x;
    int32_t shift;
  };
  for (const Case& k : {Case{10.4, 10}, {10.5, 11}, {-10.5, -11}, {0, 0}}) {
    auto simple = std::make_shared<Effect::SimpleOutput>();
    makeObject(simple, 64, 32, 0, 10);
    simple->x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *object);
    simple->x.setValue(0, 0);
    simple->x.setValue(k.x * 10, 1);
    Render::RenderObject c = contextAt(1);
    ASSERT_DOUBLE_EQ(simple->x.getValue(c), k.x);
    output(c, picture());
    const std::vector<Pixel> p = pixels();
    const auto box = coverage(p);
    EXPECT_EQ(box.left, 30 + k.shift) << k.x;
    EXPECT_EQ(box.right, 33 + k.shift) << k.x;
    EXPECT_EQ(box.top, 14) << k.x;
    expectPixel(at(p, 31 + k.shift, 15), kColor, "copied", 0);  // the direct copy does not filter
  }
}

TEST_F(OutputsTest, SimpleOutputResamplesOnlyWhenItMust) {
  struct Case {
    const char* what;
    float viewX;
    float rotation;
    double zoom;
    ObjectDrawFixture::Box box;
    float edgeAlpha;  // at (box.left, 15)
    uint32_t width = 4;
  };
  // A picture of odd width lies half a pixel off the grid: the copy rounds its offset, the drawing
  // centres it and filters its edges.
  const Case cases[] = {
      {"whole placement: copied", 2, 0, 100, {32, 14, 35, 17}, 1},
      {"half-pixel placement: resampled", 0.5f, 0, 100, {30, 14, 33, 17}, 0.5f},
      {"turned: drawn", 0, 90, 100, {30, 14, 33, 17}, 1},
      {"zoom 200: filtered against the transparent border", 0, 0, 200, {28, 12, 35, 19}, 0.75f},
      {"odd width at zoom 100: copied", 0, 0, 100, {30, 14, 34, 17}, 1, 5},
      {"odd width at zoom 100.001: drawn", 0, 0, 100.001, {29, 14, 33, 17}, 0.5f, 5},
  };
  for (const Case& k : cases) {
    auto simple = std::make_shared<Effect::SimpleOutput>();
    simple->zoom.setValue(k.zoom, 0);
    makeObject(simple, 64, 32);
    Render::RenderObject c = contextAt(0);
    c.view.x = k.viewX;
    c.view.rotationZ = k.rotation;
    output(c, picture(k.width));
    const std::vector<Pixel> p = pixels();
    const auto box = coverage(p);
    EXPECT_EQ(box.left, k.box.left) << k.what;
    EXPECT_EQ(box.top, k.box.top) << k.what;
    EXPECT_EQ(box.right, k.box.right) << k.what;
    EXPECT_EQ(box.bottom, k.box.bottom) << k.what;
    EXPECT_NEAR(at(p, box.left, 15)[3], k.edgeAlpha, kTolerance) << k.what;
  }
}

// Basic output draws in plain 2-D under a camera and a group control, which the standard drawing
// follows.
TEST_F(OutputsTest, SimpleOutputIgnoresCameraAndGroupControl) {
  const auto control = objectWith(std::make_shared<FakeCamera>());
  struct Case {
    const char* what;
    bool simple;
    ObjectDrawFixture::Box box;
  };
  for (const Case& k : {Case{"basic output", true, {28, 12, 35, 19}}, Case{"standard drawing", false, {0, 0, 0, 0}}}) {
    std::shared_ptr<Effect::EffectBase> out;
    if (k.simple) {
      auto simple = std::make_shared<Effect::SimpleOutput>();
      simple->zoom.setValue(200, 0);
      out = simple;
    } else {
      auto standard = std::make_shared<Effect::VideoOutput>();
      standard->zoom.setValue(200, 0);
      out = standard;
    }
    makeObject(out, 64, 32);
    Render::RenderObject c = contextAt(0);
    c.view.camera = control;
    c.view.groupControl = control;
    output(c, picture());
    const auto box = coverage(pixels());
    if (k.simple) {
      EXPECT_EQ(box.left, k.box.left);
      EXPECT_EQ(box.top, k.box.top);
      EXPECT_EQ(box.right, k.box.right);
      EXPECT_EQ(box.bottom, k.box.bottom);
    } else {
      // Doubled by the camera around the frame centre after the group's shift of (10, 5): 16 x 16
      // pixels from (32 - 8 + 20, 16 - 8 + 10). Under a camera the filtered edge pixels are
      // translucent and wait in the transparent layer for the camera's resolve: the frame holds
      // the opaque core, two pixels in.
      EXPECT_EQ(box.left, 46);
      EXPECT_EQ(box.top, 20);
      EXPECT_EQ(box.right, 57);
      EXPECT_EQ(box.bottom, 31);  // cut by the frame
    }
  }
}

TEST_F(OutputsTest, StandardDrawingModesAndPlacedPictures) {
  // "通常" keeps the additive mode the context carries.
  auto standard = std::make_shared<Effect::VideoOutput>();
  makeObject(standard, 8, 8);
  clearFrame({0.5f, 0.5f, 0.5f, 1});
  Render::RenderObject c = contextAt(0);
  c.view.blendMode = 1;
  c.view.alpha = 0.5f;
  output(c, GpuTest::makeSolidImage(8, 8, {0.2f, 0.2f, 0.2f, 1}));
  expectPixel(pixels()[27], {0.6f, 0.6f, 0.6f, 1}, "additive");

  // A picture already placed in frame space is copied where it is: "X" does not move it, the
  // transparency still applies.
  standard->x.setValue(3, 0);
  standard->transparency.setValue(50, 0);
  clearFrame({0, 0, 0, 0});
  std::vector<Pixel> placed(64, Pixel{0, 0, 0, 0});
  placed[9] = {1, 0.5f, 0, 1};
  Render::RenderObject t = contextAt(0);
  t.toTempBuffer = true;
  output(t, GpuTest::makeImage(8, 8, placed));
  const std::vector<Pixel> p = pixels();
  expectPixel(p[9], {0.5f, 0.25f, 0, 0.5f}, "in place");
  EXPECT_EQ(coverage(p).left, 1);
  EXPECT_EQ(coverage(p).right, 1);

  // Inside an object composite: into its image, with the group modes.
  auto composite = std::make_shared<FakeComposite>();
  composite->image = GpuTest::makeSolidImage(8, 8, {0.3f, 0.6f, 0.9f, 1});
  clearFrame({0, 0, 0, 0});
  Render::RenderObject g = contextAt(0);
  g.view.composite = objectWith(composite);
  g.view.blendMode = 23;
  standard->x.setValue(0, 0);
  standard->transparency.setValue(0, 0);
  output(g, GpuTest::makeSolidImage(2, 2, {1, 1, 1, 1}));
  const std::vector<Pixel> image = readPixels(composite->image->texture.get());
  expectPixel(image[3 * 8 + 3], {0, 0, 0, 0}, "erased under the source");
  expectPixel(image[0], {0.3f, 0.6f, 0.9f, 1}, "kept beside it");
  EXPECT_LT(coverage(pixels()).right, 0) << "nothing in the frame";
}

TEST_F(OutputsTest, TemporaryBufferHoldsTheLaterPicture) {
  auto temp = std::make_shared<Effect::TempBufferOutput>();
  makeObject(temp, 16, 8);
  Render::ResourceCache cache(1 << 20);
  Render::RenderObject first = contextAt(0);
  first.resourceCache = &cache;
  output(first, GpuTest::makeSolidImage(6, 4, {1, 0, 0, 1}));
  EXPECT_TRUE(first.toTempBuffer);
  const std::shared_ptr<Media::ResourceBuffer> stored = cache.find("tempbuffer");
  ASSERT_TRUE(stored);
  const Platform::Gpu::Texture2D* texture = stored->texture.get();

  Render::RenderObject second = contextAt(0);
  second.resourceCache = &cache;
  std::vector<Pixel> half(24, Pixel{0, 0, 0, 0});
  half[0] = {0, 0.5f, 0, 0.5f};
  output(second, GpuTest::makeImage(6, 4, half));
  const std::shared_ptr<Media::ResourceBuffer> later = cache.find("tempbuffer");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->texture.get(), texture) << "the same size reuses the texture";
  const std::vector<Pixel> p = readPixels(later->texture.get());
  expectPixel(p[0], {0, 0.5f, 0, 0.5f}, "replaced, not blended");
  expectPixel(p[1], {0, 0, 0, 0}, "the earlier picture is gone");
  EXPECT_LT(coverage(pixels()).right, 0) << "nothing in the frame";

  Render::RenderObject third = contextAt(0);
  third.resourceCache = &cache;
  output(third, GpuTest::makeSolidImage(3, 2, {0, 0, 1, 1}));
  EXPECT_EQ(cache.find("tempbuffer")->width, 3u);
}

}  // namespace
