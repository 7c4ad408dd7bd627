// The filter object and the partial filter in real scene walks on the device: 64 x 36 frames read
// back in the frame format, against pixels computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/MovementCatalog.h"
#include "effect/ReferenceImageSource.h"
#include "effects/filters/BasicTransform.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/CameraControl.h"
#include "effects/objects/FilterObject.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Pixel;
constexpr float kFrameTolerance = 2e-3f;
// Both sides are even, so the centre lies between two pixels and a square of 6 covers offsets -3
// .. 2.
constexpr uint32_t kWidth = 64, kHeight = 36;
const Pixel kClear{0, 0, 0, 0}, kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};
// Opaque, so straight and premultiplied values coincide and inverted() applies directly. It
// inverts to about (0.8, 0.6, 0.4), at least 0.2 away in each colour channel.
const Pixel kBackground{0.2f, 0.4f, 0.6f, 1};

// Luminance and hue inverted through the fixed YUV pair, as "反転" does for an opaque colour.
Pixel inverted(const Pixel& c) {
  // Red gives y = 0.701, u = 0.169 and v = -0.5, which comes back as about (0, 1, 1). Nothing is
  // clamped: blue ends near 1.0005, still within the frame tolerance of 1.
  const float y = 1 - (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]);
  const float u = -(-0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]);
  const float v = -(0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]);
  return {y + 1.402f * v, y - 0.344f * u - 0.714f * v, y + 1.772f * u, c[3]};
}

// Every figure mask is a white square of the asked size whose outermost texels are mid grey (the
// edge coverage is then exactly one half); nothing else loads.
class SquareMasks final : public Effect::ReferenceImageSource {
 public:
  std::shared_ptr<Media::ResourceBuffer> getMaskImage(const Effect::EffectItemMaskSelect& item,
                                                      const Effect::EffectContext&, int32_t width,
                                                      int32_t height) override {
    // A negative figure is how the tests choose no mask. Any figure from 0 up yields the same
    // square, so the number itself does not matter here.
    if (item.figure < 0 || width <= 0 || height <= 0) return nullptr;
    std::vector<Pixel> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), Pixel{1, 1, 1, 1});
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
          pixels[static_cast<size_t>(y * width + x)] = {0.5f, 0.5f, 0.5f, 1};
        }
      }
    }
    return GpuTest::makeImage(static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixels);
  }
  // Only counted: getMaskImage answers at once, whether or not a request came first.
  void requestMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&) override { ++requests; }
  std::shared_ptr<Media::ResourceBuffer> getMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&,
                                                       bool) override {
    return nullptr;
  }
  void requestMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&, bool) override {}
  int requests = 0;
};

class FilterObjectTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    Effect::ReferenceImageSource::install(&masks);
  }
  void TearDown() override {
    // The source is a member of the fixture, so the pointer is withdrawn before the fixture goes
    // away.
    Effect::ReferenceImageSource::install(nullptr);
    RenderFixture::TearDown();
  }
  Edit::Scene& makeFrameScene(Pixel background = kClear) {
    Edit::Scene& scene = makeScene(0, background);
    // Replaces the size makeScene chose before anything is rendered; around() relies on these
    // dimensions.
    scene.width = kWidth;
    scene.height = kHeight;
    return scene;
  }
  std::shared_ptr<Edit::Object> addSquare(Edit::Scene& scene, int32_t layer, Pixel color, uint32_t size, float x = 0,
                                          float y = 0) {
    auto output = std::make_shared<Effect::VideoOutput>();
    // x and y move the square's centre away from the frame's centre: size 6 at x -12 covers -15 ..
    // -10.
    output->x.setValue(x, 0);
    output->y.setValue(y, 0);
    return addObject(scene, layer, {std::make_shared<RenderTest::SolidInput>(color, size, size), output});
  }
  template <typename T>
  std::shared_ptr<T> makeFilter() {
    auto filter = std::make_shared<T>();
    // A filter built with make_shared alone lacks this step, which is why the tests call
    // createResource themselves on each partial filter.
    filter->createResource();
    return filter;
  }
  std::shared_ptr<Effect::BasicInvert> colourInversion() {
    auto invert = makeFilter<Effect::BasicInvert>();
    // These two settings together are what inverted() computes, so the helper and the function
    // have to change together.
    invert->invertLuminance.value = true;
    invert->invertHue.value = true;
    return invert;
  }
  void expectNear(const Pixel& actual, const Pixel& expected, const std::string& where) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], kFrameTolerance) << where << " channel " << c;
  }
  static Pixel around(const RenderTest::FrameResult& r, int32_t dx, int32_t dy) {
    // Added in signed arithmetic, since offsets may be negative. The valid range is -32 .. 31 by
    // -18 .. 17, and (0, 0) is the pixel right of and below the centre.
    return r.at(static_cast<uint32_t>(static_cast<int32_t>(kWidth / 2) + dx),
                static_cast<uint32_t>(static_cast<int32_t>(kHeight / 2) + dy));
  }

  SquareMasks masks;
};

