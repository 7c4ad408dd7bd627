// The frame line, the image composite and the displacement map against references computed on
// the CPU, with their second pictures handed in through a reference-image source of the test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effect/ReferenceImageSource.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/CompositeFilter.h"
#include "effects/filters/DisplacementFilter.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Address;
using FilterTest::Image;
using FilterTest::Pixel;

// Hands out the picture it holds for every media and mask request (none: the file did not load),
// and records the mask size asked for.
class HeldImageSource : public Effect::ReferenceImageSource {
 public:
  // Ignores which mask is asked for. The recorded size lets a test see how large the filter wanted
  // the map.
  std::shared_ptr<Media::ResourceBuffer> getMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&,
                                                      int32_t width, int32_t height) override {
    maskWidth = width;
    maskHeight = height;
    return image;
  }
  // Counts the prefetch calls for masks and media together; the calls that fetch a picture leave
  // the count alone.
  void requestMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&) override { ++requests; }
  std::shared_ptr<Media::ResourceBuffer> getMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&,
                                                       bool loop) override {
    lastLoop = loop;
    return image;
  }
  void requestMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&, bool) override {
    ++requests;
  }

  std::shared_ptr<Media::ResourceBuffer> image;
  int32_t maskWidth = 0, maskHeight = 0;
  int requests = 0;
  bool lastLoop = false;
};

class CompositeFilterTest : public FilterTest::FilterFixture {
 protected:
  // The source is installed after the base set-up and taken out before the base tear-down. It is a
  // member of the fixture, so a pointer left installed would outlive it.
  void SetUp() override {
    FilterFixture::SetUp();
    Effect::ReferenceImageSource::install(&source);
  }
  void TearDown() override {
    Effect::ReferenceImageSource::install(nullptr);
    // Releases the uploaded picture before the base class takes down what it set up.
    source.image.reset();
    FilterFixture::TearDown();
  }
  // The picture the source hands out (none of these filters writes into it).
  void hold(const Image& image) { source.image = upload(image); }
  // Tolerance for results read between texels. A small error in the reading position shows as a
  // share of the step between neighbours, so the largest allowance depends on the sampled picture.
  FilterTest::Tolerance sampledFrom(const Image& image, int stores = 1) {
    FilterTest::Tolerance t;
    t.stores = stores;
    t.sampled = true;
    t.sourceDifference = FilterTest::neighbourDifference(image);
    return t;
  }
  HeldImageSource source;
};

Pixel scaled(const Pixel& p, float k) { return {p[0] * k, p[1] * k, p[2] * k, p[3] * k}; }
Pixel plus(const Pixel& a, const Pixel& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}; }

// The frame line's formula; the fill is the colour or the pattern tiled from the output's origin.
// An output past the 16384 limit keeps its middle: the frame is laid out at its whole size around
// the centre of what is left.
Image frameReference(const Image& in, int32_t s, int32_t x, int32_t y, int32_t roundness, const Pixel& color,
                     const Image* pattern) {
  const int32_t w = static_cast<int32_t>(in.width), h = static_cast<int32_t>(in.height);
  // The frame width s and the extra x and y count on both sides, and negative extras shrink the
  // output. A 64 x 48 picture with s 4, x 3 and y -2 gives 78 x 52.
  const int32_t outW = w + 2 * s + 2 * x, outH = h + 2 * s + 2 * y;
  // The radius stops at half the shorter side: with s 6 the output is 76 x 60, and a roundness of
  // 1000 becomes 30.
  const float radius = static_cast<float>(std::min(outH / 2, std::min(outW / 2, roundness)));
  const int32_t canvasW = std::min(outW, 16384), canvasH = std::min(outH, 16384);
  Image out(static_cast<uint32_t>(canvasW), static_cast<uint32_t>(canvasH));
  for (int32_t py = 0; py < canvasH; ++py) {
    for (int32_t px = 0; px < canvasW; ++px) {
      const float vx = static_cast<float>(px) + 0.5f, vy = static_cast<float>(py) + 0.5f;
      // Depth from the nearer vertical edge of the uncut frame, 1 at the centre of the outermost
      // column. With a width of 16400 cut to 16384, column 0 starts at depth 9 because eight
      // columns are gone on the left.
      const float ex =
          static_cast<float>(w + 1) / 2 + static_cast<float>(x + s) - std::abs(vx - static_cast<float>(canvasW) / 2);
      const float ey =
          static_cast<float>(h + 1) / 2 + static_cast<float>(y + s) - std::abs(vy - static_cast<float>(canvasH) / 2);
      const float m = std::min(ex, ey);
      const float cx = ex - radius, cy = ey - radius;
      // Inside a corner's square the depth is measured from the arc instead of the sides. With
      // radius 6 the corner texel has cx = cy = -5, so k is 6 - 7.07, below zero, and it stays
      // transparent.
      const float k = cx < 0 && cy < 0 ? std::min(radius - std::sqrt(cx * cx + cy * cy), m) : m;
      if (k < 0) continue;
      const Pixel fill =
          pattern ? (*pattern)(px % static_cast<int32_t>(pattern->width), py % static_cast<int32_t>(pattern->height))
                  : color;
      // Depth beyond the inner side of the band; below zero the texel shows the frame alone, faded
      // over its outermost pixel.
      const float t = k - static_cast<float>(s);
      if (t < 0) {
        out(px, py) = scaled(fill, std::min(k, 1.0f));
        continue;
      }
      // Fades from frame to picture over one pixel. The frame's share is limited by s, so with s 0
      // nothing is mixed in and the picture comes out as it was.
      const float a = std::min(t, 1.0f);
      // With x above 0 the position can lie outside the picture: s 4 and x 3 start the picture at
      // column 7, while the band ends at 4. Halving the integer difference puts the odd column of
      // a cut on the right.
      out(px, py) = plus(scaled(in.at(px - (canvasW - w) / 2, py - (canvasH - h) / 2), a),
                         scaled(fill, std::min(static_cast<float>(s), 1.0f) * (1 - a)));
    }
  }
  return out;
}

