// The raster against its formula on the CPU (the random form against the noise table read back
// from the device) and the shake's offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/RasterFilter.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

class RasterFilterTest : public FilterTest::FilterFixture {
 protected:
  // The Direct2D service exists before the base fixture sets up and the registry only after it;
  // TearDown undoes the three in reverse order.
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    FilterFixture::SetUp();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
  }
  void TearDown() override {
    registry.reset();
    FilterFixture::TearDown();
    direct2D.reset();
  }
  void atFrame(double time) {
    // The frame is the time cut to a whole number while the time keeps its fraction: 13.5 gives
    // frame 13 and time 13.5.
    context.frame = static_cast<int32_t>(time);
    context.time = time;
  }
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
};

struct RasterCase {
  const char* what;
  // Both in pixels: the largest shift, and the number of lines after which the wave repeats.
  int32_t amplitude, wavelength;
  // Wavelengths travelled per second; a negative value runs the wave backwards.
  double cycle;
  bool vertical, random, single;
  // In frames, at 30 a second.
  double time;
};

// The raster's formula. Where a shift lands within 1/1000 of a rounding edge (the tap range or
// the noise row) the GPU's float rounding may take either side: such pixels are left out (bounds
// wide open) and counted.
FilterTest::ImageBounds rasterReference(const Image& in, const RasterCase& c, const std::vector<float>& noise,
                                        int& uncertain) {
  const int32_t a = c.amplitude, l = c.wavelength;
  const uint32_t w = in.width, h = in.height;
  // Past the 16384 limit the output keeps the middle of the grown picture.
  const uint32_t outW = c.single || c.vertical ? w : std::min<uint32_t>(w + 2 * a, 16384);
  const uint32_t outH = c.single || !c.vertical ? h : std::min<uint32_t>(h + 2 * a, 16384);
  // Half of the growth that is left after the limit, rounded down. From 16377 to 16384 the 7 extra
  // pixels split into 3 before the picture and 4 after it.
  const int32_t grown = static_cast<int32_t>(c.vertical ? outH - h : outW - w) / 2;
  const double seconds = c.time / 30.0;
  // The number of lines that are shifted, counted at right angles to the shift.
  const uint32_t across = c.vertical ? w : h;
  // The wave's phase in pixels. With 2 columns, wavelength 9, cycle -2 and frame 4 it is 9 x 1 - 1
  // - 2.4 = 5.6. The added whole wavelengths don't alter a plain sine, but they do choose the
  // cells read from the noise table.
  const float cycle = static_cast<float>(l * (across / l + 1) - across * 0.5 + seconds * c.cycle * l);
  const float pi2 = 6.2831855f / static_cast<float>(l), divide = 1.0f / static_cast<float>(l);
  // The values tested here are cut to integers afterwards, so the result jumps where they cross a
  // whole number.
  const auto nearEdge = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
  FilterTest::ImageBounds bounds(outW, outH);
  uncertain = 0;
  for (int32_t oy = 0; oy < static_cast<int32_t>(outH); ++oy) {
    for (int32_t ox = 0; ox < static_cast<int32_t>(outW); ++ox) {
      // The shift runs along one axis and depends only on the position on the other, so one
      // formula serves rows and columns.
      const int32_t along = c.vertical ? oy : ox, line = c.vertical ? ox : oy;
      bool unsure = false;
      const auto shift = [&](float s) {
        // The plain form is a single sine between -1 and 1, scaled by the amplitude further down.
        if (!c.random) return std::sin((s + cycle) * pi2);
        // The random form adds three waves of three octaves each, every term scaled by a noise
        // texel.
        float sum = 0;
        for (int32_t wv = 0; wv < 3; ++wv) {
          // The second and third wave travel at a half and a quarter of the phase, so the sum
          // changes its shape over time.
          const float phase = cycle * (wv == 0 ? 1.0f : wv == 1 ? 0.5f : 0.25f);
          for (int32_t o = 1; o <= 3; ++o) {
            const float t = static_cast<float>(1 << (o - 1)) * (s + phase);
            // Cutting goes towards zero, so values just below and just above 0 both give 0. Only
            // the other whole numbers are real edges, hence the test against 0.5.
            if (nearEdge(t * divide) && std::abs(t * divide) > 0.5f) unsure = true;
            // The cell changes once per wavelength of the octave, and the offset gives each wave
            // and octave its own place. For wave 1, octave 2 and t * divide = 3.4 it is 3 + 6 + 2
            // = 11.
            const int32_t n = static_cast<int32_t>(t * divide) + 6 * wv + o;
            // The remainder keeps the sign of n, so a negative n can give a negative index; the
            // texel lookup below handles that.
            const int32_t index = n % 256;
            // Wave 0 reads along row o, wave 1 down column 6 + o, and wave 2 along the diagonal,
            // where both coordinates are the index.
            const int32_t tx = wv == 0 ? index : wv == 1 ? 6 + o : index;
            const int32_t ty = wv == 0 ? o : index;
            const float texel =
                tx < 0 || ty < 0 ? 0.0f : noise[static_cast<size_t>(ty) * 256 + static_cast<size_t>(tx)];
            // The weights are 16, 8, 4 for the first wave, 8, 4, 2 for the second and 4, 2, 1 for
            // the third. They add up to 49, so after the division they sum to 1.
            sum += static_cast<float>(16 >> (wv + o - 1)) / 49.0f * std::sin(t * pi2) * texel;
          }
        }
        return sum;
      };
      // The shifts of the two neighbouring lines bound the range that is averaged, so a steep part
      // of the wave is smoothed over more pixels.
      const float s0 = shift(static_cast<float>(line - 1)), s1 = shift(static_cast<float>(line + 1));
      const float lo = std::min(s0, s1) * static_cast<float>(a) + 0.5f,
                  hi = std::max(s0, s1) * static_cast<float>(a) + 0.5f;
      if (nearEdge(lo) || nearEdge(hi)) unsure = true;
      // Cut towards zero after adding 0.5: shifts of -2.3 and 1.9 pixels become -1.8 and 2.4, so
      // the taps run from -1 to 2. As lo is not above hi, there is at least one tap and the
      // division below is never by zero.
      const int32_t i0 = static_cast<int32_t>(lo), i1 = static_cast<int32_t>(hi);
      // Takes the output position back to the picture's own coordinates by removing the margin
      // added in front.
      const int32_t start = along - grown;
      Pixel sum{0, 0, 0, 0};
      for (int32_t i = i0; i <= i1; ++i) {
        const Pixel p = c.vertical ? in.at(line, start + i) : in.at(start + i, line);
        for (int ch = 0; ch < 4; ++ch) sum[ch] += p[ch];
      }
      for (int ch = 0; ch < 4; ++ch) {
        const float v = sum[ch] / static_cast<float>(i1 - i0 + 1);
        // The range from -1 to 2 accepts every colour value between 0 and 1, which takes an unsure
        // pixel out of the comparison.
        bounds.low(ox, oy)[ch] = unsure ? -1.0f : v;
        bounds.high(ox, oy)[ch] = unsure ? 2.0f : v;
      }
      uncertain += unsure;
    }
  }
  return bounds;
}

