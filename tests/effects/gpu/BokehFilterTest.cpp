/*
 * Compares the GPU shape blur and its light passes with convolutions worked out on the CPU. A test
 * uploads a picture, runs the filter or one of its steps, downloads the result and checks it pixel
 * by pixel. Up to range 39 the expected image comes from a direct convolution; at range 40 the
 * picture is first averaged down and then sampled linearly, so those two references are chained.
 * The weights are read back from the same figure list that the fixture installs in the filter, so
 * the tests judge the convolution and not how a figure is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/filters/BlurFilter.h"
#include "foundation/Singleton.h"
#include "graphics/Direct2DService.h"
#include "graphics/FigureList.h"
#include "graphics/ResourcePath.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

// Index of the circle in the figure list. The mask read back for the reference and the figure
// passed to the filter must use the same index.
constexpr int32_t kCircle = 1;

// The direct convolution: mask row j weights the picture row y - j below the window's top.
Image directReference(const Image& source, const std::vector<float>& mask, int32_t size, bool fixed) {
  // The kernel is odd so that it has a centre texel: range 3 gives 7 texels, range 39 gives 79.
  const int32_t e = 2 * size + 1;
  const uint32_t grow = fixed ? 0 : 2 * static_cast<uint32_t>(size);
  Image out(source.width + grow, source.height + grow);
  // These offsets put the first sample at one end of the window. Grown by size 3, e is 7 and ox is
  // -6.5, so output column x reads source columns x - 6 to x, centred on x - 3, which is that
  // column before the growth. Vertically oy is 0.5 and the rows run from y up to y - 6, so mask
  // row 0 meets the lowest row.
  const float ox = (static_cast<float>(source.width) - e - out.width) * 0.5f;
  const float oy = (static_cast<float>(source.height) + e - out.height) * 0.5f;
  for (int32_t y = 0; y < static_cast<int32_t>(out.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(out.width); ++x) {
      const float qx = x + 0.5f + ox, qy = y + 0.5f + oy;
      Pixel sum{0, 0, 0, 0};
      float weights = 0;
      for (int32_t j = 0; j < e; ++j) {
        for (int32_t i = 0; i < e; ++i) {
          const float m = mask[static_cast<size_t>(j) * e + i];
          // The halves cancel when the picture grows by the full amount or not at all, so qx and
          // qy are whole numbers and the cast drops no fraction, even left of or above the
          // picture.
          const int32_t sx = static_cast<int32_t>(qx + i), sy = static_cast<int32_t>(qy - 1 - j);
          const Pixel p = fixed ? source.clamped(sx, sy) : source.at(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += m * p[c];
          // Samples outside the picture count towards the weight too. In a grown image the
          // transparent outside therefore fades the edges, while a fixed one repeats its edge
          // texels.
          weights += m;
        }
      }
      for (int c = 0; c < 4; ++c) out(x, y)[c] = sum[c] / weights;
    }
  }
  return out;
}

Image reduceReference(const Image& source, int32_t t) {
  // Rounds up, so a side that t does not divide keeps a last, partial block. Five columns reduced
  // by 2 give three, and the third averages column 4 with its own clamped copy.
  Image out((source.width + t - 1) / t, (source.height + t - 1) / t);
  for (int32_t y = 0; y < static_cast<int32_t>(out.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(out.width); ++x) {
      Pixel sum{0, 0, 0, 0};
      for (int32_t j = 0; j < t; ++j) {
        for (int32_t i = 0; i < t; ++i) {
          const Pixel p = source.clamped(x * t + i, y * t + j);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      for (int c = 0; c < 4; ++c) out(x, y)[c] = sum[c] / float(t * t);
    }
  }
  return out;
}

// Linear filtering at normalised coordinates, transparent border or clamped.
Pixel bilinear(const Image& image, float u, float v, bool clamp) {
  // Texel centres lie at half positions, so half a texel is taken off to make whole numbers fall
  // on centres.
  const float x = u * image.width - 0.5f, y = v * image.height - 0.5f;
  // Floor and not a plain cast: at x = -0.25 the left texel must be -1 with fx 0.75, where a cast
  // would give 0 and a negative fraction.
  const int32_t x0 = static_cast<int32_t>(std::floor(x)), y0 = static_cast<int32_t>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto texel = [&](int32_t px, int32_t py) { return clamp ? image.clamped(px, py) : image.at(px, py); };
  Pixel out{};
  for (int c = 0; c < 4; ++c) {
    const float top = texel(x0, y0)[c] * (1 - fx) + texel(x0 + 1, y0)[c] * fx;
    const float bottom = texel(x0, y0 + 1)[c] * (1 - fx) + texel(x0 + 1, y0 + 1)[c] * fx;
    out[c] = top * (1 - fy) + bottom * fy;
  }
  return out;
}

// The reduced path: w x w mask samples, each t source pixels apart, taken from the small picture.
// Coordinates are normalised by the source size, so one step is t / W.
Image reducedReference(const Image& source, const Image& small, const std::vector<float>& mask, int32_t t, int32_t w,
                       int32_t size, bool fixed) {
  const uint32_t grow = fixed ? 0 : 2 * static_cast<uint32_t>(size);
  Image out(source.width + grow, source.height + grow);
  const float W = static_cast<float>(source.width), H = static_cast<float>(source.height);
  const float u = (W - out.width) * 0.5f, v = (H - out.height) * 0.5f;
  // Centres the window on the output pixel. With t 2 and w 41 the samples start 40 source pixels
  // to the left, and i = 20 falls on the centre. Vertically the offset is 42 pixels and row j
  // takes off 2 (j + 1), so j = 20 is the centre and row 0 lies 40 pixels below it.
  const float offX = u / W - (t / W) * (w - 1) / 2, offY = (t / H) * (w + 1) / 2 + v / H;
  for (int32_t y = 0; y < static_cast<int32_t>(out.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(out.width); ++x) {
      const float qx = (x + 0.5f) / W + offX, qy = (y + 0.5f) / H + offY;
      Pixel sum{0, 0, 0, 0};
      float weights = 0;
      for (int32_t j = 0; j < w; ++j) {
        for (int32_t i = 0; i < w; ++i) {
          const float m = mask[static_cast<size_t>(j) * w + i];
          const Pixel p = bilinear(small, qx + (t / W) * i, qy - (t / H) * (j + 1), fixed);
          for (int c = 0; c < 4; ++c) sum[c] += m * p[c];
          weights += m;
        }
      }
      for (int c = 0; c < 4; ++c) out(x, y)[c] = sum[c] / weights;
    }
  }
  return out;
}

// Gives the scale for the tolerance of the reduced path. A sampler blends neighbours with
// fractions of limited precision, and the error this causes grows with the difference between
// them.
float largestNeighbourDifference(const Image& image) {
  float most = 0;
  for (int32_t y = 0; y < static_cast<int32_t>(image.height); ++y) {
    for (int32_t x = 0; x + 1 < static_cast<int32_t>(image.width); ++x) {
      for (int c = 0; c < 4; ++c) {
        most = std::max(most, std::abs(image(x + 1, y)[c] - image(x, y)[c]));
        if (y + 1 < static_cast<int32_t>(image.height))
          most = std::max(most, std::abs(image(x, y + 1)[c] - image(x, y)[c]));
      }
    }
  }
  return most;
}

// Owns the figure list that the filter draws its masks from, and reads the same masks back as
// weights for the references.
class BokehFilterTest : public FilterTest::FilterFixture {
 protected:
  void SetUp() override {
    // The Direct2D service comes up before the base fixture and the list, and goes down last. The
    // list is installed before the filter is made.
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    FilterFixture::SetUp();
    list = std::make_unique<Resource::FigureList>(shapes, nullptr);
    Effect::BokehFilter::installFigureList(list.get());
    filter = makeFilter<Effect::BokehFilter>();
  }
  void TearDown() override {
    filter.reset();
    // Uninstalls the list before it is destroyed, so that the filter class is not left with a
    // pointer to a dead list.
    Effect::BokehFilter::installFigureList(nullptr);
    list.reset();
    FilterFixture::TearDown();
    direct2D.reset();
  }
  // The figure list's circle as the lens blur gets it, as alpha weights.
  std::vector<float> circle(int32_t diameter) {
    auto mask = list->createFigureMask(kCircle, {1920, 1080}, diameter, diameter);
    auto* image = dynamic_cast<Media::ResourceBuffer*>(mask.get());
    EXPECT_NE(image, nullptr);
    if (!image) return {};
    const std::vector<uint8_t> bytes = readTexture(image->texture.get());
    std::vector<float> weights(static_cast<size_t>(diameter) * diameter);
    // A single-channel alpha mask or four channels with alpha last.
    const size_t channels = bytes.size() / weights.size();
    // Takes the last byte of each texel: byte i with one channel, byte 4 i + 3 with four.
    for (size_t i = 0; i < weights.size(); ++i) weights[i] = bytes[i * channels + channels - 1] / 255.0f;
    return weights;
  }

  // The top left diameter x diameter texels of a figure's mask as the lens blur gets it (the
  // background's is of the scene's size), as alpha weights; 0 beyond the mask.
  std::vector<float> weightsOf(int32_t figure, int32_t diameter) {
    auto mask = list->createFigureMask(
        figure, {static_cast<uint32_t>(scene->width), static_cast<uint32_t>(scene->height)}, diameter, diameter);
    auto* image = dynamic_cast<Media::ResourceBuffer*>(mask.get());
    EXPECT_NE(image, nullptr);
    if (!image) return {};
    const std::vector<uint8_t> bytes = readTexture(image->texture.get());
    // Counted from the mask's own size, because the background's mask does not follow the
    // requested diameter. For the same reason the copy below steps by the mask's width on one side
    // and by the diameter on the other.
    const size_t channels = bytes.size() / (size_t{image->width} * image->height);
    std::vector<float> weights(static_cast<size_t>(diameter) * diameter, 0.0f);
    for (uint32_t y = 0; y < std::min<uint32_t>(image->height, diameter); ++y) {
      for (uint32_t x = 0; x < std::min<uint32_t>(image->width, diameter); ++x) {
        weights[size_t{y} * diameter + x] = bytes[(size_t{y} * image->width + x) * channels + channels - 1] / 255.0f;
      }
    }
    return weights;
  }

  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  Resource::BuiltinShapes shapes;
  std::unique_ptr<Resource::FigureList> list;
  std::shared_ptr<Effect::BokehFilter> filter;
};

// Range 39 is the last one convolved at full resolution, with a kernel of 79; range 3 covers a
// small kernel.
TEST_F(BokehFilterTest, DirectConvolutionUpToRange39) {
  const Image picture = FilterTest::distinctImage();
  for (const int32_t size : {3, 39}) {
    for (const bool fixed : {false, true}) {
      const Image result = download(*filter->shapeBlur(upload(picture), scene.get(), kCircle, size, fixed));
      FilterTest::expectImage(result, directReference(picture, circle(2 * size + 1), size, fixed), {2},
                              "range " + std::to_string(size) + (fixed ? " fixed" : ""));
    }
  }
}

// Each figure weights the window with its own mask: the background (a mask of the scene's size
// whose corner is whole), the square, and shapes whose rows have gaps (the star's points, the
// heart's lobes), directly and over the reduced picture.
TEST_F(BokehFilterTest, EveryFigureWeightsTheWindowWithItsMask) {
  const Image picture = FilterTest::distinctImage();
  const Image small = reduceReference(picture, 2);
  const float difference = largestNeighbourDifference(small);
  struct Case {
    int32_t figure;
    const char* name;
  };
  for (const Case& c :
       {Case{0, "background"}, Case{2, "square"}, Case{3, "triangle"}, Case{6, "star"}, Case{7, "heart"}}) {
    for (const bool fixed : {false, true}) {
      const std::string what = std::string(c.name) + (fixed ? " fixed" : "");
      const Image direct = download(*filter->shapeBlur(upload(picture), scene.get(), c.figure, 6, fixed));
      FilterTest::expectImage(direct, directReference(picture, weightsOf(c.figure, 13), 6, fixed), {2},
                              what + " range 6");
      // Range 40 has a kernel of 81, which halves, rounded up, to the 41 x 41 mask used with the
      // picture reduced by 2.
      const Image reduced = download(*filter->shapeBlur(upload(picture), scene.get(), c.figure, 40, fixed));
      FilterTest::expectImage(reduced, reducedReference(picture, small, weightsOf(c.figure, 41), 2, 41, 40, fixed),
                              {3, true, difference}, what + " range 40");
    }
  }
}

// From range 40 (a kernel of 81) the picture is reduced by 2 and convolved with a 41 x 41 mask
// through the linear sampler.
TEST_F(BokehFilterTest, ReducedConvolutionFromRange40) {
  const Image picture = FilterTest::distinctImage();
  const Image small = reduceReference(picture, 2);
  // Checks the reduction alone first, so a failure there can be told from one in the convolution
  // that follows.
  FilterTest::expectImage(download(*filter->reduce(*upload(picture), 2)), small, {2}, "reduced by 2");
  const float difference = largestNeighbourDifference(small);
  for (const bool fixed : {false, true}) {
    const Image result = download(*filter->shapeBlur(upload(picture), scene.get(), kCircle, 40, fixed));
    // Unfixed, the width grows by the range on both sides: 64 + 2 * 40 = 144.
    EXPECT_EQ(result.width, fixed ? 64u : 144u);
    FilterTest::expectImage(result, reducedReference(picture, small, circle(41), 2, 41, 40, fixed),
                            {3, true, difference}, fixed ? "range 40 fixed" : "range 40");
  }
}

// The filter wraps the shape blur in the exponential colours; with no light (base 1) it clamps
// colours to 0..1 even without a range.
TEST_F(BokehFilterTest, LightAroundTheShapeBlur) {
  Image picture = FilterTest::distinctImage(16, 12);
  filter->light.setValue(20, 0);
  filter->range.setValue(2, 0);
  // Light 20 gives base 4. A colour of 0.5 becomes exp(3), about 20.1, and comes back as (3 - 1) /
  // 4 = 0.5. Alpha stays linear.
  const float base = 20 * 0.15f + 1;
  Image expanded = picture;
  for (Pixel& p : expanded.pixels) {
    for (int c = 0; c < 3; ++c) p[c] = std::exp(1 + base * std::clamp(p[c], 0.0f, 1.0f));
  }
  Image reference = directReference(expanded, circle(5), 2, false);
  for (Pixel& p : reference.pixels) {
    // Zero is caught before the logarithm. Black is stored as e, so only a window that saw nothing
    // but the outside sums to 0. A black pixel with half its weight outside gives (ln(e / 2) - 1)
    // / 4, about -0.17, and the reference keeps that negative value.
    for (int c = 0; c < 3; ++c) p[c] = p[c] > 0 ? (std::log(p[c]) - 1) / base : 0;
  }
  const Image result = run(*filter, picture);
  FilterTest::expectImage(result, reference, {4}, "light 20, range 2");
  // The corners of the grown image saw only the transparent outside: nothing, not -inf.
  EXPECT_EQ(result(0, 0), (Pixel{0, 0, 0, 0}));

  filter->light.setValue(0, 0);
  filter->range.setValue(0, 0);
  const Image clamped = run(*filter, Image(4, 4, {3.0f, 0.5f, -2.0f, 1}));
  for (const Pixel& p : clamped.pixels) {
    EXPECT_NEAR(p[0], 1.0f, 2.0f / 1024);
    EXPECT_NEAR(p[1], 0.5f, 2.0f / 1024);
    EXPECT_NEAR(p[2], 0.0f, 2.0f / 1024);
  }
}

}  // namespace

namespace {

// Unfixed at the size limit the image cannot grow: the window stays centred on each texel.
TEST_F(BokehFilterTest, APictureAtTheSizeLimitStaysCentred) {
  // 16384 is the largest texture side in Direct3D 11, so only the height can grow, from 2 to 6.
  // The marks are 700 columns apart, far more than the window of 5, so their spreads do not
  // overlap.
  Image picture(16384, 2);
  for (int32_t x = 0; x < 16384; x += 700) picture(x, 0) = {1, 1, 1, 1};
  const Image result = download(*filter->shapeBlur(upload(picture), scene.get(), kCircle, 2, false));
  ASSERT_EQ(result.width, 16384u);
  ASSERT_EQ(result.height, 6u);
  for (int32_t x = 700; x < 16384 - 700; x += 700) {
    EXPECT_GT(result(x, 2)[3], 0.0f) << x;
    // Row 2 is the marks' row 0 after growing by 2. A window off centre would make the two sides
    // differ; at d = 3, beyond the radius, both should be empty.
    for (int32_t d = 1; d <= 3; ++d)
      EXPECT_NEAR(result(x - d, 2)[3], result(x + d, 2)[3], 1.0f / 1024) << x << " " << d;
  }
}

}  // namespace