// Offers green for any colour item. The expected frame keeps the item's own colour, so a frame
// that followed the override would fail the comparison.
struct IgnoredOverride : Effect::ColorOverride {
  std::array<float, 4> overrideColor(const Effect::EffectItemColor&, const Effect::EffectContext&) const override {
    return {0, 1, 0, 1};
  }
};

TEST_F(CompositeFilterTest, FrameLineDrawsTheBandAroundThePicture) {
  const Image in = FilterTest::distinctImage();
  Image pattern(5, 3);
  for (int32_t yy = 0; yy < 3; ++yy) {
    for (int32_t xx = 0; xx < 5; ++xx)
      pattern(xx, yy) = {0.125f * static_cast<float>(xx), 0.25f * static_cast<float>(yy), 0.5f, 1};
  }
  struct Case {
    const char* what;
    int32_t s, x, y, round;
    bool withPattern;
  };
  const Case cases[] = {
      {"defaults", 10, 0, 0, 0, false},
      {"grown and rounded", 4, 3, -2, 6, false},
      {"roundness beyond half the shorter side", 6, 0, 0, 1000, false},
      {"pattern", 5, 1, 1, 3, true},
      {"wide band inside a shrunk box", 8, -5, 0, 0, false},
  };
  IgnoredOverride override;
  for (const Case& c : cases) {
    auto filter = makeFilter<Effect::FrameLineFilter>();
    filter->size.setValue(c.s, 0);
    filter->x.setValue(c.x, 0);
    filter->y.setValue(c.y, 0);
    filter->roundness.setValue(c.round, 0);
    filter->color.red = 255;
    filter->color.green = 128;
    filter->color.blue = 0;
    // The source belongs to the fixture, so a case without a pattern starts with no picture held.
    source.image = nullptr;
    if (c.withPattern) {
      filter->pattern.path = L"/pattern.png";
      hold(pattern);
    }
    context.colorOverride = &override;
    const Image out = run(*filter, in);
    // The override lives in this test's scope and the context in the fixture, so the pointer is
    // taken back right after the run.
    context.colorOverride = nullptr;
    FilterTest::expectImage(
        out, frameReference(in, c.s, c.x, c.y, c.round, {1, 128 / 255.0f, 0, 1}, c.withPattern ? &pattern : nullptr),
        {2}, c.what);
    if (c.withPattern) {
      EXPECT_TRUE(source.lastLoop) << "patterns loop";
    }
  }
}

