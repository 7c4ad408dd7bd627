/*
 * Works out on the CPU what a GPU filter should give and checks downloaded pictures against it.
 * References come as single images, compared within an error allowance, or as pairs of low and
 * high images where a computed texel position may round to either side of an edge. The low and
 * high pairs are built by summing samples per output pixel and then storing the scaled sums. The
 * fixture supplies the GPU side: it uploads a picture, runs a filter on a prepared context and
 * reads the result back into the same image type the references use.
 */
#include "tests/effects/gpu/FilterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "effects/filters/BokashiFilter.h"

namespace FilterTest {

// The image must not be empty: with a width or height of 0 the upper limit would be -1, below the
// lower one, which std::clamp does not allow.
Pixel Image::clamped(int32_t x, int32_t y) const {
  return (*this)(std::clamp(x, 0, static_cast<int32_t>(width) - 1), std::clamp(y, 0, static_cast<int32_t>(height) - 1));
}

Pixel Image::sample(float u, float v) const {
  // Subtracting half a texel puts texel centres on whole numbers. With width 4, u = 0 gives x =
  // -0.5, so x0 = -1 and fx = 0.5: half transparent outside, half column 0.
  const float x = u * static_cast<float>(width) - 0.5f, y = v * static_cast<float>(height) - 0.5f;
  // The floor matters for negative positions: a bare cast would turn -0.5 into 0 and make the
  // fraction negative.
  const int32_t x0 = static_cast<int32_t>(std::floor(x)), y0 = static_cast<int32_t>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  Pixel out{0, 0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    out[c] = (at(x0, y0)[c] * (1 - fx) + at(x0 + 1, y0)[c] * fx) * (1 - fy) +
             (at(x0, y0 + 1)[c] * (1 - fx) + at(x0 + 1, y0 + 1)[c] * fx) * fy;
  }
  return out;
}

Image distinctImage(uint32_t width, uint32_t height) {
  Image image(width, height);
  for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
      // Alpha in sixteenths from 8 to 15 (and 16), colours in 64ths of it: products of at most 11
      // significant bits, exact in half floats.
      const float a = static_cast<float>(8 + (x + 3 * y) % 9) / 16.0f;
      // Red follows the column and green the row, both modulo 64, so texels are certain to differ
      // only up to 64 x 64; a larger picture starts to repeat these colours.
      const float r = static_cast<float>(x % 64) / 64.0f;
      const float g = static_cast<float>(y % 64) / 64.0f;
      const float b = static_cast<float>((x * 5 + y * 11) % 64) / 64.0f;
      image(x, y) = {r * a, g * a, b * a, a};
    }
  }
  return image;
}

namespace {
Pixel scaledPixel(const Pixel& p, float k) { return {p[0] * k, p[1] * k, p[2] * k, p[3] * k}; }
}  // namespace

