// The ripple and polar distortions and the resize against references computed on the CPU from
// their formulas, and the frame resampling of the video output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/filters/DistortFilter.h"
#include "effects/filters/ResizeFilter.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/RenderBuffer.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Address;
using FilterTest::Image;
using FilterTest::Pixel;

constexpr float kPi = 3.14159265358979f;

class DistortFilterTest : public FilterTest::FilterFixture {
 protected:
  // Frame and time get the same number, so a frame-driven and a time-driven setting see the same
  // moment. The ripple tests count 30 frames as one second.
  void atFrame(int32_t frame) {
    context.frame = frame;
    context.time = frame;
  }
  // Tolerance for filters that read between texels: a small error in the sampling position costs
  // more where neighbouring pixels differ strongly, so the allowance is taken from the source
  // image itself.
  FilterTest::Tolerance sampledFrom(const Image& source) {
    FilterTest::Tolerance t;
    t.sampled = true;
    t.sourceDifference = FilterTest::neighbourDifference(source);
    return t;
  }
};

// One ripple setting with raw item values. An interval of 0 means adjacent rings, and the sign of
// amplify chooses between growing and fading.
struct RippleCase {
  const char* what;
  int32_t count, interval, amplify;
  int32_t frame;
};

// The ripple's formula on the CPU: the ring number k of each pixel, which rings move, and the
// shaped height.
Image rippleReference(const Image& in, float cx, float cy, float width, float height, float offset, int32_t count,
                      int32_t intervalItem, int32_t amplifyItem) {
  // The item counts the rings skipped between two moving ones: 0 moves every ring, 1 every second
  // one.
  const int32_t interval = intervalItem + 1;
  // The limit is in ring numbers, resting rings included: count 2 with interval item 1 gives 4, so
  // k runs from 0 to 3 and the interval test leaves rings 0 and 2.
  const int32_t rippleNum = interval * count;
  const int32_t amplifier = interval * amplifyItem;
  // A ring is 2 * width pixels across, and my is half the height because the cosine term below
  // spans 0 to -2.
  const float mx = 1.0f / (2 * width), my = height * 0.5f;
  Image out(in.width, in.height);
  for (int32_t py = 0; py < static_cast<int32_t>(in.height); ++py) {
    for (int32_t px = 0; px < static_cast<int32_t>(in.width); ++px) {
      const float vx = static_cast<float>(px) + 0.5f, vy = static_cast<float>(py) + 0.5f;
      const float dx = vx - cx, dy = vy - cy;
      const float r = std::sqrt(dx * dx + dy * dy);
      // The pixel starts as a copy, so each continue below leaves it unmoved.
      out(px, py) = in(px, py);
      // The exact centre has no direction to move in, and the height is divided by r further down.
      if (r <= 0) continue;
      // Rings are numbered from the wave front inwards: with offset 40 and rings of 10 pixels,
      // radius 5 gives u = 3.5, ring 3.
      const float u = (offset - r) * mx;
      int32_t k = static_cast<int32_t>(u);
      // The cast truncates towards zero, so without this step u = -0.6, just ahead of the front,
      // would count as ring 0 instead of -1.
      if (u < 0) k -= 1;
      // With a count of 0 there is no limit on either side, so rings ahead of the front, with
      // negative k, move too.
      if (rippleNum > 0 && (k < 0 || k >= rippleNum)) continue;
      if (interval > 0 && k % interval != 0) continue;
      // Zero at both edges of a ring, so neighbouring rings join without a jump, and -height / r
      // in its middle. Dividing by r turns (dx, dy) into a unit direction: height 8 samples 8
      // pixels nearer the centre at the peak.
      const float s = (std::cos((u - static_cast<float>(k)) * 2 * kPi) - 1) * my / r;
      float shaped = s;
      // Growing: the factor k / amplifier reaches 1 at ring amplifier. With amplifier 3, rings 0,
      // 1 and 2 get 0, 1/3 and 2/3 of s.
      if (amplifier > 0) shaped = k < amplifier ? static_cast<float>(k) * s / static_cast<float>(amplifier) : s;
      // Fading with the direction reversed: for amplifier -2, ring 0 gets -s, ring 1 gets -s / 2
      // and rings from 2 on get nothing.
      if (amplifier < 0) shaped = k < -amplifier ? -s - static_cast<float>(k) * s / static_cast<float>(amplifier) : 0;
      out(px, py) = FilterTest::sampleLinear(in, (dx * shaped + vx) / static_cast<float>(in.width),
                                             (dy * shaped + vy) / static_cast<float>(in.height), Address::Border,
                                             Address::Border);
    }
  }
  return out;
}