// Grown past 16384 the output is cut around the picture's middle (an odd cut leaves the extra
// column on the right), and the cut is said once per object.
TEST_F(CompositeFilterTest, FrameLineIsCutAroundItsMiddleAtTheSizeLimit) {
  // The last case grows to 11 x 16389: 16375 + 2 * 4 + 2 * 3. Cutting 5 rows moves the picture's
  // first row from 7 to 4.
  struct Case {
    const char* what;
    uint32_t width, height;
    int32_t s, x, y;
  } const cases[] = {
      {"even cut across", 16380, 4, 10, 0, 0},
      {"odd cut across", 16377, 4, 10, 0, 0},
      {"odd cut down, grown further down", 3, 16375, 4, 0, 3},
  };
  for (const Case& c : cases) {
    const Image in = FilterTest::distinctImage(c.width, c.height);
    auto filter = makeFilter<Effect::FrameLineFilter>();
    filter->size.setValue(c.s, 0);
    filter->x.setValue(c.x, 0);
    filter->y.setValue(c.y, 0);
    filter->color.red = 255;
    filter->color.green = 0;
    filter->color.blue = 0;
    const Image out = run(*filter, in);
    EXPECT_EQ(std::max(out.width, out.height), 16384u) << c.what;
    FilterTest::expectImage(out, frameReference(in, c.s, c.x, c.y, 0, {1, 0, 0, 1}, nullptr), {2}, c.what);
  }
  // Three filters were cut on one object, and a single line is expected. It carries the sizes of
  // the first case: 16380 + 20 by 4 + 20.
  const std::vector<std::string> before = linesOf("Effect::Filter::growWithinLimit");
  ASSERT_EQ(before.size(), 1u) << "once for the fixture's object";
  EXPECT_EQ(before[0], "枠線: the picture grown to 16400 x 24 is cut to 16384 x 24 around its middle");
}

TEST_F(CompositeFilterTest, FrameLineEdgeCases) {
  const Image in = FilterTest::distinctImage();
  auto filter = makeFilter<Effect::FrameLineFilter>();
  filter->size.setValue(0, 0);
  FilterTest::expectImage(run(*filter, in), in, {1}, "zeros give the input");

  filter->size.setValue(10, 0);
  // The output width is 64 + 2 * 10 - 2 * 42 = 0, so there is nothing to draw and no picture comes
  // back.
  filter->x.setValue(-42, 0);  // -(64 / 2 + 10)
  EXPECT_EQ(run(*filter, upload(in)), nullptr);

  // A pattern that does not load: the solid frame.
  filter->x.setValue(0, 0);
  filter->pattern.path = L"/missing.png";
  source.image = nullptr;
  // No colour is set in this test, so the white frame also checks the item's default.
  FilterTest::expectImage(run(*filter, in), frameReference(in, 10, 0, 0, 0, {1, 1, 1, 1}, nullptr), {2},
                          "unreadable pattern");
}

// The composite's source sample (supersampled when it is shrunk) and the blend of each mode.
Image compositeReference(const Image& object, const Image& src, float k, float x, float y, int32_t mode, bool tile) {
  const float sw = static_cast<float>(src.width), sh = static_cast<float>(src.height);
  // Maps the object's centre moved by x to the centre of the source. For a 64 wide object, a 10
  // wide source, k 1 and x 5, ox is -32, so position 37 reads source position 5.
  const float ox = sw / 2 - (static_cast<float>(object.width) / 2 + x) / k;
  const float oy = sh / 2 - (static_cast<float>(object.height) / 2 + y) / k;
  const float scale = 1 / k;
  const Address address = tile ? Address::Wrap : Address::Border;
  Image out(object.width, object.height);
  for (int32_t py = 0; py < static_cast<int32_t>(object.height); ++py) {
    for (int32_t px = 0; px < static_cast<int32_t>(object.width); ++px) {
      const float u = ((static_cast<float>(px) + 0.5f) * scale + ox) / sw;
      const float v = ((static_cast<float>(py) + 0.5f) * scale + oy) / sh;
      Pixel c{0, 0, 0, 0};
      // Near full size or enlarged, one output texel covers about one source texel or less, and
      // one linear sample is enough.
      if (scale < 1.05f) {
        c = FilterTest::sampleLinear(src, u, v, address, address);
      } else {
        // Grid points per side grow with the shrinking: zoom 40 gives scale 2.5 and 2.75 cut to 2,
        // so four samples. The limit of 16 is reached at scale 29.
        const int32_t n = std::min(static_cast<int32_t>(scale * 0.5f + 1.5f), 16);
        // Size of one output texel in source coordinates; the grid's points are spread evenly over
        // this area around u and v.
        const float fu = scale / sw, fv = scale / sh;
        for (int32_t j = 0; j < n; ++j) {
          for (int32_t i = 0; i < n; ++i) {
            c = plus(c,
                     FilterTest::sampleLinear(
                         src, u - fu / 2 + fu * (static_cast<float>(i) + 0.5f) / static_cast<float>(n),
                         v - fv / 2 + fv * (static_cast<float>(j) + 0.5f) / static_cast<float>(n), address, address));
          }
        }
        c = scaled(c, 1.0f / static_cast<float>(n * n));
      }
      const Pixel d = object(px, py);
      // Taken from the colour as multiplied by alpha, so a place outside an untiled source has
      // luminance 0.
      const float luma = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
      Pixel& o = out(px, py);
      // Modes 0 and 1 put the source over or behind the object, and 2 keeps it inside the object's
      // alpha. Mode 3 multiplies the colours by the luminance and makes it the new alpha, while 4
      // scales all four channels by it.
      switch (mode) {
        case 0: o = plus(c, scaled(d, 1 - c[3])); break;
        case 1: o = plus(d, scaled(c, 1 - d[3])); break;
        case 2: o = scaled(c, d[3]); break;
        case 3: o = {d[0] * luma, d[1] * luma, d[2] * luma, luma}; break;
        default: o = scaled(d, luma); break;
      }
    }
  }
  return out;
}

