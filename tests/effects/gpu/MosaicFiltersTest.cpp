/*
 * Checks the mosaic, noise reduction and deinterlace filters against plain CPU loops that compute
 * each pixel directly from the source picture. Each test sets the filter's values, runs it through
 * the fixture and compares the result with its reference within a small tolerance. Some results
 * are also checked without the reference, such as block means worked out by hand, copied rows or
 * unchanged alpha, so a mistake shared by filter and reference can still show. The pictures are
 * made by formula and come out the same on every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/filters/MosaicFilters.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

class MosaicFiltersTest : public FilterTest::FilterFixture {};

// Each pixel takes the mean of its a x a cell of the centred grid, edge pixels repeated where the
// cell leaves the picture; tiles darken the right and bottom edge of a cell and lighten the left
// and top.
Image mosaicReference(const Image& source, int32_t a, bool tiled) {
  const int32_t w = static_cast<int32_t>(source.width);
  const int32_t h = static_cast<int32_t>(source.height);
  // The remainder is taken over two cells so that the cells lie evenly around the centre: for
  // width 64 and a = 5 it is 64 % 10 / 2 = 2, with cell borders at 2, 7, ... 62. For a = 50 it is
  // 32, a border through the middle.
  const int32_t offX = (w % (2 * a)) / 2;
  const int32_t offY = (h % (2 * a)) / 2;
  Image out(source.width, source.height);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Adding a - offX makes the partly visible first cell number 0 and keeps the value positive.
      // With a = 5 and offX = 2, columns 0 and 1 fall into cell 0 and column 2 starts cell 1.
      const int32_t cx = static_cast<int32_t>(std::floor((x + 0.5f + static_cast<float>(a - offX)) / a));
      const int32_t cy = static_cast<int32_t>(std::floor((y + 0.5f + static_cast<float>(a - offY)) / a));
      Pixel sum{0, 0, 0, 0};
      for (int32_t j = 0; j < a; ++j) {
        for (int32_t i = 0; i < a; ++i) {
          // Turns the cell number back into picture columns and rows. Cell 0 of that example
          // begins at column -3, and its three columns outside repeat column 0.
          const Pixel p = source.clamped(cx * a + offX - a + i, cy * a + offY - a + j);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      // Repeated edge pixels count in full, so the divisor is the whole cell everywhere.
      for (float& v : sum) v /= static_cast<float>(a * a);
      if (tiled) {
        const float qx = x + 0.5f + static_cast<float>(a - offX);
        const float qy = y + 0.5f + static_cast<float>(a - offY);
        auto cellOf = [&](float q) { return static_cast<int32_t>(std::floor(q / a)); };
        float k = 1;
        // A pixel is on the right or bottom edge if the next one belongs to another cell. This is
        // asked first, so a corner that also touches the left or top edge is darkened and not
        // lightened.
        if (cellOf(qx + 1) != cx || cellOf(qy + 1) != cy) {
          k = 0.75f;
        } else if (cellOf(qx - 1) != cx || cellOf(qy - 1) != cy) {
          k = 1.25f;
        }
        // Alpha keeps the plain mean; only the colour gets the relief.
        for (int c = 0; c < 3; ++c) sum[c] *= k;
      }
      out(x, y) = sum;
    }
  }
  return out;
}

TEST_F(MosaicFiltersTest, MosaicCellsAreTheMeansOfTheCentredGrid) {
  auto filter = makeFilter<Effect::MosaicFilter>();
  const Image picture = FilterTest::distinctImage();
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  // These sizes amount to a cell of one pixel or none, and the filter hands back the uploaded
  // picture itself.
  for (const double size : {1.0, 1.4, 0.0}) {
    filter->size.setValue(size, 0);
    EXPECT_EQ(run(*filter, uploaded).get(), uploaded.get()) << size;
  }
  // Even and odd cells, sizes that divide the picture and sizes that do not, and one cell larger
  // than the picture is high.
  for (const int32_t a : {2, 5, 7, 12, 50}) {
    for (const bool tiled : {false, true}) {
      filter->size.setValue(a, 0);
      filter->tiled.value = tiled;
      FilterTest::expectImage(run(*filter, picture), mosaicReference(picture, a, tiled), {3},
                              "size " + std::to_string(a) + (tiled ? " tiled" : ""));
    }
  }
  // 4 x 4 at 2: the four 2 x 2 block means.
  filter->tiled.value = false;
  filter->size.setValue(2, 0);
  const Image small = FilterTest::distinctImage(4, 4);
  const Image blocks = run(*filter, small);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      // Whole-number division finds the first pixel of the block: 3 / 2 * 2 is 2.
      const int32_t bx = x / 2 * 2;
      const int32_t by = y / 2 * 2;
      for (int c = 0; c < 4; ++c) {
        const float mean =
            (small(bx, by)[c] + small(bx + 1, by)[c] + small(bx, by + 1)[c] + small(bx + 1, by + 1)[c]) / 4;
        EXPECT_NEAR(blocks(x, y)[c], mean, 2e-3f) << x << ", " << y;
      }
    }
  }
  // 5 x 5 at 2: the grid starts at the corner, and the last row and column repeat the edge
  // instead of averaging in transparency.
  const Image five = FilterTest::distinctImage(5, 5);
  const Image edge = run(*filter, five);
  // The last cell covers columns and rows 4 and 5. Everything beyond 4 repeats the corner, so the
  // mean is the corner pixel itself.
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(edge(4, 4)[c], five(4, 4)[c], 2e-3f);
  for (int c = 0; c < 4; ++c) {
    // Rows 0 and 1 are both inside, and column 5 repeats column 4, which leaves the mean of two
    // pixels.
    EXPECT_NEAR(edge(4, 0)[c], (five(4, 0)[c] + five(4, 1)[c]) / 2, 2e-3f);
  }
}

Image reductionReference(const Image& source, int32_t r, float strength, float threshold) {
  // Strength is a percentage shared out over the whole window: a range of 2 has 25 positions, so
  // at 100 each difference counts 0.04.
  const float level = strength * 0.01f / static_cast<float>((2 * r + 1) * (2 * r + 1));
  const float limit = threshold / 512.0f;
  Image out(source.width, source.height);
  for (int32_t y = 0; y < static_cast<int32_t>(source.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(source.width); ++x) {
      const Pixel s = source(x, y);
      // Nearly transparent pixels are copied before any sum is taken.
      if (s[3] < 0.001f) {
        out(x, y) = s;
        continue;
      }
      float sum[3] = {0, 0, 0};
      for (int32_t j = -r; j <= r; ++j) {
        for (int32_t i = -r; i <= r; ++i) {
          const Pixel n = source.at(x + i, y + j);
          for (int c = 0; c < 3; ++c) {
            const float d = n[c] - s[c];
            const float m = std::abs(d);
            // The weight equals the difference up to the limit, then falls back to 0 at twice the
            // limit, so strong edges are left alone. With threshold 20 the limit is about 0.039: a
            // difference of 0.03 counts in full, 0.05 as about 0.028, and 0.08 not at all. A limit
            // of 0 gives 0 throughout.
            float w = std::max(m - std::max(2 * (m - limit), 0.0f), 0.0f);
            // Neither alpha may be exceeded, so a transparent neighbour adds nothing.
            w = std::min({w, s[3], n[3]});
            // The weight was made from the absolute difference, so the direction is put back here.
            sum[c] += d >= 0 ? w : -w;
          }
        }
      }
      out(x, y) = {s[0] + sum[0] * level, s[1] + sum[1] * level, s[2] + sum[2] * level, s[3]};
    }
  }
  return out;
}

// A picture with small differences between neighbours (so that the threshold matters) and
// transparent texels.
Image noisyImage(int32_t width = 64, int32_t height = 48) {
  Image picture(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Every seventh diagonal is transparent, the rest has an alpha from 12/16 to 1.
      const float a = (x + y) % 7 == 0 ? 0.0f : static_cast<float>(12 + (x * 3 + y) % 5) / 16.0f;
      const float r = 0.5f + static_cast<float>((x * 7 + y * 3) % 9) / 256.0f;
      const float g = 0.25f + static_cast<float>((x * 5 + y * 11) % 13) / 128.0f;
      const float b = static_cast<float>(x % 64) / 64.0f;
      // Colours are stored multiplied by alpha, so the transparent texels are zero in every
      // channel.
      picture(x, y) = {r * a, g * a, b * a, a};
    }
  }
  return picture;
}

TEST_F(MosaicFiltersTest, NoiseReductionPullsTowardsSimilarNeighbours) {
  auto filter = makeFilter<Effect::NoiseReductionFilter>();
  const Image picture = noisyImage();
  struct Case {
    float strength, range, threshold;
  };
  // Covers small and large windows and a wide threshold, then a threshold of 0 and a strength of
  // 0, each of which must switch the effect off alone.
  const Case cases[] = {{100, 2, 20}, {100, 1, 20}, {100, 8, 20}, {60, 3, 200}, {100, 2, 0}, {0, 2, 20}};
  for (const Case& c : cases) {
    filter->strength.setValue(c.strength, 0);
    filter->range.setValue(c.range, 0);
    filter->threshold.setValue(c.threshold, 0);
    const std::string what = "strength " + std::to_string(c.strength) + " range " + std::to_string(c.range) +
                             " threshold " + std::to_string(c.threshold);
    const Image result = run(*filter, picture);
    FilterTest::expectImage(result, reductionReference(picture, static_cast<int32_t>(c.range), c.strength, c.threshold),
                            {2}, what);
    int changed = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      // Alpha never changes and transparent texels are copied.
      ASSERT_EQ(result.pixels[i][3], picture.pixels[i][3]) << what;
      if (picture.pixels[i][3] == 0) {
        ASSERT_EQ(result.pixels[i], picture.pixels[i]) << what;
      }
      if (result.pixels[i] != picture.pixels[i]) ++changed;
    }
    // A threshold or strength of 0 changes nothing; otherwise the picture is smoothed.
    if (c.threshold == 0 || c.strength == 0) {
      EXPECT_EQ(changed, 0) << what;
    } else {
      // Without this count a filter that did almost nothing could pass when the changes are
      // smaller than the tolerance.
      EXPECT_GT(changed, 100) << what;
    }
  }
}

// The pass works through rows in runs of pixels and blocks of rows: a picture whose right edge
// ends inside a run and whose bottom ends inside a block gets every pixel, at every range.
TEST_F(MosaicFiltersTest, NoiseReductionReachesEveryPixelOfAnUnevenPicture) {
  auto filter = makeFilter<Effect::NoiseReductionFilter>();
  const Image picture = noisyImage(77, 13);
  for (int32_t range = 1; range <= 8; ++range) {
    // Only the range is set. The reference is given strength 100 and threshold 20, so the filter
    // must start out with those values.
    filter->range.setValue(range, 0);
    FilterTest::expectImage(run(*filter, picture), reductionReference(picture, range, 100, 20), {2},
                            "range " + std::to_string(range));
  }
}

TEST_F(MosaicFiltersTest, DeinterlaceRebuildsOneFieldOrBlendsBoth) {
  auto filter = makeFilter<Effect::DeinterlaceFilter>();
  // Nine rows make the last one even, so type 1 has to rebuild both the first and the last row,
  // where one neighbour is missing and the row itself takes its place.
  const Image picture = FilterTest::distinctImage(16, 9);
  for (int32_t type = 0; type <= 2; ++type) {
    filter->method.value = type;
    Image reference(picture.width, picture.height);
    for (int32_t y = 0; y < 9; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        const Pixel above = picture.clamped(x, y - 1);
        const Pixel below = picture.clamped(x, y + 1);
        const Pixel s = picture(x, y);
        Pixel p;
        for (int c = 0; c < 4; ++c) {
          // Blending weighs the rows above, here and below as 1/4, 1/2 and 1/4.
          if (type == 2) {
            p[c] = (2 * s[c] + above[c] + below[c]) * 0.25f;
          } else {
            // The type is the parity of the rows that stay: type 0 rebuilds the odd rows, type 1
            // the even ones, each as the mean of its two neighbours.
            p[c] = (y & 1) != type ? (above[c] + below[c]) * 0.5f : s[c];
          }
        }
        reference(x, y) = p;
      }
    }
    const Image result = run(*filter, picture);
    FilterTest::expectImage(result, reference, {1}, "type " + std::to_string(type));
    // Type 0 keeps the rows 0, 2, ..., type 1 the rows 1, 3, ....
    if (type < 2) {
      // Checks a kept row exactly: row 2 for type 0 and row 3 for type 1. Type 2 is left out
      // because it recomputes every row.
      EXPECT_EQ(result(3, type + 2), picture(3, type + 2)) << type;
    }
  }
  // One row: both neighbours clamp onto it, so every type returns it.
  const Image row = FilterTest::distinctImage(16, 1);
  for (int32_t type = 0; type <= 2; ++type) {
    filter->method.value = type;
    FilterTest::expectImage(run(*filter, row), row, {1}, "one row, type " + std::to_string(type));
  }
}

}  // namespace