// Rings 10 pixels wide and 8 high spread at 40 pixels a second from a point left of the middle;
// at frame 30 (one second) four rings are inside the picture.
TEST_F(DistortFilterTest, RippleMovesTheChosenRingsByTheShapedHeight) {
  const Image in = FilterTest::distinctImage();
  const RippleCase cases[] = {
      {"every ring", 0, 0, 0, 30},
      {"two rings every second one (rings 0 and 2)", 2, 1, 0, 30},
      {"growing over three rings (0, 1/3, 2/3, full)", 0, 0, 3, 30},
      {"fading over two rings", 0, 0, -2, 30},
      {"every second ring growing over two of its rings", 0, 1, 1, 30},
      {"first frame with a ring count: nothing reached yet", 3, 0, 0, 0},
      {"half a second", 1, 0, 0, 15},
  };
  for (const RippleCase& c : cases) {
    auto filter = makeFilter<Effect::RippleFilter>();
    // The position is relative to the middle of the 64 x 48 picture: -6 and 2 give the centre (26,
    // 26) that the reference uses.
    filter->x.setValue(-6, 0);
    filter->y.setValue(2, 0);
    filter->width.setValue(5, 0);
    filter->height.setValue(8, 0);
    filter->speed.setValue(40, 0);
    filter->count.value = c.count;
    filter->interval.value = c.interval;
    filter->amplify.value = c.amplify;
    atFrame(c.frame);
    // The front has travelled frame / 30 * 40 pixels: 40 at frame 30, 20 at frame 15 and 0 at
    // frame 0.
    const Image reference =
        rippleReference(in, 26, 26, 5, 8, static_cast<float>(c.frame) / 30 * 40, c.count, c.interval, c.amplify);
    const Image out = run(*filter, in);
    FilterTest::expectImage(out, reference, sampledFrom(in), c.what);
    // At offset 0 the pixels all have a negative k, which the ring count rejects, so the output
    // must equal the input under the default tolerance.
    if (c.frame == 0) FilterTest::expectImage(out, in, {}, std::string(c.what) + ": the input");
  }
}

// Rings 1 and 3 of "two rings every second one" keep their pixels while ring 2 moves them.
TEST_F(DistortFilterTest, RippleRingsOutsideTheChosenOnesKeepTheirPixels) {
  const Image in = FilterTest::distinctImage();
  auto filter = makeFilter<Effect::RippleFilter>();
  filter->width.setValue(5, 0);
  filter->height.setValue(8, 0);
  filter->speed.setValue(40, 0);
  filter->count.value = 2;
  filter->interval.value = 1;
  atFrame(30);
  const Image out = run(*filter, in);
  // From the centre (32, 24) along the row: ring k spans radii (40 - 10 (k + 1), 40 - 10 k].
  const auto changed = [&](int32_t x) {
    const Pixel& a = out(x, 24);
    const Pixel& b = in(x, 24);
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) + std::abs(a[3] - b[3]) > 1e-3f;
  };
  int movedRing0 = 0, movedRing1 = 0, movedRing2 = 0;
  for (int32_t x = 0; x < 64; ++x) {
    // The bands below stay a pixel inside the ring edges, where the shift fades to zero. For ring
    // 0 only the outermost columns, x = 0 and x = 63 with r = 31.5, fall into the band.
    const float r = std::abs(static_cast<float>(x) + 0.5f - 32);
    if (r > 31 && r < 39) movedRing0 += changed(x);
    if (r > 21 && r < 29) movedRing1 += changed(x);
    if (r > 11 && r < 19) movedRing2 += changed(x);
  }
  EXPECT_GT(movedRing0, 0);
  EXPECT_EQ(movedRing1, 0);
  EXPECT_GT(movedRing2, 0);
}