TEST_F(CompositeFilterTest, ImageCompositeBlendsTheSourceInEachMode) {
  const Image object = FilterTest::distinctImage();
  const Image src = FilterTest::distinctImage(10, 7);
  struct Case {
    const char* what;
    float zoom, x, y;
    int32_t mode;
    bool tile;
  };
  const Case cases[] = {
      {"over, once, moved", 100, 5, -3, 0, false},
      {"behind, tiled", 100, 0, 0, 1, true},
      {"colour inside the shape, enlarged", 250, -4, 2, 2, true},
      {"luminance as alpha, shrunk (supersampled)", 40, 0, 0, 3, true},
      {"luminance multiplied, once", 150, 10, 5, 4, false},
  };
  for (const Case& c : cases) {
    auto filter = makeFilter<Effect::ImageComposite>();
    filter->zoom.setValue(c.zoom, 0);
    filter->x.setValue(c.x, 0);
    filter->y.setValue(c.y, 0);
    filter->mode.value = c.mode;
    filter->tile.value = c.tile;
    // Always the opposite of tile, so a filter that passed on the wrong switch as the loop flag
    // would be noticed.
    filter->loop.value = !c.tile;
    filter->image.path = L"/source.png";
    hold(src);
    std::shared_ptr<Media::ResourceBuffer> picture = upload(object);
    std::shared_ptr<Media::ResourceBuffer> out = run(*filter, picture);
    EXPECT_EQ(out, picture) << c.what << ": drawn into the object's picture";
    EXPECT_EQ(source.lastLoop, !c.tile) << c.what << ": the source time loops as ループ再生 says";
    FilterTest::expectImage(download(*out), compositeReference(object, src, c.zoom / 100, c.x, c.y, c.mode, c.tile),
                            sampledFrom(src, 2), c.what);
  }
}

TEST_F(CompositeFilterTest, ImageCompositeEdgeCases) {
  const Image object = FilterTest::distinctImage();
  auto filter = makeFilter<Effect::ImageComposite>();
  // The same buffer goes through all three refusals, so a change made by one of them would still
  // show in the later comparisons.
  std::shared_ptr<Media::ResourceBuffer> picture = upload(object);
  // A picture is ready although the item names no file or scene; the filter must decide by the
  // item and leave it unused.
  hold(FilterTest::distinctImage(8, 8));
  EXPECT_EQ(run(*filter, picture), picture) << "no source";
  FilterTest::expectImage(download(*picture), object, {0}, "no source: unchanged");
  filter->image.path = L"/source.png";
  // The reading positions divide by the zoom, so at 0 there is no mapping and the object has to
  // stay as it is.
  filter->zoom.setValue(0, 0);
  EXPECT_EQ(run(*filter, picture), picture) << "zoom 0";
  FilterTest::expectImage(download(*picture), object, {0}, "zoom 0: unchanged");
  filter->zoom.setValue(100, 0);
  source.image = nullptr;
  EXPECT_EQ(run(*filter, picture), picture) << "a source that does not load";
  FilterTest::expectImage(download(*picture), object, {0}, "unloaded source: unchanged");

  // Mode 2 on a transparent object: the colours stay inside its (empty) shape.
  hold(FilterTest::distinctImage(8, 8));
  filter->mode.value = 2;
  const Image clear(64, 48);
  FilterTest::expectImage(run(*filter, clear), clear, {0}, "mode 2 on a transparent object");

  // Mode 4 with a source of luminance 0.5 halves every channel.
  Image grey(8, 8, {0.5f, 0.5f, 0.5f, 1});
  // The luminance is 0.5 * (0.299 + 0.587 + 0.114) = 0.5. The test does not set tile, so a half
  // expected over the whole object rests on the default repeating the 8 x 8 source.
  hold(grey);
  filter->mode.value = 4;
  Image half(64, 48);
  for (size_t i = 0; i < half.pixels.size(); ++i) half.pixels[i] = scaled(object.pixels[i], 0.5f);
  FilterTest::expectImage(run(*filter, object), half, {2}, "mode 4 at luminance 0.5");
}

