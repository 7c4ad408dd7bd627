/*
 * Compares the border blur filter's two modes with reference images computed pixel by pixel on the
 * CPU. One reference fades by distance to the image's edges, the other by a box blur of the alpha.
 * Both scale all four channels of a pixel by one factor and take separate horizontal and vertical
 * radii, which the tests state next to the size and aspect set on the filter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/filters/BokashiFilter.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

float ramp(float t) { return t * t * (3 - 2 * t); }

Image edgeFadeReference(const Image& picture, int32_t h, int32_t v) {
  Image out = picture;
  const float w = static_cast<float>(picture.width);
  const float hh = static_cast<float>(picture.height);
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // Distances run from pixel centres: with h 5, column 0 gives 0.5 / 5 = 0.1. A zero radius
      // skips the division and leaves that axis unfaded.
      const float tx = h > 0 ? std::clamp(std::min(px, w - px) / h, 0.0f, 1.0f) : 1.0f;
      const float ty = v > 0 ? std::clamp(std::min(py, hh - py) / v, 0.0f, 1.0f) : 1.0f;
      const float ux = 1 - ramp(tx), uy = 1 - ramp(ty);
      // The two axes combine as a vector length, so corners fade sooner than a product of both
      // ramps would make them.
      const float k = std::max(1 - std::sqrt(ux * ux + uy * uy), 0.0f);
      for (float& c : out(x, y)) c *= k;
    }
  }
  return out;
}

Image alphaEdgeReference(const Image& picture, int32_t h, int32_t v) {
  Image down(picture.width, picture.height);
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      float sum = 0;
      for (int32_t k = -v; k <= v; ++k) sum += picture.at(x, y + k)[3];
      // The divisor stays the full window even where it overhangs the image. Only alpha is stored,
      // as the second pass reads nothing else.
      down(x, y)[3] = sum / (2 * v + 1);
    }
  }
  Image out = picture;
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      float sum = 0;
      for (int32_t k = -h; k <= h; ++k) sum += down.at(x + k, y)[3];
      const float m = sum / (2 * h + 1);
      // An opaque pixel with mean 0.75 keeps half, and at mean 0.5 or less it vanishes.
      const float factor = std::clamp(2 * m * picture(x, y)[3] - 1, 0.0f, 1.0f);
      for (float& c : out(x, y)) c *= factor;
    }
  }
  return out;
}

class BorderBlurFilterTest : public FilterTest::FilterFixture {};

TEST_F(BorderBlurFilterTest, BothModesMatchTheReference) {
  auto filter = makeFilter<Effect::BorderBlurFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    double size, aspect;
    int32_t h, v;
  };
  // A positive aspect shrinks the vertical radius (20 at 50 gives 10), a negative one the
  // horizontal (12 at -100 gives 0).
  for (const Case& k : {Case{5, 0, 5, 5}, Case{20, 50, 20, 10}, Case{12, -100, 0, 12}}) {
    filter->range.setValue(k.size, 0);
    filter->aspect.setValue(k.aspect, 0);
    const std::string what = "size " + std::to_string(k.size) + " aspect " + std::to_string(k.aspect);
    filter->alphaBorder.value = false;
    FilterTest::expectImage(run(*filter, picture), edgeFadeReference(picture, k.h, k.v), {1}, "fade " + what);
    filter->alphaBorder.value = true;
    // Three passes stored, the last one scaling by a factor that doubles the alpha's error.
    FilterTest::expectImage(run(*filter, picture), alphaEdgeReference(picture, k.h, k.v), {4}, "alpha " + what);
  }
}

TEST_F(BorderBlurFilterTest, ZeroSizeFadesNothing) {
  auto filter = makeFilter<Effect::BorderBlurFilter>();
  filter->range.setValue(0, 0);
  const std::shared_ptr<Media::ResourceBuffer> picture = upload(FilterTest::distinctImage());
  // Compares pointers: the input buffer itself must come back, not an equal copy.
  EXPECT_EQ(run(*filter, picture).get(), picture.get());
  // Without a range the alpha edge still compares each alpha with itself.
  filter->alphaBorder.value = true;
  // With radii 0 the factor is 2a² - 1, so alpha 0.8 gives 0.28.
  FilterTest::expectImage(download(*run(*filter, picture)), alphaEdgeReference(FilterTest::distinctImage(), 0, 0), {2},
                          "alpha, size 0");
}

}  // namespace