// The factors that are constant over the picture, worked out once so that polarReference handles
// only what depends on the pixel.
struct PolarValues {
  float rsize, offset, pix, pia, pio, kx, ky;
};

PolarValues polarValues(float w, float h, float centre, float zoom, float rotation, float swirl) {
  PolarValues v{};
  // Outer radius of the disc. For 64 x 48 at zoom 100 it is 112 / pi = 35.65, and the centre width
  // is added on top, unaffected by the zoom.
  v.rsize = zoom / 100 * (w + h) / kPi + centre;
  v.offset = centre;
  while (rotation < 0) rotation += 360;
  // The 3.5 pi puts the seam between the picture's left and right edges straight above the disc's
  // centre when the rotation is 0.
  v.pix = rotation * 2 * kPi / 360 + 3.5f * kPi;
  // Swirl angle per pixel of radius: the rim stays put and the turn grows inwards, reaching swirl
  // full turns at radius centre.
  v.pia = swirl * 2 * kPi / (v.rsize - centre);
  // Extra source width one output pixel covers because of the swirl, capped at the picture width.
  // Swirl 1.5 on 64 x 48 gives about 7.6 columns.
  v.pio = std::min(std::abs(v.pia * w * 2.8284271f / (2 * kPi)), w);
  v.kx = w / (2 * kPi);
  // Chosen so that r = rsize lands on row h after the offset is subtracted. With centre 12 and
  // zoom 150, row 0 then lies at radius 12 * 65.48 / 60 = 13.1.
  v.ky = (h + centre) / v.rsize;
  return v;
}

Image polarReference(const Image& in, const PolarValues& k) {
  const auto side = static_cast<uint32_t>(std::ceil(2 * k.rsize));
  const float tw = static_cast<float>(in.width), th = static_cast<float>(in.height);
  Image out(side, side);
  const auto sample = [&](float u, float v) {
    // Across, a footprint that passes the picture's side is mirrored back. Down, positions inside
    // the hole or beyond the rim read the border.
    return FilterTest::sampleLinear(in, u, v, Address::Mirror, Address::Border);
  };
  for (int32_t py = 0; py < static_cast<int32_t>(side); ++py) {
    for (int32_t px = 0; px < static_cast<int32_t>(side); ++px) {
      const float dx = static_cast<float>(px) + 0.5f - k.rsize, dy = static_cast<float>(py) + 0.5f - k.rsize;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Source columns under this pixel. They grow towards the centre, where the circle is short,
      // and the lower limit of 1 on r keeps the value finite there.
      const float q = k.kx / std::max(r, 1.0f) * 1.41421354f + k.pio;
      const float a = k.pia * (k.rsize - r) + k.pix - std::atan2(dy, dx);
      float sx = std::fmod(a * k.kx, tw);
      // fmod keeps the sign of its argument, so a negative angle is brought back into the
      // picture's width.
      if (sx < 0) sx += tw;
      const float u = sx / tw, v = (r * k.ky - k.offset) / th;
      // Far enough out one sample does: on 64 columns without swirl, r = 20 gives q = 0.72.
      if (std::abs(q) < 1.05f) {
        out(px, py) = sample(u, v);
        continue;
      }
      // About one linear sample per two source columns, at most 16: r = 5 gives q = 2.88 and n =
      // 2.
      const int32_t n = std::min(static_cast<int32_t>(std::abs(q) * 0.5f + 1.5f), 16);
      const float fw = q / tw, fh = 1 / th;
      Pixel sum{0, 0, 0, 0};
      for (int32_t j = 0; j < 2; ++j) {
        for (int32_t i = 0; i < n; ++i) {
          // The samples sit at the centres of an n by 2 grid over the footprint, which is q
          // columns wide and one row high around (u, v).
          const Pixel s = sample(u - fw / 2 + fw * (static_cast<float>(i) + 0.5f) / static_cast<float>(n),
                                 v - fh / 2 + fh * (static_cast<float>(j) + 0.5f) / 2);
          for (int c = 0; c < 4; ++c) sum[c] += s[c];
        }
      }
      for (int c = 0; c < 4; ++c) out(px, py)[c] = sum[c] / static_cast<float>(2 * n);
    }
  }
  return out;
}