// Filled by position, so the order of the fields matters to each case list. Method 0 uses the
// moves, 1 the scale and its aspect, and 2 the turn; the others are ignored. Rotation is in
// degrees, the scale, aspects and turn in percent.
struct DisplacementCase {
  const char* what;
  int32_t method;
  float x, y, rotation, size, aspect;
  float moveX, moveY, scale, scaleAspect, turn;
  bool fit;
};

// The displacement's shaders on the CPU: the map value at the pixel's four corners, the box they
// displace the pixel to, one sample or the mean of a grid over it.
Image displacementReference(const Image& in, const Image& map, const DisplacementCase& c) {
  const float w = static_cast<float>(in.width), h = static_cast<float>(in.height);
  const float g = c.aspect * 0.01f;
  // The size is the drawn length of the map's longer side: 32 for a 16 x 16 map draws each of its
  // texels 2 pixels wide.
  const float mapScale = c.size / static_cast<float>(std::max(map.width, map.height));
  float e = w, f = h;
  // Fitting takes the object's size and skips the aspect. Otherwise a positive aspect narrows the
  // map and a negative one flattens it: 40 turns a width of 32 into 19.2.
  if (!c.fit) {
    e = static_cast<float>(map.width) * mapScale;
    f = static_cast<float>(map.height) * mapScale;
    if (g > 0) e *= 1 - g;
    if (g < 0) f *= 1 + g;
  }
  float lenX = 0, lenY = 0;
  // Chosen so that the strongest map value, 0.5, scales as named. For s 0.2 the result is -0.333,
  // half of it moves the reading position to 0.833 of its distance, and the picture is enlarged
  // 1.2 times. For -0.2 the position moves out to 1.2.
  const auto hs = [](float s) { return s > 0 ? 2 / (s + 1) - 2 : -2 * s; };
  if (c.method == 0) {
    // Map values reach 0.5 either way, so doubling makes a full value read exactly moveX pixels
    // away.
    lenX = 2 * c.moveX;
    lenY = 2 * c.moveY;
  } else if (c.method == 1) {
    // The aspect weakens one axis: scale 20 with aspect 30 leaves 0.14 across and 0.2 down.
    const float v = c.scale * 0.01f, q = c.scaleAspect * 0.01f;
    lenX = hs(q > 0 ? v * (1 - q) : v);
    lenY = hs(q < 0 ? v * (q + 1) : v);
  } else {
    // The factor is minus 4 pi, so a full map value of 0.5 at turn 100 is one whole revolution,
    // and turn 10 gives 36 degrees.
    lenX = c.turn * 0.01f * -12.566370614f;
  }
  const float theta = c.rotation * 3.14159265f / 180, sn = std::sin(theta), cs = std::cos(theta);
  // Takes a position relative to the map's centre and turns it into the map's axes. Without
  // rotation the two halves cancel and u is px / e + 0.5.
  const auto mapCoordinate = [&](float px, float py, float& u, float& v) {
    const float qx = px + 0.5f, qy = py + 0.5f;
    u = (qx * cs + qy * sn - 0.5f) / e + 0.5f;
    v = (-qx * sn + qy * cs - 0.5f) / f + 0.5f;
  };
  // Subtracting half the alpha makes mid grey the rest position and gives zero outside the map,
  // where the border is transparent, so those pixels stay in place.
  const auto mapValue = [&](float u, float v, float& dx, float& dy) {
    const Pixel m = FilterTest::sampleLinear(map, u, v, Address::Border, Address::Border);
    dx = m[0] - 0.5f * m[3];
    dy = m[1] - 0.5f * m[3];
  };
  const auto sample = [&](float x, float y) {
    return FilterTest::sampleLinear(in, x / w, y / h, Address::Border, Address::Border);
  };
  Image out(in.width, in.height);
  for (int32_t py = 0; py < static_cast<int32_t>(in.height); ++py) {
    for (int32_t px = 0; px < static_cast<int32_t>(in.width); ++px) {
      const float vx = static_cast<float>(px) + 0.5f, vy = static_cast<float>(py) + 0.5f;
      const float Px = vx - w / 2 - c.x, Py = vy - h / 2 - c.y;
      float lox = 1e30f, loy = 1e30f, hix = -1e30f, hiy = -1e30f;
      for (int32_t corner = 0; corner < 4; ++corner) {
        const float cx = static_cast<float>(corner & 1), cy = static_cast<float>(corner >> 1);
        float dx = 0, dy = 0;
        if (c.method < 2) {
          float u = 0, v = 0;
          mapCoordinate(Px, Py, u, v);
          mapValue(u + cx / e, v + cy / f, dx, dy);
          dx *= lenX;
          dy *= lenY;
          // Multiplying by the distance from the centre turns the shift into a scaling about that
          // centre.
          if (c.method == 1) {
            dx *= Px;
            dy *= Py;
          }
        } else {
          // Here the pixel's corners themselves are turned. At angle 0 they give offsets from -0.5
          // to 0.5, a box of size 1, which stays under the 1.05 limit and is read with one sample.
          const float qx = Px + cx, qy = Py + cy;
          float u = 0, v = 0, angle = 0, unused = 0;
          mapCoordinate(qx, qy, u, v);
          mapValue(u, v, angle, unused);
          angle *= lenX;
          dx = qx * std::cos(angle) - qy * std::sin(angle) - Px - 0.5f;
          dy = qx * std::sin(angle) + qy * std::cos(angle) - Py - 0.5f;
        }
        lox = std::min(lox, dx);
        loy = std::min(loy, dy);
        hix = std::max(hix, dx);
        hiy = std::max(hiy, dy);
      }
      const float sx = vx + (lox + hix) / 2, sy = vy + (loy + hiy) / 2;
      const float zx = hix - lox, zy = hiy - loy;
      if (zx < 1.05f && zy < 1.05f) {
        out(px, py) = sample(sx, sy);
        continue;
      }
      // In the case that moves by 50, neighbouring map readings differ by 0.025, which times 100
      // makes a box 2.5 wide and gives two samples across. Down it is 0.4 and gives one.
      const int32_t nx = std::min(static_cast<int32_t>(zx * 0.5f + 1.5f), 16);
      const int32_t ny = std::min(static_cast<int32_t>(zy * 0.5f + 1.5f), 16);
      Pixel sum{0, 0, 0, 0};
      for (int32_t j = 0; j < ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
          sum = plus(sum, sample(sx - zx / 2 + zx * (static_cast<float>(i) + 0.5f) / static_cast<float>(nx),
                                 sy - zy / 2 + zy * (static_cast<float>(j) + 0.5f) / static_cast<float>(ny)));
        }
      }
      out(px, py) = scaled(sum, 1.0f / static_cast<float>(nx * ny));
    }
  }
  return out;
}