// The mode's result before the output blend, from the formulas of the blend table; s premultiplied,
// d the destination, k the opacity. Values without a formula give s * k.
Pixel blendReference(int mode, const Pixel& s, const Pixel& d, float k) {
  auto y = [](const float* c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; };
  auto cb = [](const float* c) { return -0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]; };
  auto cr = [](const float* c) { return 0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]; };
  auto fromYcc = [](float Y, float Cb, float Cr) {
    return std::array<float, 3>{Y + 1.402f * Cr, Y - 0.344f * Cb - 0.714f * Cr, Y + 1.772f * Cb};
  };
  // Scales all four channels so that alpha becomes a while the straight colour stays as it was. An
  // input with zero alpha gives an empty pixel instead of a division by zero.
  auto rescale = [](const Pixel& q, float a) { return q[3] > 0 ? scaledPixel(q, a / q[3]) : Pixel{0, 0, 0, 0}; };
  Pixel u = s;
  // The destination colour weighted by the source alpha, which puts it on the same scale as the
  // premultiplied s for the modes that compare or mix the two.
  const float t[3] = {s[3] * d[0], s[3] * d[1], s[3] * d[2]};
  switch (mode) {
    case 1:
      for (int i = 0; i < 3; ++i) u[i] = d[i] * s[3] + s[i];
      break;
    case 2:
      for (int i = 0; i < 3; ++i) u[i] = d[i] * s[3] - s[i];
      break;
    case 3:
      for (int i = 0; i < 3; ++i) u[i] = d[i] * s[i];
      break;
    case 4:
      for (int i = 0; i < 3; ++i) u[i] = d[i] * (s[3] - s[i]) + s[i];
      break;
    case 5:
      // The two branches meet at d = 0.5, where both give s[i], so the switch causes no jump.
      for (int i = 0; i < 3; ++i) u[i] = d[i] < 0.5f ? 2 * d[i] * s[i] : 2 * (d[i] * (s[3] - s[i]) + s[i]) - s[3];
      break;
    case 6:
      for (int i = 0; i < 3; ++i) u[i] = std::max(s[i], t[i]);
      break;
    case 7:
      for (int i = 0; i < 3; ++i) u[i] = std::min(s[i], t[i]);
      break;
    case 8: {
      // Luma of the source with the chroma of the destination; mode 9 swaps the two. Only three
      // values are copied, so u keeps the source alpha.
      const auto c = fromYcc(y(s.data()), cb(t), cr(t));
      std::copy(c.begin(), c.end(), u.begin());
      break;
    }
    case 9: {
      const auto c = fromYcc(y(t), cb(s.data()), cr(s.data()));
      std::copy(c.begin(), c.end(), u.begin());
      break;
    }
    case 10:
      // Limited to 0 .. s[3] rather than 0 .. 1, because a premultiplied colour may not exceed its
      // alpha.
      for (int i = 0; i < 3; ++i) u[i] = std::min(s[3], std::max(0.0f, d[i] * s[3] + s[i] - s[3]));
      break;
    case 11:
      for (int i = 0; i < 3; ++i) u[i] = std::min(s[3], std::max(0.0f, d[i] * s[3] + 2 * s[i] - s[3]));
      break;
    case 12:
      for (int i = 0; i < 3; ++i) u[i] = std::abs(d[i] * s[3] - s[i]);
      break;
    case 20:
    case 22: {
      Pixel q;
      // The summed alpha can pass 1, so the sum is scaled back to a chosen alpha. With s[3] * k =
      // 0.75 and d[3] = 0.5 the sum is 1.25: mode 20 scales by 1 / 1.25 = 0.8, mode 22 by 0.75 /
      // 1.25 = 0.6.
      for (int i = 0; i < 4; ++i) q[i] = s[i] * k + d[i];
      return rescale(q, mode == 20 ? std::min(1.0f, s[3] * k + d[3]) : std::max(d[3], s[3] * k));
    }
    case 21: {
      Pixel q;
      // Source over destination, then raised to the summed alpha: two alphas of 0.5 composite to
      // 0.75, and the pixel is scaled until its alpha is 1.
      for (int i = 0; i < 4; ++i) q[i] = d[i] * (1 - s[3] * k) + s[i] * k;
      return rescale(q, std::min(1.0f, s[3] * k + d[3]));
    }
    // Takes the source's alpha away from the destination and keeps the destination's straight
    // colour; the source colour plays no part. An empty destination is returned as it is, which
    // avoids dividing by zero.
    case 23: return d[3] > 0 ? scaledPixel(d, std::max(0.0f, d[3] - s[3] * k) / d[3]) : d;
    default: break;
  }
  // Modes 20 to 23 have returned by now with the opacity already applied; for the others it scales
  // colour and alpha alike.
  return scaledPixel(u, k);
}

float allowedError(float reference, const Tolerance& tolerance, float neighbourDifference) {
  // The allowance is absolute up to a magnitude of 1 and relative above it: two stores allow
  // 2/1024 at a reference of 0.5 and 8/1024 at 4.
  float allowed = static_cast<float>(tolerance.stores) * std::ldexp(1.0f, -10) * std::max(1.0f, std::abs(reference));
  if (tolerance.sampled) allowed += std::ldexp(neighbourDifference, -8);
  return allowed;
}

