#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/objects/BasicOutput.h"
#include "graphics/VertexList.h"
#include "tests/effects/gpu/ObjectDrawSupport.h"

namespace {

using ObjectDraw::Pixel;

class ObjectPlacementTest : public ObjectDraw::ObjectDrawFixture {
 protected:
  std::shared_ptr<Effect::VideoOutput> standard() {
    auto output = std::make_shared<Effect::VideoOutput>();
    makeObject(output);
    return output;
  }
  static std::shared_ptr<Media::ResourceBuffer> solid(uint32_t w, uint32_t h, const Pixel& color) {
    return GpuTest::makeSolidImage(w, h, color);
  }
};

TEST_F(ObjectPlacementTest, DefaultViewCoversTheCentredPixelsExactly) {
  standard();
  Render::RenderObject c = contextAt(0);
  const Pixel color{0.25f, 0.5f, 0.75f, 1};
  output(c, solid(100, 50, color));
  const std::vector<Pixel> p = pixels();
  const auto box = coverage(p);
  EXPECT_EQ(box.left, 910);
  EXPECT_EQ(box.right, 1009);
  EXPECT_EQ(box.top, 515);
  EXPECT_EQ(box.bottom, 564);
  for (const auto& [x, y] : {std::pair{910u, 515u}, {1009u, 564u}, {960u, 540u}, {1009u, 515u}}) {
    expectExact(at(p, x, y), color, "inside at " + std::to_string(x) + "," + std::to_string(y));
  }
}

TEST_F(ObjectPlacementTest, EdgeOnPictureDrawsNothing) {
  auto out = standard();
  out->rotationY.setValue(90, 0);
  Render::RenderObject c = contextAt(0);
  output(c, solid(100, 50, {1, 1, 1, 1}));
  EXPECT_LT(coverage(pixels()).right, 0);
}

// A picture turned 60 degrees about Y: its corners projected on the CPU with the 2-D perspective
// (focal length 1024, converging on the object's own position) bound what is drawn.
TEST_F(ObjectPlacementTest, TurnedPictureMatchesTheProjectedCorners) {
  auto out = standard();
  out->rotationY.setValue(60, 0);
  out->x.setValue(-200, 0);
  out->y.setValue(100, 0);
  Render::RenderObject c = contextAt(0);
  output(c, solid(100, 50, {1, 1, 1, 1}));
  const std::vector<Pixel> p = pixels();

  const double a = 60 * 3.14159265358979 / 180;
  // Local x turns into (x cos a, z = -x sin a); a point at depth z shrinks by 1024 / (z + 1024)
  // around the object's position (-200, 100), which lies at the frame pixel (760, 640).
  auto project = [&](double lx, double ly) {
    const double depth = -lx * std::sin(a) + 1024;
    return std::pair{760 + lx * std::cos(a) * 1024 / depth, 640 + ly * 1024 / depth};
  };
  // The edge at local x = -50 turns away (drawn smaller), the one at +50 towards the viewer.
  const auto [leftX, leftHalf] = project(-50, 25);
  const auto [rightX, rightHalf] = project(50, 25);
  ASSERT_LT(leftHalf - 640, rightHalf - 640);
  int checked = 0;
  for (int py = 600; py < 680; ++py) {
    for (int px = 720; px < 800; ++px) {
      const double cx = px + 0.5, cy = py + 0.5;
      // The projected top and bottom edges stay straight: the half height runs linearly between
      // the two projected vertical edges.
      const double t = (cx - leftX) / (rightX - leftX);
      const double half = (leftHalf - 640) + t * ((rightHalf - 640) - (leftHalf - 640));
      const double margin = 1.0;
      const bool inside =
          t > 0 && t < 1 && cx > leftX + margin && cx < rightX - margin && std::abs(cy - 640) < half - margin;
      const bool outside = cx < leftX - margin || cx > rightX + margin || std::abs(cy - 640) > half + margin;
      const float alpha = at(p, px, py)[3];
      if (inside) {
        EXPECT_NEAR(alpha, 1, kTolerance) << px << "," << py;
        ++checked;
      } else if (outside) {
        EXPECT_EQ(alpha, 0) << px << "," << py;
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST_F(ObjectPlacementTest, QuarterScaleAveragesTheCheckerboard) {
  auto out = standard();
  out->zoom.setValue(25, 0);
  std::vector<Pixel> checker(64 * 64);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) checker[y * 64 + x] = (x + y) % 2 ? Pixel{1, 1, 1, 1} : Pixel{0, 0, 0, 1};
  }
  Render::RenderObject c = contextAt(0);
  output(c, GpuTest::makeImage(64, 64, checker));
  const std::vector<Pixel> p = pixels();
  const auto box = coverage(p);
  EXPECT_EQ(box.left, 952);
  EXPECT_EQ(box.right, 967);
  EXPECT_EQ(box.top, 532);
  EXPECT_EQ(box.bottom, 547);
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      expectPixel(at(p, x, y), {0.5f, 0.5f, 0.5f, 1}, std::to_string(x) + "," + std::to_string(y));
    }
  }
}

// An opaque picture squeezed on one axis by "縦横比" is supersampled on both, so the axis left at
// 1:1 takes trunc(1 × 0.5 + 1.5) = 2 sub-samples per pixel as well: both of its edge lines are
// softened alike, whatever the position. Each axis is worked out here on its own (the bilinear
// reads and the mean over the grid are separable): per pixel, the sub-samples of its footprint
// read the alpha of the nearest two texels with the transparent border around the picture.
TEST_F(ObjectPlacementTest, TheSupersampleCountOnAnAxisAtOneToOneIsTheSameAtBothEdges) {
  constexpr int kSide = 100;
  // The mean bilinear alpha over a pixel's sub-samples on one axis: pixel p (from the picture's
  // first pixel) covers texels p × r .. (p + 1) × r.
  auto axisAlpha = [](int p, double r) {
    const int n = std::min(static_cast<int>(r * 0.5 + 1.5), 16);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      const double s = p * r + (i + 0.5) * r / n;
      sum += std::clamp(std::min(s + 0.5, kSide + 0.5 - s), 0.0, 1.0);
    }
    return sum / n;
  };
  struct Case {
    double aspect;
    int offsetX, offsetY;
  };
  for (const Case& k : {Case{50, 0, 0}, Case{50, 37, -211}, Case{50, -401, 333}, Case{-50, 0, 0}, Case{-50, 123, 77}}) {
    const std::string what =
        "aspect " + std::to_string(k.aspect) + " at " + std::to_string(k.offsetX) + "," + std::to_string(k.offsetY);
    SCOPED_TRACE(what);
    auto out = standard();
    out->aspect.setValue(k.aspect, 0);
    out->x.setValue(k.offsetX, 0);
    out->y.setValue(k.offsetY, 0);
    Render::RenderObject c = contextAt(0);
    output(c, solid(kSide, kSide, {1, 1, 1, 1}));
    const std::vector<Pixel> p = pixels();
    const double rx = k.aspect > 0 ? 2 : 1, ry = k.aspect > 0 ? 1 : 2;
    const int w = static_cast<int>(kSide / rx), h = static_cast<int>(kSide / ry);
    const int left = 960 + k.offsetX - w / 2, top = 540 + k.offsetY - h / 2;
    for (int y = top - 2; y < top + h + 2; ++y) {
      for (int x = left - 2; x < left + w + 2; ++x) {
        const bool inside = x >= left && x < left + w && y >= top && y < top + h;
        const float alpha = inside ? static_cast<float>(axisAlpha(x - left, rx) * axisAlpha(y - top, ry)) : 0.0f;
        ASSERT_NEAR(at(p, static_cast<uint32_t>(x), static_cast<uint32_t>(y))[3], alpha, kTolerance) << x << "," << y;
      }
    }
  }
}