// Sets every item the cases vary and turns blur off, so a filter from here reads the map as held
// unless a test sets the blur afterwards.
std::shared_ptr<Effect::DisplacementFilter> displacement(const DisplacementCase& c) {
  auto filter = std::make_shared<Effect::DisplacementFilter>();
  filter->createResource();
  filter->method.value = c.method;
  filter->x.setValue(c.x, 0);
  filter->y.setValue(c.y, 0);
  filter->rotation.setValue(c.rotation, 0);
  filter->size.setValue(c.size, 0);
  filter->aspect.setValue(c.aspect, 0);
  filter->blur.setValue(0, 0);
  filter->moveX.setValue(c.moveX, 0);
  filter->moveY.setValue(c.moveY, 0);
  filter->scale.setValue(c.scale, 0);
  filter->scaleAspect.setValue(c.scaleAspect, 0);
  filter->turn.setValue(c.turn, 0);
  filter->fitSize.value = c.fit;
  return filter;
}

TEST_F(CompositeFilterTest, DisplacementMovesScalesAndTurnsByTheMap) {
  const Image in = FilterTest::distinctImage();
  // Red across, green down, opaque: displacements from -0.5 to 0.5.
  Image map(16, 16);
  for (int32_t yy = 0; yy < 16; ++yy) {
    for (int32_t xx = 0; xx < 16; ++xx) map(xx, yy) = {static_cast<float>(xx) / 16, static_cast<float>(yy) / 16, 0, 1};
  }
  const DisplacementCase cases[] = {
      {"move", 0, 4, 0, 30, 32, 0, 3, -2, 0, 0, 0, false},
      {"move far (supersampled boxes)", 0, 0, 3, 0, 40, 0, 50, 8, 0, 0, 0, false},
      {"scale", 1, -3, 2, 0, 32, 0, 0, 0, 20, 30, 0, false},
      {"negative scale", 1, 2, -1, 0, 32, 0, 0, 0, -20, 0, 0, false},
      {"negative scale, aspect below 0", 1, 0, 0, 20, 32, 0, 0, 0, -35, -40, 0, false},
      {"turn", 2, 0, 0, 15, 48, 0, 0, 0, 0, 0, 10, false},
      {"aspect narrows the map", 0, 0, 0, 0, 32, 40, 4, 4, 0, 0, 0, false},
      {"fitted to the object despite aspect 100", 0, 0, 0, 0, 32, 100, 2, -3, 0, 0, 0, true},
  };
  for (const DisplacementCase& c : cases) {
    auto filter = displacement(c);
    hold(map);
    const Image out = run(*filter, in);
    // The map is requested as a square of the given size, whatever the aspect or the fitting says.
    EXPECT_EQ(source.maskWidth, static_cast<int32_t>(c.size)) << c.what << ": the map is asked for at its size";
    EXPECT_EQ(source.maskHeight, static_cast<int32_t>(c.size)) << c.what;
    FilterTest::expectImage(out, displacementReference(in, map, c), sampledFrom(in, 2), c.what);
  }
}