// ---- フィルタオブジェクト ----

TEST_F(FilterObjectTest, AFilterObjectFiltersTheWholeFrameAndKeepsItWhenTheSizeChanges) {
  constexpr const char* kPlace = "Effect::FilterObject::controlVideo";
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<Effect::EffectBase>> filters;
    bool mirrored;
    bool cleared;
    std::vector<std::string> warnings;
  };
  auto flip = makeFilter<Effect::BasicInvert>();
  flip->flipHorizontal.value = true;
  // One quarter turn makes 64 x 36 into 36 x 64, which no longer fits the frame; the case expects
  // a warning and an unchanged picture.
  auto turn = makeFilter<Effect::BasicRotate>();
  turn->quarterTurns.setValue(1, 0);
  // The scale of 1 is beside the point: consume makes the filter take the picture and leave none
  // to put back into the frame.
  auto consume = std::make_shared<RenderTest::ScaleFilter>(1.0f);
  consume->consume = true;
  const Case cases[] = {
      {"a flip mirrors everything above", {flip}, true, false, {}},
      {"without filters nothing changes", {}, false, false, {}},
      {"a quarter turn leaves the frame", {turn}, false, false, {"different frame buffer size"}},
      {"a filter that takes the picture clears to the background", {consume}, false, true, {"no filter frame buffer"}},
  };
  // The scene takes its background as straight colour while the frame holds premultiplied values,
  // hence the second constant with green at 1 * 0.5.
  const Pixel background{0, 1, 0, 0.5f};
  const Pixel premultiplied{0, 0.5f, 0, 0.5f};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The log keeps growing from case to case, so its length is noted here and only the lines
    // after it are compared with this case's warnings.
    const size_t logged = linesOf(kPlace).size();
    project.clear();
    Edit::Scene& scene = makeFrameScene(background);
    addSquare(scene, 0, kRed, 6, -12);
    // The filter object heads the chain, and the filters behind it are the ones applied to the
    // frame drawn so far.
    std::vector<std::shared_ptr<Effect::EffectBase>> chain = {std::make_shared<Effect::FilterObject>()};
    chain.insert(chain.end(), k.filters.begin(), k.filters.end());
    addFrameControl(scene, 1, chain);
    addSquare(scene, 2, kBlue, 4, 20);  // after the filter object: never filtered
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 0);
    ASSERT_TRUE(r.completed);
    // The square covers -15 .. -10; mirrored 9 .. 14.
    if (k.cleared) {
      expectNear(around(r, -12, 0), premultiplied, "the square was cleared");
    } else {
      expectNear(around(r, -12, 0), k.mirrored ? premultiplied : kRed, "the square's place");
      // Mirroring takes offset d to -1 - d, so -12 goes to 11 and the square's right column -10
      // becomes the left column 9.
      expectNear(around(r, 11, 0), k.mirrored ? kRed : premultiplied, "its mirrored place");
      expectNear(around(r, k.mirrored ? 9 : -15, -2), kRed, "the square's edge");
    }
    expectNear(around(r, 0, 10), premultiplied, "the background");
    // If the flip had caught this square, which covers 18 .. 21, it would lie at -22 .. -19.
    expectNear(around(r, 20, 0), kBlue, "the object below the filter object");
    const std::vector<std::string> lines = linesOf(kPlace);
    // A case with an empty list thereby asserts that nothing was logged under this place.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end()), k.warnings);
  }
}

// ---- 部分フィルタ ----