void expectImage(const Image& actual, const Image& reference, const Tolerance& tolerance, const std::string& what) {
  // A failed ASSERT leaves only this function. The size check must come before the loops, which
  // index both images with the reference's coordinates.
  ASSERT_EQ(actual.width, reference.width) << what;
  ASSERT_EQ(actual.height, reference.height) << what;
  int mismatches = 0;
  std::ostringstream first;
  for (int32_t y = 0; y < static_cast<int32_t>(reference.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(reference.width); ++x) {
      for (int c = 0; c < 4; ++c) {
        const float expected = reference(x, y)[c];
        float neighbour = 0;
        // A caller-supplied difference, 0 included, replaces the search; a negative one means the
        // 3 x 3 texels around the reference texel are searched, leaving out those outside the
        // picture.
        if (tolerance.sampled && tolerance.sourceDifference >= 0) {
          neighbour = tolerance.sourceDifference;
        } else if (tolerance.sampled) {
          for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
              if (reference.inside(x + dx, y + dy)) {
                neighbour = std::max(neighbour, std::abs(reference(x + dx, y + dy)[c] - expected));
              }
            }
          }
        }
        const float got = actual(x, y)[c];
        // Written as a negated "within" test so that a NaN, for which each comparison is false,
        // counts as a mismatch.
        if (!(std::abs(got - expected) <= allowedError(expected, tolerance, neighbour))) {
          if (++mismatches <= 5)
            first << "\n  (" << x << ", " << y << ") channel " << c << ": " << got << " expected " << expected;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << what << first.str();
}

void SampleSum::add(const Image& source, float x, float y, float weight, bool clamp) {
  constexpr float kEdge = 1.0f / 1000;
  // Truncation goes toward zero, so -0.4 reads column 0, not -1. Near an edge the two columns
  // differ: x = 5.0005 gives 4 and 5, while x = 5.5 gives 5 twice.
  const int32_t xs[2] = {static_cast<int32_t>(x - kEdge), static_cast<int32_t>(x + kEdge)};
  const int32_t ys[2] = {static_cast<int32_t>(y - kEdge), static_cast<int32_t>(y + kEdge)};
  Pixel lo{}, hi{};
  bool first = true;
  for (const int32_t sy : ys) {
    for (const int32_t sx : xs) {
      const Pixel p = clamp ? source.clamped(sx, sy) : source.at(sx, sy);
      for (int c = 0; c < 4; ++c) {
        // The first texel seeds both limits; starting from zero would pull the low limit down to 0
        // for positive pictures.
        lo[c] = first ? p[c] : std::min(lo[c], p[c]);
        hi[c] = first ? p[c] : std::max(hi[c], p[c]);
      }
      first = false;
    }
  }
  for (int c = 0; c < 4; ++c) {
    // The weight must not be negative, or the low and high sums would change places.
    low[c] += weight * lo[c];
    high[c] += weight * hi[c];
  }
}

void SampleSum::store(ImageBounds& bounds, int32_t x, int32_t y, float divide) const {
  for (int c = 0; c < 4; ++c) {
    // Despite its name, divide is multiplied in: callers pass the reciprocal, such as 1 / n for n
    // samples of weight 1.
    bounds.low(x, y)[c] = low[c] * divide;
    bounds.high(x, y)[c] = high[c] * divide;
  }
}

void expectWithin(const Image& actual, const ImageBounds& bounds, const Tolerance& tolerance, const std::string& what) {
  ASSERT_EQ(actual.width, bounds.low.width) << what;
  ASSERT_EQ(actual.height, bounds.low.height) << what;
  int mismatches = 0;
  std::ostringstream first;
  for (int32_t y = 0; y < static_cast<int32_t>(actual.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(actual.width); ++x) {
      for (int c = 0; c < 4; ++c) {
        const float lo = bounds.low(x, y)[c], hi = bounds.high(x, y)[c], got = actual(x, y)[c];
        // Each limit is widened by its own allowance. No neighbour difference is passed, so only
        // the store count of the tolerance has an effect here. NaN fails, as in expectImage.
        if (!(got >= lo - allowedError(lo, tolerance) && got <= hi + allowedError(hi, tolerance))) {
          if (++mismatches <= 5) {
            first << "\n  (" << x << ", " << y << ") channel " << c << ": " << got << " expected " << lo << " .. "
                  << hi;
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << what << first.str();
}

Image boxPassReference(const Image& source, bool horizontal, int32_t radius, int32_t mode) {
  if (radius <= 0) return source;
  uint32_t width = source.width;
  uint32_t height = source.height;
  // Only the axis being blurred grows, by the radius on both sides, up to the limit: 100 with
  // radius 3 becomes 106, but 16380 becomes 16384.
  if (mode == 0) (horizontal ? width : height) = std::min<uint32_t>((horizontal ? width : height) + 2 * radius, 16384);
  // Half the growth actually obtained, so the picture stays centred when the limit cuts in: 3 in
  // the first case above, 2 in the second. Output index i corresponds to source index i - shift.
  const int32_t shift =
      horizontal ? static_cast<int32_t>(width - source.width) / 2 : static_cast<int32_t>(height - source.height) / 2;
  Image out(width, height);
  const float divide = 1.0f / static_cast<float>(2 * radius + 1);
  // Per line, a running sum in double: a reference that does not share the shaders' rounding.
  const int32_t lines = static_cast<int32_t>(horizontal ? height : width);
  const int32_t length = static_cast<int32_t>(horizontal ? width : height);
  std::vector<Pixel> line(static_cast<size_t>(length));
  for (int32_t l = 0; l < lines; ++l) {
    auto read = [&](int32_t i) {
      const int32_t x = horizontal ? i : l;
      const int32_t y = horizontal ? l : i;
      return mode == 2 ? source.clamped(x, y) : source.at(x, y);
    };
    double sum[4] = {0, 0, 0, 0};
    // Primes the sum with the first window except its last texel. With radius 1 and shift 0 that
    // is texels -1 and 0; the loop below then adds texel 1, stores the mean of three and drops
    // texel -1.
    for (int32_t j = -shift - radius; j < radius - shift; ++j) {
      const Pixel p = read(j);
      for (int c = 0; c < 4; ++c) sum[c] += p[c];
    }
    for (int32_t i = 0; i < length; ++i) {
      const Pixel add = read(i - shift + radius);
      for (int c = 0; c < 4; ++c) sum[c] += add[c];
      Pixel& o = horizontal ? out(i, l) : out(l, i);
      for (int c = 0; c < 4; ++c) o[c] = static_cast<float>(sum[c]) * divide;
      const Pixel sub = read(i - shift - radius);
      for (int c = 0; c < 4; ++c) sum[c] -= sub[c];
    }
  }
  return out;
}

Image blurReference(const Image& source, int32_t size, float aspect, int32_t mode) {
  if (size == 0) return source;
  // Each axis is blurred twice with its size split between the passes, the larger half first: 5
  // becomes radii 3 and 2. A half of 0 makes boxPassReference return its input unchanged. In mode
  // 0 each pass grows the picture that the next one reads.
  const Effect::BlurSizes s = Effect::blurSizes(size, aspect);
  Image image = boxPassReference(source, false, s.v - s.v / 2, mode);
  image = boxPassReference(image, true, s.h - s.h / 2, mode);
  image = boxPassReference(image, false, s.v / 2, mode);
  return boxPassReference(image, true, s.h / 2, mode);
}

namespace {

// The texel index under the addressing mode; -1 for the border.
int32_t addressed(int32_t i, int32_t size, Address mode) {
  switch (mode) {
    case Address::Border: return i < 0 || i >= size ? -1 : i;
    case Address::Clamp: return std::clamp(i, 0, size - 1);
    // The remainder of a negative number is negative in C++, hence the second step: -1 with size 4
    // gives (-1 + 4) % 4 = 3.
    case Address::Wrap: return ((i % size) + size) % size;
    case Address::Mirror: {
      const int32_t period = 2 * size;
      const int32_t m = ((i % period) + period) % period;
      // The edge texel is repeated at the fold: with size 4, index 4 maps to 3, and index -1
      // becomes m = 7 and then 0.
      return m < size ? m : period - 1 - m;
    }
  }
  return -1;
}

}  // namespace

Pixel sampleLinear(const Image& source, float u, float v, Address across, Address down) {
  const float tx = u * static_cast<float>(source.width) - 0.5f;
  const float ty = v * static_cast<float>(source.height) - 0.5f;
  const float fx = std::floor(tx), fy = std::floor(ty);
  const float wx = tx - fx, wy = ty - fy;
  Pixel out{0, 0, 0, 0};
  for (int32_t j = 0; j < 2; ++j) {
    const int32_t y = addressed(static_cast<int32_t>(fy) + j, static_cast<int32_t>(source.height), down);
    for (int32_t i = 0; i < 2; ++i) {
      const int32_t x = addressed(static_cast<int32_t>(fx) + i, static_cast<int32_t>(source.width), across);
      // A border texel adds nothing and the remaining weights are not rescaled, so the sample
      // fades towards transparent at the edge.
      if (x < 0 || y < 0) continue;
      const float weight = (i ? wx : 1 - wx) * (j ? wy : 1 - wy);
      for (int c = 0; c < 4; ++c) out[c] += weight * source(x, y)[c];
    }
  }
  return out;
}

float neighbourDifference(const Image& image) {
  float largest = 0;
  for (int32_t y = 0; y < static_cast<int32_t>(image.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(image.width); ++x) {
      for (int c = 0; c < 4; ++c) {
        // Border texels differ from the transparent outside by their own value.
        largest = std::max(largest, std::abs(image(x, y)[c]));
        // Looking right and down meets each horizontal and vertical pair once; diagonal pairs are
        // not compared.
        if (image.inside(x + 1, y)) largest = std::max(largest, std::abs(image(x + 1, y)[c] - image(x, y)[c]));
        if (image.inside(x, y + 1)) largest = std::max(largest, std::abs(image(x, y + 1)[c] - image(x, y)[c]));
      }
    }
  }
  return largest;
}

void FilterFixture::SetUp() {
  // The base fixture is set up first and torn down last, so the scene and object exist only within
  // its lifetime.
  GpuFixture::SetUp();
  scene = std::make_unique<Edit::Scene>(0, 0);
  scene->width = 1920;
  scene->height = 1080;
  object = std::make_shared<Edit::Object>(nullptr);
  object->start = 0;
  object->end = 99;
  // The context gets a plain pointer; the fixture's unique_ptr keeps the scene alive while the
  // test runs.
  context.scene = scene.get();
  context.setCurrentObject(object);
}

void FilterFixture::TearDown() {
  object.reset();
  scene.reset();
  GpuFixture::TearDown();
}

std::shared_ptr<Media::ResourceBuffer> FilterFixture::upload(const Image& image) {
  return GpuTest::makeImage(image.width, image.height, image.pixels);
}

Image FilterFixture::download(Media::ResourceBuffer& image) {
  Image out;
  out.width = image.width;
  out.height = image.height;
  out.pixels = readPixels(image.texture.get());
  return out;
}

std::shared_ptr<Media::ResourceBuffer> FilterFixture::run(Effect::EffectBase& filter,
                                                          std::shared_ptr<Media::ResourceBuffer> picture) {
  return filter.filterVideo(context, std::move(picture));
}

Image FilterFixture::run(Effect::EffectBase& filter, const Image& picture) {
  // The filter must return a picture, since the result is dereferenced at once. Its size may
  // differ from the input's, and download takes the size from the result.
  std::shared_ptr<Media::ResourceBuffer> result = run(filter, upload(picture));
  return download(*result);
}

RadialReference radialReference(const Image& source, float r, float x, float y, bool fixed) {
  const int32_t w = static_cast<int32_t>(source.width), h = static_cast<int32_t>(source.height);
  const float cx = w * 0.5f + x, cy = h * 0.5f + y;
  // r must stay below 100, where the divisor reaches zero. A point stretched by this factor
  // returns to its old place when moved r percent of the way to the centre: r = 50 gives 2.
  const float stretch = 100.0f / (100.0f - r);
  // The picture's edges stretched away from the centre and rounded, never inside the original.
  // With w = 200, x = 0 and r = 50, cx is 100, left becomes -100 and right 300.
  int32_t left = std::min(static_cast<int32_t>(cx - stretch * cx - 0.5f), 0);
  int32_t top = std::min(static_cast<int32_t>(cy - stretch * cy - 0.5f), 0);
  int32_t right = std::max(w, static_cast<int32_t>(cx - (cx - w) * stretch + 0.5f));
  int32_t bottom = std::max(h, static_cast<int32_t>(cy - (cy - h) * stretch + 0.5f));
  const int32_t gx = std::max(-left, right - w), gy = std::max(-top, bottom - h);
  // The sample count follows the diagonal of the larger growth on each axis, capped at the
  // picture's size, with at least 10. Growths of 100 and 50 give 111.
  const int32_t n = std::max(static_cast<int32_t>(std::hypot(float(std::min(gx, w)), float(std::min(gy, h)))), 10);
  const float step = r * 0.01f / n;
  // The bounds are reset only after n is computed, so a fixed-size output uses as many samples as
  // a grown one.
  if (fixed) {
    left = top = 0;
    right = w;
    bottom = h;
  }
  RadialReference ref{ImageBounds(right - left, bottom - top), left, top, n};
  for (int32_t oy = 0; oy < bottom - top; ++oy) {
    for (int32_t ox = 0; ox < right - left; ++ox) {
      // The output pixel's centre in source coordinates; left and top are zero or negative in a
      // grown image.
      const float qx = ox + 0.5f + left, qy = oy + 0.5f + top;
      const float dx = (cx - qx) * step, dy = (cy - qy) * step;
      SampleSum sum;
      // Walks from the pixel towards the centre. The last sample stops one step short of r percent
      // of the distance, and positions outside the source add transparency.
      for (int32_t i = 0; i < n; ++i) sum.add(source, qx + dx * i, qy + dy * i, 1);
      sum.store(ref.bounds, ox, oy, 1.0f / n);
    }
  }
  return ref;
}

}  // namespace FilterTest