// A blurred map much larger than the picture: the picture reads the blurred map where it lies over
// it, inside the map, turned on it, and across the map's edges, where the map is transparent, as it
// reads the whole map blurred by the shared blur and given unblurred at the same drawn size.
TEST_F(CompositeFilterTest, DisplacementReadsTheBlurredMapUnderThePicture) {
  const Image in = FilterTest::distinctImage();
  Image map(240, 180);
  for (int32_t yy = 0; yy < 180; ++yy) {
    for (int32_t xx = 0; xx < 240; ++xx) {
      const float fx = static_cast<float>(xx), fy = static_cast<float>(yy);
      map(xx, yy) = {0.5f + 0.4f * std::sin(fx * 0.37f) * std::cos(fy * 0.23f),
                     0.5f + 0.4f * std::cos(fx * 0.19f + fy * 0.31f), 0, 1};
    }
  }
  // The pattern's steps are shorter than the blur's reach: a texel summed from the wrong part of
  // the map shows.
  constexpr int32_t kSoftness = 8;
  Effect::BuiltinEffectTable table;
  table.provide<Effect::BokashiFilter>(L"ぼかし");
  // Must exist before the first blur and until the last run, as the blur is looked up through it.
  // The table is declared earlier and so outlives it.
  const System::Singleton<Effect::EffectService> effects(table);
  const Image blurred =
      download(*effects.get().getDefaultEffect<Effect::BokashiFilter>().blur(upload(map), kSoftness, 0, 0));
  // The blur adds its reach of 8 on both sides, 240 + 16. The size conversion below is built on
  // this width, so the test stops if it differs.
  ASSERT_EQ(blurred.width, 256u);
  const DisplacementCase cases[] = {
      {"move, inside the map", 0, 17, -9, 0, 240, 0, 6, -5, 0, 0, 0, false},
      {"move, turned map", 0, -11, 14, 33, 240, 0, 4, 7, 0, 0, 0, false},
      {"move, across the right and bottom edges", 0, -110, -85, 0, 240, 0, 5, 5, 0, 0, 0, false},
      {"move, across the left and top edges", 0, 115, 88, 10, 240, 0, -4, 6, 0, 0, 0, false},
      {"scale, map drawn smaller", 1, 6, 3, 0, 180, 0, 0, 0, 25, 0, 0, false},
      {"turn", 2, -8, 12, -20, 240, 0, 0, 0, 0, 0, 12, false},
  };
  for (const DisplacementCase& c : cases) {
    auto filter = displacement(c);
    filter->blur.setValue(kSoftness, 0);
    hold(map);
    const Image out = run(*filter, in);
    // The blurred map at the size that draws it as large.
    DisplacementCase whole = c;
    // Keeps each map texel at the same drawn size: 180 for 240 texels and 192 for 256 are both
    // 0.75 pixels per texel.
    whole.size = c.size * 256 / 240;
    auto reference = displacement(whole);
    // The held picture is exchanged after the first run and before the second, so each filter
    // meets its own map.
    hold(blurred);
    FilterTest::expectImage(out, run(*reference, in), {1}, c.what);
  }
}