TEST_F(DistortFilterTest, PolarWrapsThePictureIntoADisc) {
  const Image in = FilterTest::distinctImage();
  struct Case {
    const char* what;
    float centre, zoom, rotation, swirl;
  };
  const Case cases[] = {
      {"defaults", 0, 100, 0, 0},
      {"centre width, zoom and a turn", 12, 150, 30, 0},
      {"swirl", 0, 100, 0, 1.5f},
  };
  for (const Case& c : cases) {
    auto filter = makeFilter<Effect::PolarFilter>();
    filter->centerWidth.setValue(c.centre, 0);
    filter->zoom.setValue(c.zoom, 0);
    filter->rotation.setValue(c.rotation, 0);
    filter->swirl.setValue(c.swirl, 0);
    // A non-zero view centre goes in so that the checks after the run can show the filter resets
    // it.
    context.view.centerX = 5;
    context.view.centerY = 7;
    const Image out = run(*filter, in);
    FilterTest::Tolerance tolerance = sampledFrom(in);
    tolerance.stores = 2;
    FilterTest::expectImage(out, polarReference(in, polarValues(64, 48, c.centre, c.zoom, c.rotation, c.swirl)),
                            tolerance, c.what);
    EXPECT_EQ(context.view.centerX, 0) << c.what;
    EXPECT_EQ(context.view.centerY, 0) << c.what;
  }
}

TEST_F(DistortFilterTest, PolarSizeFollowsTheRadiusAndNegativeTurnsCountFromAFullTurn) {
  auto filter = makeFilter<Effect::PolarFilter>();
  std::shared_ptr<Media::ResourceBuffer> wide = run(*filter, std::make_shared<Media::ResourceBuffer>(640, 360));
  // R = 1000 / pi = 318.31: a square of ceil(2 R).
  EXPECT_EQ(wide->width, 637u);
  EXPECT_EQ(wide->height, 637u);

  const Image in = FilterTest::distinctImage();
  // Both pictures come from the filter, without the CPU reference: -90 plus a full turn is 270, so
  // they are compared directly.
  filter->rotation.setValue(-90, 0);
  const Image minus = run(*filter, in);
  filter->rotation.setValue(270, 0);
  const Image plus = run(*filter, in);
  FilterTest::expectImage(minus, plus, {0}, "-90 is 270");
}

// The registry's axis passes on the CPU: linear enlargement and area reduction along one axis.
Image axisReference(const Image& in, bool horizontal, uint32_t size) {
  const uint32_t from = horizontal ? in.width : in.height;
  const float ratio = static_cast<float>(from) / static_cast<float>(size);
  const int32_t limit = static_cast<int32_t>(from) - 1;
  Image out(horizontal ? size : in.width, horizontal ? in.height : size);
  for (int32_t y = 0; y < static_cast<int32_t>(out.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(out.width); ++x) {
      const int32_t i = horizontal ? x : y;
      const auto texel = [&](int32_t j) {
        j = std::clamp(j, 0, limit);
        return horizontal ? in(j, y) : in(x, j);
      };
      Pixel result{0, 0, 0, 0};
      // An equal size takes the other branch, where a ratio of 1 gives a plain copy.
      if (size > from) {
        // Pixel centres are matched: for 3 to 6 pixels, i = 0 gives s = -0.25 and i = 5 gives
        // 2.25.
        const float s = (static_cast<float>(i) + 0.5f) * ratio - 0.5f;
        // Truncation, not floor: s = -0.25 gives i0 = 0 and t = -0.25, which extrapolates at the
        // near edge. At the far edge texel(i0 + 1) is clamped, so the last texel repeats.
        const auto i0 = static_cast<int32_t>(s);
        const float t = s - static_cast<float>(i0);
        for (int c = 0; c < 4; ++c) result[c] = texel(i0)[c] + (texel(i0 + 1)[c] - texel(i0)[c]) * t;
      } else {
        // The output pixel covers the source span from a to b, and texels count by the length they
        // share with it. For 48 to 30, i = 1 spans 1.6 to 3.2: weights 0.4, 1 and 0.2.
        const float a = static_cast<float>(i) * ratio, b = a + ratio;
        const auto first = static_cast<int32_t>(a);
        for (int c = 0; c < 4; ++c) result[c] = texel(first)[c] * (1 - (a - static_cast<float>(first)));
        int32_t index = std::min(first, limit);
        for (int32_t p = first + 1; static_cast<float>(p) < b; ++p) {
          index = std::min(index + 1, limit);
          for (int c = 0; c < 4; ++c) result[c] += texel(index)[c] * std::min(b - static_cast<float>(p), 1.0f);
        }
        // The weights add up to the ratio, 1.6 in that example, so this makes them a mean.
        for (int c = 0; c < 4; ++c) result[c] /= ratio;
      }
      out(x, y) = result;
    }
  }
  return out;
}

