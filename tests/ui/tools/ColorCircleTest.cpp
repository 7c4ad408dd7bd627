// The colour ring and square of the colour window, drawn into their image without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "graphics/ImageBuffer.h"
#include "ui/tools/EffectColorCircleControl.h"

namespace {

using Circle = Component::EffectColorCircleControl;
using Geometry = Circle::Geometry;

std::array<int, 4> pixelAt(const Media::ImageBuffer& image, int32_t x, int32_t y) {
  const uint8_t* p = image.data() + static_cast<size_t>(y) * image.pitch + static_cast<size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void expectNear(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance) {
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_LE(std::abs(got[c] - want[c]), tolerance)
        << "channel " << c << ": (" << got[0] << "," << got[1] << "," << got[2] << "," << got[3] << ")";
  }
}

TEST(ColorCircleTest, GeometryOfTheRingAndTheSquare) {
  struct Case {
    int32_t width, height;
    Geometry expected;
  };
  const Case cases[] = {
      {200, 200, {198, 24, 102, 48, 1, 1}},
      {300, 200, {198, 24, 102, 48, 51, 1}},
      {13, 13, {11, 1, 2, 4, 1, 1}},
      // The square would be one pixel wide: nothing is drawn and nothing divides by its span.
      {12, 12, {0, 1, 0, 5, 6, 6}},
      {2, 2, {0, 0, 0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const Geometry g = Geometry::compute(c.width, c.height);
    EXPECT_EQ(g.diameter, c.expected.diameter);
    EXPECT_EQ(g.ring, c.expected.ring);
    EXPECT_EQ(g.side, c.expected.side);
    EXPECT_EQ(g.offset, c.expected.offset);
    EXPECT_EQ(g.left, c.expected.left);
    EXPECT_EQ(g.top, c.expected.top);
  }
}

TEST(ColorCircleTest, TheTopOfTheRingShowsTheBaseAngleAndHueGrowsClockwise) {
  const Geometry g = Geometry::compute(200, 200);
  struct Case {
    int32_t angle;
    std::array<int, 4> top, right, bottom;
  };
  const Case cases[] = {
      {60, {255, 255, 0, 255}, {0, 255, 127, 255}, {0, 0, 255, 255}},
      {0, {255, 0, 0, 255}, {128, 255, 0, 255}, {0, 255, 255, 255}},
      // Not a multiple of 60: the ring turns by a fraction of a sector, in step with the marker.
      {45, {255, 191, 0, 255}, {0, 255, 64, 255}, {0, 64, 255, 255}},
  };
  Media::ImageBuffer image;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Circle::drawImage(image, g, 0.0f, c.angle);
    ASSERT_EQ(image.width, 198u);
    ASSERT_EQ(image.height, 198);
    // One pixel inside the outer edge the ring is opaque.
    expectNear(pixelAt(image, 99, 1), c.top, 1);
    expectNear(pixelAt(image, 197, 99), c.right, 1);
    expectNear(pixelAt(image, 99, 197), c.bottom, 1);
  }
}

TEST(ColorCircleTest, TheSquareRunsFromWhiteToTheHueAndDownToBlackAndTheRestIsClear) {
  const Geometry g = Geometry::compute(200, 200);
  Media::ImageBuffer image;
  Circle::drawImage(image, g, 1.0f / 3, 60);  // green
  const int32_t o = g.offset, last = g.offset + g.side - 1;
  expectNear(pixelAt(image, o, o), {255, 255, 255, 255}, 0);
  expectNear(pixelAt(image, last, o), {0, 255, 0, 255}, 0);
  expectNear(pixelAt(image, o, last), {0, 0, 0, 255}, 0);
  expectNear(pixelAt(image, (o + last) / 2, o), {128, 255, 128, 255}, 1);
  // Between the square and the ring, at the centre of the box, and in the corners: transparent.
  expectNear(pixelAt(image, 99, 30), {0, 0, 0, 0}, 0);
  expectNear(pixelAt(image, 0, 0), {0, 0, 0, 0}, 0);
  // The ring's edges are smoothed: a partly covered pixel is premultiplied.
  int edges = 0;
  for (int32_t y = 0; y < g.diameter; ++y) {
    for (int32_t x = 0; x < g.diameter; ++x) {
      const std::array<int, 4> p = pixelAt(image, x, y);
      if (p[3] == 0 || p[3] == 255) continue;
      ++edges;
      EXPECT_LE(std::max({p[0], p[1], p[2]}), p[3]) << x << "," << y;
    }
  }
  EXPECT_GT(edges, 100);
}

TEST(ColorCircleTest, PressesFindTheNearerOfRingAndSquare) {
  const Geometry g = Geometry::compute(200, 200);
  struct Case {
    int32_t x, y;
    Circle::Mode mode;
  };
  const Case cases[] = {
      {100, 100, Circle::ModeSquare},                            // the centre
      {100, 12, Circle::ModeRing},                               // inside the ring at the top
      {100, 3, Circle::ModeRing},     {0, 0, Circle::ModeNone},  // the corner, far from both
      {150, 150, Circle::ModeSquare},                            // in the square's lower-right corner
  };
  for (const Case& c : cases) EXPECT_EQ(Circle::hitMode(g, c.x, c.y), c.mode) << c.x << "," << c.y;
  EXPECT_EQ(Circle::hitMode(Geometry::compute(12, 12), 6, 6), Circle::ModeNone) << "too small to react";
}

}  // namespace