TEST_F(CompositeFilterTest, DisplacementEdgeCasesReturnTheInput) {
  const Image in = FilterTest::distinctImage();
  std::shared_ptr<Media::ResourceBuffer> picture = upload(in);
  // Neither channel is mid grey, so a filter that went on to use this map would move the picture.
  hold(Image(8, 8, {0.25f, 0.75f, 0, 1}));
  DisplacementCase c{"", 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0, false};
  EXPECT_EQ(run(*displacement(c), picture), picture) << "size 0";
  c.size = 100;
  c.aspect = 100;
  // Aspect 100 leaves the map a width of zero, by which the coordinates would be divided.
  EXPECT_EQ(run(*displacement(c), picture), picture) << "aspect 100 without fitting";
  c.aspect = 0;
  source.image = nullptr;
  EXPECT_EQ(run(*displacement(c), picture), picture) << "a map that does not load";

  // Mid grey moves nothing, whatever the mode and its strength.
  const Image grey(8, 8, {0.5f, 0.5f, 0.3f, 1});
  for (int32_t method = 0; method < 3; ++method) {
    // All strengths are set at once, so each method has something to apply. At the map's edges
    // colour and alpha fade together, and the value stays zero there as well.
    DisplacementCase strong{"", method, 3, -2, 20, 64, 0, 30, 30, 80, 0, 40, false};
    hold(grey);
    FilterTest::expectImage(run(*displacement(strong), in), in, {1}, "mid grey, mode " + std::to_string(method));
  }
}

TEST_F(CompositeFilterTest, SourceFiltersPrefetchAndAnswerForTheirScenes) {
  Edit::Scene scene(3, 0);
  // Rate over scale is 30 frames per second, so frame 90 lies at 3.0 seconds.
  scene.videoRate = 60;
  scene.videoScale = 2;
  auto frame = makeFilter<Effect::FrameLineFilter>();
  auto composite = makeFilter<Effect::ImageComposite>();
  Effect::DisplacementFilter displace;
  EXPECT_FALSE(frame->isReferenceScene(scene));
  EXPECT_EQ(frame->getReferenceScene(), -1);
  EXPECT_EQ(displace.getReferenceScene(), -1);
  frame->pattern.scene = 3;
  composite->image.scene = 3;
  displace.map.scene = 3;
  EXPECT_TRUE(frame->isReferenceScene(scene));
  EXPECT_TRUE(composite->isReferenceScene(scene));
  EXPECT_TRUE(displace.isReferenceScene(scene));
  EXPECT_EQ(displace.getReferenceScene(), 3);
  double time = 0;
  EXPECT_TRUE(composite->getReferenceSceneTime(scene, 90, time));
  EXPECT_DOUBLE_EQ(time, 3.0);
  // Cleared so that the second filter has to write the time itself.
  time = 0;
  EXPECT_TRUE(displace.getReferenceSceneTime(scene, 90, time));
  EXPECT_DOUBLE_EQ(time, 3.0);

  frame->preInputVideo(context);
  composite->preInputVideo(context);
  displace.preInputVideo(context);
  // One request from each of the three filters, two for media and one for a mask, counted by the
  // same source.
  EXPECT_EQ(source.requests, 3);

  // The deformation items of the chosen method are the enabled ones.
  displace.method.value = 1;
  displace.updateItemState();
  EXPECT_TRUE(displace.moveX.disabled && displace.moveY.disabled && displace.turn.disabled);
  EXPECT_FALSE(displace.scale.disabled || displace.scaleAspect.disabled);
  // "ループ再生" only matters for scenes and videos.
  composite->image.scene = -1;
  // With neither a scene nor a file the loop item has nothing to act on and is expected to be
  // disabled; choosing scene 3 brings it back after the next update.
  composite->image.path.clear();
  composite->updateItemState();
  EXPECT_TRUE(composite->loop.disabled);
  composite->image.scene = 3;
  composite->updateItemState();
  EXPECT_FALSE(composite->loop.disabled);
}

}  // namespace