TEST_F(FilterObjectTest, ThePartialFilterInvertsInsideTheMask) {
  const Pixel in = inverted(kBackground);
  // A mask value of one half mixes both colours equally: (0.2, 0.4, 0.6) and about (0.8, 0.6, 0.4)
  // meet at a grey of about 0.5.
  const Pixel edge = {(in[0] + kBackground[0]) / 2, (in[1] + kBackground[1]) / 2, (in[2] + kBackground[2]) / 2, 1};
  enum Mask { Square, None };
  enum Expect { Inverted, Unchanged, Edge };
  struct Probe {
    int32_t dx, dy;
    Expect expect;
  };
  struct Case {
    const char* what;
    Mask mask;
    bool invert;
    // A positive aspect shortens the width by that percentage, a negative one the height: 20 at 50
    // gives 10 x 20. At 100 no width is left, and the frame stays as it is, just as with size 0.
    double size, aspect;
    std::vector<Probe> probes;
  };
  // The square of 20 covers -10 .. 9 around the centre, its outermost pixels half.
  const Case cases[] = {
      {"inside the square",
       Square,
       false,
       20,
       0,
       {{0, 0, Inverted},
        {8, -9, Inverted},
        {-10, 0, Edge},
        {9, 3, Edge},
        {0, -10, Edge},
        {11, 0, Unchanged},
        {0, 14, Unchanged},
        {-20, 0, Unchanged}}},
      {"outside the square, inverted",
       Square,
       true,
       20,
       0,
       {{0, 0, Unchanged}, {-10, 0, Edge}, {11, 0, Inverted}, {-20, 14, Inverted}}},
      {"no mask", None, false, 20, 0, {{0, 0, Inverted}, {-30, -17, Inverted}, {31, 17, Inverted}}},
      {"no mask, inverted", None, true, 20, 0, {{0, 0, Unchanged}, {-30, -17, Unchanged}}},
      {"size 0", Square, false, 0, 0, {{0, 0, Unchanged}, {20, 0, Unchanged}}},
      {"size 0, inverted", Square, true, 0, 0, {{0, 0, Inverted}, {20, 0, Inverted}}},
      {"aspect 50 halves the width", Square, false, 20, 50, {{0, 0, Inverted}, {0, 8, Inverted}, {8, 0, Unchanged}}},
      {"aspect -50 halves the height", Square, false, 20, -50, {{0, 0, Inverted}, {8, 0, Inverted}, {0, 8, Unchanged}}},
      {"aspect 100 leaves no mask", Square, false, 20, 100, {{0, 0, Unchanged}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    project.clear();
    Edit::Scene& scene = makeFrameScene(kBackground);
    auto part = std::make_shared<Effect::PartEffect>();
    part->createResource();
    part->invert.value = k.invert;
    part->size.setValue(k.size, 0);
    part->aspect.setValue(k.aspect, 0);
    // No mask means that figure, scene and path are all unset. The filter then covers the whole
    // frame or, inverted, none of it, which is the opposite of a mask of size 0.
    if (k.mask == None) {
      part->mask.figure = -1;
      part->mask.scene = -1;
      part->mask.path.clear();
    } else {
      part->mask.figure = 2;  // "四角形"
    }
    // The partial filter stands first; the inversion behind it is what gets confined to the mask.
    addFrameControl(scene, 0, {part, colourInversion()});
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 0);
    ASSERT_TRUE(r.completed);
    for (const Probe& p : k.probes) {
      const Pixel expected = p.expect == Inverted ? in : p.expect == Edge ? edge : kBackground;
      expectNear(around(r, p.dx, p.dy), expected, "at (" + std::to_string(p.dx) + ", " + std::to_string(p.dy) + ")");
    }
  }
  EXPECT_GT(masks.requests, 0) << "the mask is asked for ahead of the control";
}

// The partial filter's handles: the rectangle of the mask as drawn (its size after "縦横比", turned
// by "回転") at the current value and, on the focus object with moving coordinates, at each
// section point; none while no mask is chosen.
TEST_F(FilterObjectTest, ThePartialFiltersHandlesFrameTheMask) {
  // Renders one edit preview and returns its handles together with the picture. The callback
  // writes to locals captured by reference, so waitIdle() has to return before they are read or go
  // out of scope.
  const auto collect = [this](int32_t frame) {
    std::vector<Anchor::AnchorItem> items;
    RenderTest::FrameResult picture;
    worker->requestRenderingFrame(RenderTaskType::EditPreview, 0, frame,
                                  [&](int32_t, Media::RenderBuffer& target, Anchor::AnchorList& anchors) {
                                    std::lock_guard guard(resultMutex);
                                    items = anchors.items;
                                    picture.pixels = readPixels(target.texture.get());
                                    picture.width = target.width;
                                    picture.height = target.height;
                                  });
    waitIdle();
    std::lock_guard guard(resultMutex);
    return std::make_pair(items, picture);
  };
  // The pointers lead into the given list, so the caller has to keep that list alive while it uses
  // them.
  const auto rectangles = [](const std::vector<Anchor::AnchorItem>& items) {
    std::vector<const Anchor::AnchorItem*> out;
    for (const Anchor::AnchorItem& item : items) {
      if (item.kind == 9) out.push_back(&item);
    }
    return out;
  };
  // Frame pixels (y down, from the frame's centre) in the handles' clip coordinates.
  const auto clipX = [](double px) { return static_cast<float>(px / (kWidth / 2.0)); };
  // The sign turns because clip coordinates run upwards: -14, above the centre, becomes 14 / 18,
  // about 0.78.
  const auto clipY = [](double py) { return static_cast<float>(-py / (kHeight / 2.0)); };
  // Whether a frame point lies inside the handle's polygon (same side of every edge).
  const auto inside = [&](const Anchor::AnchorItem& item, double px, double py) {
    const float x = clipX(px), y = clipY(py);
    int sign = 0;
    for (size_t i = 0; i < item.points.size(); ++i) {
      const auto& a = item.points[i];
      const auto& b = item.points[(i + 1) % item.points.size()];
      // The sign tells on which side of the edge from a to b the point lies. Only agreement
      // counts, so the corners may run in either sense, but the polygon has to be convex. A point
      // exactly on an edge counts as -1.
      const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
      const int s = cross > 0 ? 1 : -1;
      if (sign != 0 && s != sign) return false;
      sign = s;
    }
    return true;
  };

  Edit::Scene& scene = makeFrameScene(kBackground);
  auto part = std::make_shared<Effect::PartEffect>();
  part->createResource();
  part->mask.figure = 2;
  part->x.setValue(8, 0);
  part->y.setValue(-4, 0);
  part->size.setValue(20, 0);
  part->aspect.setValue(50, 0);  // 10 x 20
  std::shared_ptr<Edit::Object> object = addFrameControl(scene, 0, {part, colourInversion()});

  struct Case {
    double rotation;
    float left, right, top, bottom;  // the rectangle's extent in frame pixels from the centre
  };
  // Around (8, -4), 10 x 20 spans 3 .. 13 by -14 .. 6. At 90 degrees the sides swap about the same
  // centre, giving -2 .. 18 by -9 .. 1.
  for (const Case& c : {Case{0, 3, 13, -14, 6}, Case{90, -2, 18, -9, 1}}) {
    SCOPED_TRACE(c.rotation);
    part->rotation.setValue(c.rotation, 0);
    const auto [items, picture] = collect(0);
    const std::vector<const Anchor::AnchorItem*> rects = rectangles(items);
    ASSERT_EQ(rects.size(), 1u);
    const Anchor::AnchorItem& rect = *rects[0];
    EXPECT_EQ(rect.id, Effect::AnchorId::kCurrentValue);
    // The builder's flag is masked out, so the check holds whether or not it is set.
    EXPECT_EQ(rect.flags & ~Anchor::kBuilderPlaced, Effect::AnchorFlag::kSelectedOnly | Effect::AnchorFlag::kObjectMove)
        << "not the focus object: shown, not edited";
    // The size before the rotation, so both cases expect the same 10 x 20.
    EXPECT_EQ(part->maskWidth, 10);
    EXPECT_EQ(part->maskHeight, 20);
    ASSERT_EQ(rect.points.size(), 4u);
    // The start values lie outside the clip range of -1 .. 1, so the first corner replaces all
    // four.
    float minX = 2, maxX = -2, minY = 2, maxY = -2;
    for (const auto& p : rect.points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, clipX(c.left), 1e-4);
    EXPECT_NEAR(maxX, clipX(c.right), 1e-4);
    // The frame's top is the largest clip y, hence maxY against top.
    EXPECT_NEAR(maxY, clipY(c.top), 1e-4);
    EXPECT_NEAR(minY, clipY(c.bottom), 1e-4);
    // Unlike the corners, the start position is in frame pixels.
    EXPECT_EQ(rect.startPosition.x, 8);
    EXPECT_EQ(rect.startPosition.y, -4);
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& i) { return i.kind == 2; }))
        << "the guide at the mask's centre";
  }

  // Turned by 30 degrees, the handle covers what the mask inverted: of two points mirrored about
  // the rectangle's long axis only one lies inside it, in the handle and in the picture alike.
  part->rotation.setValue(30, 0);
  {
    const auto [items, picture] = collect(0);
    const std::vector<const Anchor::AnchorItem*> rects = rectangles(items);
    ASSERT_EQ(rects.size(), 1u);
    const double a = 30 * 3.14159265358979 / 180;
    for (int side : {-1, 1}) {
      // 8 pixels from the centre at 30 degrees from the vertical, to either side; pixel centres.
      const double px = 8 + side * 8 * std::sin(a), py = -4 + 8 * std::cos(a);
      const auto fx = static_cast<uint32_t>(std::floor(kWidth / 2.0 + px));
      const auto fy = static_cast<uint32_t>(std::floor(kHeight / 2.0 + py));
      // Taken back from the pixel to its centre, so the handle is asked about the very point whose
      // colour is read.
      const double cx = fx + 0.5 - kWidth / 2.0, cy = fy + 0.5 - kHeight / 2.0;
      const bool inHandle = inside(*rects[0], cx, cy);
      const Pixel p = picture.at(fx, fy);
      // Red goes from 0.2 to about 0.8 under the inversion, so a difference of 0.1 tells the two
      // apart.
      const bool inverted = std::abs(p[0] - kBackground[0]) > 0.1f;
      EXPECT_EQ(inHandle, inverted) << "side " << side;
      // Agreement alone would also hold if handle and picture were both turned the wrong way, so
      // the side is fixed as well.
      EXPECT_EQ(inHandle, side < 0) << "side " << side;
    }
  }

  // The focus object with a moving X: the current value only shown, and one editable rectangle
  // per section point at its own X.
  part->rotation.setValue(0, 0);
  scene.setFocusObject(object);
  // One offset splits the object into two sections, which makes three section points and takes
  // three values for X below.
  object->setSectionOffsets({50});
  part->x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *object);
  part->x.values = {-10, 0, 10};
  {
    const auto [items, picture] = collect(0);
    const std::vector<const Anchor::AnchorItem*> rects = rectangles(items);
    // One rectangle for the current value, which comes first, then one per section point; the loop
    // relies on this order.
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0]->id, Effect::AnchorId::kCurrentValue);
    EXPECT_NE(rects[0]->flags & Effect::AnchorFlag::kSelectedOnly, 0u);
    for (uint32_t point = 0; point < 3; ++point) {
      const Anchor::AnchorItem& rect = *rects[point + 1];
      EXPECT_EQ(rect.id, point);
      EXPECT_EQ(rect.flags & ~Anchor::kBuilderPlaced,
                Effect::AnchorFlag::kSectionPoint | Effect::AnchorFlag::kObjectMove)
          << point;
      float cx = 0;
      // The mean of the four corners is the centre, expected at -10, 0 and 10 pixels for points 0,
      // 1 and 2.
      for (const auto& p : rect.points) cx += p.x / 4;
      EXPECT_NEAR(cx, clipX(-10.0 + 10.0 * point), 1e-4) << point;
    }
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& i) { return i.kind == 11; }))
        << "the movement path";
  }

  // No mask chosen: no handles at all.
  part->mask.figure = -1;
  part->mask.scene = -1;
  // The whole list has to be empty, so the guide and the movement path must vanish along with the
  // rectangles.
  EXPECT_TRUE(collect(0).first.empty());
}

TEST_F(FilterObjectTest, ACameraAboveThePartialFilterIsDrawnBeforeIt) {
  Edit::Scene& scene = makeFrameScene();
  auto camera = std::make_shared<Effect::CameraControl>();
  // The range takes in both squares, on layers 1 and 3, with the filter between them on layer 2.
  camera->layers.value = 4;
  addObject(scene, 0, {camera});
  addSquare(scene, 1, kRed, 6, -12);
  auto part = std::make_shared<Effect::PartEffect>();
  part->createResource();
  // Without a mask the inversion covers the whole frame, so a square's colour depends only on
  // whether it was drawn before or after the filter.
  part->mask.figure = -1;
  part->mask.scene = -1;
  addFrameControl(scene, 2, {part, colourInversion()});
  addSquare(scene, 3, kRed, 6, 12);  // after the filter, in the camera's range still
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 0);
  ASSERT_TRUE(r.completed);
  // Plain red here would mean that the camera held its objects back until the filter had run.
  expectNear(around(r, -12, 0), inverted(kRed), "the camera's object above the filter, inverted");
  // An inverted square here would mean that the camera drew its whole range ahead of the filter.
  expectNear(around(r, 12, 0), kRed, "the camera's object after the filter");
}

}  // namespace