TEST_F(DistortFilterTest, ResizeScalesWithTheAxisPasses) {
  const Image in = FilterTest::distinctImage();
  struct Case {
    const char* what;
    double zoom, x, y;
    bool pixels;
    // The expected size is written out rather than computed: zoom 50 with X 300 is 64 * 0.5 * 3 =
    // 96 columns.
    uint32_t width, height;
  };
  const Case cases[] = {
      {"X 200 only", 100, 200, 100, false, 128, 48},
      {"Y 50 only", 100, 100, 50, false, 64, 24},
      {"zoom 50 with X 300 (larger across, smaller down)", 50, 300, 100, false, 96, 24},
      {"pixel sizes 100 x 30", 100, 100, 30, true, 100, 30},
      {"zoom 137.5", 137.5, 100, 100, false, 88, 66},
  };
  for (const Case& c : cases) {
    auto filter = makeFilter<Effect::ResizeFilter>();
    filter->zoom.setValue(c.zoom, 0);
    filter->x.setValue(c.x, 0);
    filter->y.setValue(c.y, 0);
    filter->pixelSize.value = c.pixels;
    Image reference = in;
    // Across first, then down, and an axis whose size stays the same gets no pass.
    if (c.width != in.width) reference = axisReference(reference, true, c.width);
    if (c.height != in.height) reference = axisReference(reference, false, c.height);
    FilterTest::expectImage(run(*filter, in), reference, {2}, c.what);
  }
}

TEST_F(DistortFilterTest, ResizeEdgeCases) {
  // One filter serves the whole test, so a setting stays until it is overwritten. Only X changes
  // here.
  auto filter = makeFilter<Effect::ResizeFilter>();
  std::shared_ptr<Media::ResourceBuffer> picture = upload(FilterTest::distinctImage(100, 10));
  // This compares pointers, not pixels: at full size the input buffer itself must come back.
  EXPECT_EQ(run(*filter, picture), picture) << "100 / 100 / 100 is the very input";
  filter->x.setValue(0, 0);
  EXPECT_EQ(run(*filter, picture), nullptr) << "X 0";
  filter->x.setValue(0.001, 0);
  EXPECT_EQ(run(*filter, picture), nullptr) << "X 0.001 on 100 pixels rounds to no column";

  // X 200 on three pixels: column 0 lies a quarter texel before texel 0 and extrapolates.
  Image row(3, 1);
  row(0, 0) = {0.25f, 0.5f, 0, 0.5f};
  row(1, 0) = {0.5f, 0.25f, 0.125f, 1};
  row(2, 0) = {0.75f, 0, 0.25f, 1};
  filter->x.setValue(200, 0);
  const Image out = run(*filter, row);
  ASSERT_EQ(out.width, 6u);
  // The extrapolated values are expected as they come, without clamping: channel 2 is 0 - 0.25 *
  // 0.125 = -0.03125, below zero.
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(out(0, 0)[c], row(0, 0)[c] - 0.25f * (row(1, 0)[c] - row(0, 0)[c]), 1e-3f);
  FilterTest::expectImage(out, axisReference(row, true, 6), {1}, "X 200 on 3 pixels");
}