TEST_F(RasterFilterTest, RowsAndColumnsFollowTheWave) {
  const Image in = FilterTest::distinctImage();
  // The random cases need the very table the shader samples, so it is read back from the device as
  // rows of 256 floats.
  const std::vector<float> noise = readFloats(Media::GraphicsResourceRegistry::get().smoothNoiseTable()->texture.get());
  const RasterCase cases[] = {
      {"rows", 5, 12, 1, false, false, false, 7},
      {"columns", 7, 20, -2.5, true, false, false, 13.5},
      {"one object keeps its size", 4, 9, 1, false, false, true, 3},
      {"random rows", 6, 8, 1, false, true, false, 11},
      {"random columns, backwards in time", 6, 10, -3, true, true, false, 40.3},
      // Runs of up to 62 and 79 pixels: whole blocks of 16 are added up between the pixels at the ends.
      {"long runs along rows", 80, 16, 1, false, false, false, 7},
      {"long runs down columns, one object", 90, 14, -1.5, true, false, true, 9},
  };
  for (const RasterCase& c : cases) {
    auto filter = makeFilter<Effect::RasterFilter>();
    filter->amplitude.setValue(c.amplitude, 0);
    filter->wavelength.setValue(c.wavelength, 0);
    filter->cycle.setValue(c.cycle, 0);
    filter->vertical.value = c.vertical;
    filter->randomAmplitude.value = c.random;
    // The context belongs to the fixture and outlives a case, so the flag is written every time,
    // also when it is false.
    context.singleObject = c.single;
    atFrame(c.time);
    int uncertain = 0;
    const FilterTest::ImageBounds bounds = rasterReference(in, c, noise, uncertain);
    FilterTest::expectWithin(run(*filter, in), bounds, {2}, c.what);
    // Without this limit a reference that marks everything as uncertain would pass.
    EXPECT_LT(uncertain, static_cast<int>(bounds.low.pixels.size() / 20)) << c.what << ": most pixels are compared";
  }
}