// The picture is scaled on its own axes before it turns: 100 x 100 at "縦横比" 50 is 50 x 100, and
// turned by a about Z its bounds are 50 |cos a| + 100 |sin a| across and 50 |sin a| + 100 |cos a|
// down (turned first and then squeezed, it would be half as wide as it is high).
TEST_F(ObjectPlacementTest, UnevenScalingAppliesBeforeTheRotation) {
  for (const double degrees : {90.0, 30.0, -60.0}) {
    SCOPED_TRACE(degrees);
    auto out = standard();
    out->aspect.setValue(50, 0);
    out->rotationZ.setValue(degrees, 0);
    Render::RenderObject c = contextAt(0);
    output(c, solid(100, 100, {1, 1, 1, 1}));
    const auto box = coverage(pixels());
    const double a = degrees * 3.14159265358979 / 180;
    const double across = 50 * std::abs(std::cos(a)) + 100 * std::abs(std::sin(a));
    const double down = 50 * std::abs(std::sin(a)) + 100 * std::abs(std::cos(a));
    // Edge pixels that the turned outline only grazes may or may not be covered.
    EXPECT_NEAR(box.right - box.left + 1, across, 2);
    EXPECT_NEAR(box.bottom - box.top + 1, down, 2);
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, 960, 1);
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, 540, 1);
  }
}

TEST_F(ObjectPlacementTest, NaturalSizeCopiesTexelsExactly) {
  auto out = standard();
  out->x.setValue(3, 0);
  out->y.setValue(-2, 0);
  std::vector<Pixel> texels(8 * 6);
  for (uint32_t i = 0; i < texels.size(); ++i) {
    const float v = static_cast<float>(i % 16) / 16;
    texels[i] = {v, 1 - v, static_cast<float>(i % 3) / 4, 1};
  }
  Render::RenderObject c = contextAt(0);
  output(c, GpuTest::makeImage(8, 6, texels));
  const std::vector<Pixel> p = pixels();
  for (uint32_t y = 0; y < 6; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      expectExact(at(p, 956 + 3 + x, 537 - 2 + y), texels[y * 8 + x], std::to_string(x) + "," + std::to_string(y));
    }
  }
  const auto box = coverage(p);
  EXPECT_EQ(box.left, 959);
  EXPECT_EQ(box.top, 535);
  EXPECT_EQ(box.right, 966);
  EXPECT_EQ(box.bottom, 540);
}

}  // namespace

namespace {

// An object whose geometry is an empty list (a particle stream with nothing alive) draws nothing
// and asks the device for no buffer: the validation layer would report a zero-size one.
TEST_F(ObjectPlacementTest, AnEmptyVertexListDrawsNothing) {
  standard();
  Render::RenderObject c = contextAt(0);
  c.vertexList = std::make_shared<Media::VertexListQuadPosUv>();
  c.view.blendMode = 3;  // with a frame copy bound too
  output(c, solid(100, 50, {1, 1, 1, 1}));
  EXPECT_LT(coverage(pixels()).right, 0);
}

}  // namespace