TEST_F(DistortFilterTest, ResizeHalvesAFrameWithTwoByTwoMeans) {
  const Image in = FilterTest::distinctImage(1280, 720);
  auto filter = makeFilter<Effect::ResizeFilter>();
  filter->pixelSize.value = true;
  filter->x.setValue(640, 0);
  filter->y.setValue(360, 0);
  Image reference(640, 360);
  for (int32_t y = 0; y < 360; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      for (int c = 0; c < 4; ++c) {
        // At a ratio of exactly 2 each output pixel covers two whole texels per axis, so the area
        // reduction comes down to this mean, written without axisReference.
        reference(x, y)[c] =
            (in(2 * x, 2 * y)[c] + in(2 * x + 1, 2 * y)[c] + in(2 * x, 2 * y + 1)[c] + in(2 * x + 1, 2 * y + 1)[c]) / 4;
      }
    }
  }
  FilterTest::expectImage(run(*filter, in), reference, {2}, "1280 x 720 to 640 x 360");
}

TEST_F(DistortFilterTest, ResizeWithoutInterpolationTakesTheNearestTexel) {
  const Image in = FilterTest::distinctImage();
  struct Case {
    double x, y;
  };
  // 101 x 99 percent of 64 x 48 is 64.64 x 47.52: the size is taken to the nearest pixel.
  for (const Case& c : {Case{300, 200}, Case{50, 75}, Case{130, 90}, Case{101, 99}}) {
    auto filter = makeFilter<Effect::ResizeFilter>();
    filter->nearest.value = true;
    filter->x.setValue(c.x, 0);
    filter->y.setValue(c.y, 0);
    const Image out = run(*filter, in);
    const auto w = static_cast<uint32_t>(std::lround(64 * c.x / 100));
    const auto h = static_cast<uint32_t>(std::lround(48 * c.y / 100));
    // Bounds instead of one exact image: at 50 percent the position (x + 0.5) * 2 is a whole
    // number, on the border between two texels.
    FilterTest::ImageBounds bounds(w, h);
    for (int32_t y = 0; y < static_cast<int32_t>(h); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(w); ++x) {
        FilterTest::SampleSum sum;
        // The scale comes from the rounded size, not the percentage: at 101 percent a column steps
        // 64 / 65 of a texel.
        sum.add(in, (static_cast<float>(x) + 0.5f) * 64 / static_cast<float>(w),
                (static_cast<float>(y) + 0.5f) * 48 / static_cast<float>(h), 1, true);
        sum.store(bounds, x, y, 1);
      }
    }
    FilterTest::expectWithin(out, bounds, {1}, "nearest " + std::to_string(w) + " x " + std::to_string(h));
  }
}

// The video output's frame scaling: a copy, one pass or both, read back from the frames.
TEST_F(DistortFilterTest, ResampleFromScalesAFrameAlongTheAxesThatDiffer) {
  const Image in = FilterTest::distinctImage();
  std::shared_ptr<Media::ResourceBuffer> picture = upload(in);
  Media::RenderBuffer source;
  source.createTexture2D(64, 48);
  // resampleFrom reads from a render buffer, so the picture is first drawn into one of the same
  // size.
  Media::BuiltinShaders::get().shaders->copy.drawRenderFromResource(source, *picture, nullptr, nullptr);
  struct Case {
    const char* what;
    uint32_t width, height;
  };
  // The four sizes cover no change, either axis alone and both axes, the last one enlarging across
  // while reducing down.
  for (const Case& c : {Case{"equal", 64, 48}, Case{"height only, larger", 64, 80}, Case{"width only, smaller", 40, 48},
                        Case{"both", 100, 30}}) {
    Media::RenderBuffer target;
    target.createTexture2D(c.width, c.height);
    target.resampleFrom(source);
    Image out;
    out.width = c.width;
    out.height = c.height;
    out.pixels = readPixels(target.texture.get());
    // For equal sizes neither pass below applies, and the frame must match the input.
    Image reference = in;
    if (c.width != 64) reference = axisReference(reference, true, c.width);
    if (c.height != 48) reference = axisReference(reference, false, c.height);
    FilterTest::expectImage(out, reference, {2}, c.what);
  }
}

}  // namespace