// Grown past 16384 the output is cut around the picture's middle: an odd cut leaves the extra
// pixel on the far side and moves the view's centre by half of it; the cut is said once per object.
TEST_F(RasterFilterTest, AnOutputCutAtTheSizeLimitKeepsThePictureInTheMiddle) {
  struct Case {
    RasterCase raster;
    uint32_t width, height;
    // Where the view's centre should end up. With 3 pixels before the picture and 4 after it, the
    // picture's middle lies half a pixel before the output's middle, hence -0.5.
    float centerX, centerY;
  } const cases[] = {
      {{"rows, even cut", 8, 12, 1, false, false, false, 7}, 16380, 3, 0, 0},
      {{"rows, odd cut", 8, 12, 1, false, false, false, 7}, 16377, 3, -0.5f, 0},
      {{"columns, odd cut", 5, 9, -2, true, false, false, 4}, 2, 16381, 0, -0.5f},
  };
  for (const Case& k : cases) {
    const RasterCase& c = k.raster;
    const Image in = FilterTest::distinctImage(k.width, k.height);
    auto filter = makeFilter<Effect::RasterFilter>();
    filter->amplitude.setValue(c.amplitude, 0);
    filter->wavelength.setValue(c.wavelength, 0);
    filter->cycle.setValue(c.cycle, 0);
    filter->vertical.value = c.vertical;
    atFrame(c.time);
    // The filter moves the centre in the shared context, so the shift of the previous case has to
    // be removed first.
    context.view.centerX = context.view.centerY = 0;
    int uncertain = 0;
    // An empty noise table is enough: no case here is random, so it is never indexed.
    const FilterTest::ImageBounds bounds = rasterReference(in, c, {}, uncertain);
    const Image out = run(*filter, in);
    EXPECT_EQ(std::max(out.width, out.height), 16384u) << c.what;
    FilterTest::expectWithin(out, bounds, {2}, c.what);
    EXPECT_LT(uncertain, static_cast<int>(bounds.low.pixels.size() / 20)) << c.what;
    EXPECT_EQ(context.view.centerX, k.centerX) << c.what;
    EXPECT_EQ(context.view.centerY, k.centerY) << c.what;
  }
  // All three cases are cut, but only the first is reported: 16380 + 2 x 8 = 16396 columns.
  const std::vector<std::string> warnings = linesOf("Effect::Filter::growWithinLimit");
  ASSERT_EQ(warnings.size(), 1u) << "once for the fixture's object";
  EXPECT_EQ(warnings[0], "ラスター: the picture grown to 16396 x 3 is cut to 16384 x 3 around its middle");
}

TEST_F(RasterFilterTest, ZeroAmplitudeOrWavelengthPassesThroughAndTheImageGrowsAcrossTheShift) {
  auto filter = makeFilter<Effect::RasterFilter>();
  std::shared_ptr<Media::ResourceBuffer> picture = std::make_shared<Media::ResourceBuffer>(200, 100);
  EXPECT_EQ(run(*filter, picture)->width, 400u) << "A 100 on both sides";
  EXPECT_EQ(run(*filter, picture)->height, 100u);
  filter->amplitude.setValue(0, 0);
  // Compares pointers: the very same picture comes back, not an equal copy.
  EXPECT_EQ(run(*filter, picture), picture);
  // The amplitude is put back first, so the wavelength alone is the reason for passing through.
  filter->amplitude.setValue(100, 0);
  filter->wavelength.setValue(0.4, 0);
  EXPECT_EQ(run(*filter, picture), picture) << "L rounds to 0";
}

class QuakeFilterTest : public FilterTest::FilterFixture {
 protected:
  Effect::OutputView shake(Effect::QuakeFilter& filter, double time, int32_t layer = 0) {
    // Works on a copy of the context, so the offsets of one call don't add to those of the next.
    Render::RenderObject c = context;
    c.time = time;
    c.frame = static_cast<int32_t>(time);
    c.layer = layer;
    std::shared_ptr<Media::ResourceBuffer> picture = std::make_shared<Media::ResourceBuffer>(4, 4);
    // The shake moves only the view; the picture must come back as the same object.
    EXPECT_EQ(filter.filterVideo(c, picture), picture);
    return c.view;
  }
};

TEST_F(QuakeFilterTest, TheRandomStrengthsComeFromTheObjectAndTheSwing) {
  // The object of frames 0 .. 99, part 0, swing 0.
  const std::array<double, 3> layer0 = Effect::QuakeFilter::randomFactors(Effect::QuakeFilter::seedOf(0, 99, 0, 0), 0);
  EXPECT_NEAR(layer0[0], 0.4764165, 1e-7);
  EXPECT_NEAR(layer0[1], 0.6264619, 1e-7);
  EXPECT_NEAR(layer0[2], 0.5579060, 1e-7);
  // Only the layer, the last argument of the seed, differs from above, and all three factors
  // change with it.
  const std::array<double, 3> layer1 = Effect::QuakeFilter::randomFactors(Effect::QuakeFilter::seedOf(0, 99, 0, 1), 0);
  EXPECT_NEAR(layer1[0], 0.8447275, 1e-7);
  EXPECT_NEAR(layer1[1], 0.3694805, 1e-7);
  EXPECT_NEAR(layer1[2], 0.5880542, 1e-7);
  // The seed is mixed in 32 bits and sign-extended.
  EXPECT_EQ(Effect::QuakeFilter::seedOf(0, 0x8000, 0, 0), 0xFFFFFFFF80000000ull);
}

TEST_F(QuakeFilterTest, ShakeOffsets) {
  auto filter = std::make_shared<Effect::QuakeFilter>();
  // Differs from the 10 expected for X and Y, so a mixed-up axis would show.
  filter->z.setValue(6, 0);
  // Period 1 with random strength: cosine of 0 or pi, so the direction flips every frame.
  for (int32_t frame = 0; frame < 4; ++frame) {
    const Effect::OutputView v = shake(*filter, frame);
    // At period 1 every frame is a swing of its own, so the frame number is the swing number. The
    // three factors belong to X, Y and Z in that order.
    const std::array<double, 3> f = Effect::QuakeFilter::randomFactors(Effect::QuakeFilter::seedOf(0, 99, 0, 0), frame);
    const double sign = frame % 2 ? -1 : 1;
    EXPECT_NEAR(v.x, 10 * sign * f[0], 1e-4) << frame;
    EXPECT_NEAR(v.y, 10 * sign * f[1], 1e-4) << frame;
    EXPECT_NEAR(v.z, 6 * sign * f[2], 1e-4) << frame;
  }
  EXPECT_EQ(shake(*filter, 5).x, shake(*filter, 5).x) << "the same frame shakes the same";
  EXPECT_NE(shake(*filter, 5, 0).x, shake(*filter, 5, 1).x) << "layers shake differently";

  // Without random strengths period 1 uses the sine and not the cosine, so whole frames give no
  // shake at all.
  filter->random.value = false;
  for (int32_t frame = 0; frame < 4; ++frame) EXPECT_NEAR(shake(*filter, frame).x, 0, 1e-4) << "sine of 0 or pi";

  // Layered at period 8, frame 3: periods 8, 4, 2, 1 with weights 1, 1/2, 1/4, 1/8:
  // sin(3/8 pi) + sin(3/4 pi) / 2 + sin(3/2 pi) / 4 + sin(3 pi) / 8.
  filter->complex.value = true;
  filter->period.setValue(8, 0);
  // The third term is sin(3/2 pi) / 4 = -0.25 and the fourth is zero, so both are already worked
  // out here.
  const double layered = 10 * (std::sin(0.375 * M_PI) + std::sin(0.75 * M_PI) / 2 - 0.25);
  EXPECT_NEAR(shake(*filter, 3).x, layered, 1e-4);
  // Z has strength 6 against 10 for X and the same swing, hence the factor 0.6.
  EXPECT_NEAR(shake(*filter, 3).z, 0.6 * layered, 1e-4);

  // With random strengths each octave has its own salt.
  filter->random.value = true;
  const uint64_t seed = Effect::QuakeFilter::seedOf(0, 99, 0, 0);
  double expected = 0;
  const int32_t periods[] = {8, 4, 2, 1};
  for (int32_t j = 0; j < 4; ++j) {
    const int32_t p = periods[j];
    // Counts half waves since time 0: the whole part numbers the swing and the fraction is the way
    // through it. At period 2, frame 3 gives 1.5, so swing 1 and an angle of 0.5 pi + pi = 1.5 pi.
    const double phi = 3.0 / p;
    const auto swing = static_cast<int64_t>(phi);
    const double angle = (phi - static_cast<double>(swing)) * M_PI + (swing % 2 ? M_PI : 0);
    // A sine would be zero at every whole frame of period 1, so that octave takes the cosine: 3 /
    // 1 is swing 3 at its start, an angle of pi and a weight of -1.
    const double w = p == 1 ? std::cos(angle) : std::sin(angle);
    // For j = 0 the salt is 0 and the seed stays as it is. Each octave also draws its strength
    // with its own swing number: 0, 0, 1 and 3 at frame 3.
    expected += w * Effect::QuakeFilter::randomFactors(seed ^ (3571u * static_cast<uint64_t>(j)), swing)[0] / (1 << j);
  }
  EXPECT_NEAR(shake(*filter, 3).x, 10 * expected, 1e-4);
}

}  // namespace
