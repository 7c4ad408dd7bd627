#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effects/filters/BasicTransform.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

class BasicTransformTest : public FilterTest::FilterFixture {};

// The filters that only move, scale, fade or turn the object hand the very picture on.
TEST_F(BasicTransformTest, ViewOnlyFiltersChangeTheViewAndPassThePictureOn) {
  Effect::OutputView start;
  start.x = 1;
  start.zoomX = 2;
  start.alpha = 0.5f;
  start.rotationZ = 10;
  struct Case {
    const char* what;
    std::function<std::shared_ptr<Effect::EffectBase>()> make;
    std::function<void(Effect::OutputView&)> expect;
  };
  const Case cases[] = {
      {"move",
       [] {
         auto f = std::make_shared<Effect::BasicMove>();
         f->x.setValue(10.25, 0);
         f->y.setValue(-20, 0);
         f->z.setValue(3, 0);
         return f;
       },
       [](Effect::OutputView& v) {
         v.x += 10.25f;
         v.y = -20;
         v.z = 3;
       }},
      {"scale 50 with X 200",
       [] {
         auto f = std::make_shared<Effect::BasicScale>();
         f->zoom.setValue(50, 0);
         f->x.setValue(200, 0);
         return f;
       },
       [](Effect::OutputView& v) {
         v.zoomX *= 1.0f;
         v.zoomY = 0.5f;
         v.zoomZ = 0.5f;
       }},
      {"transparency 100",
       [] {
         auto f = std::make_shared<Effect::BasicAlpha>();
         f->transparency.setValue(100, 0);
         return f;
       },
       [](Effect::OutputView& v) { v.alpha = 0; }},
      {"transparency 25",
       [] {
         auto f = std::make_shared<Effect::BasicAlpha>();
         f->transparency.setValue(25, 0);
         return f;
       },
       [](Effect::OutputView& v) { v.alpha = 0.375f; }},
      {"angle",
       [] {
         auto f = std::make_shared<Effect::BasicAngle>();
         f->x.setValue(-90, 0);
         f->y.setValue(45.5, 0);
         f->z.setValue(3600, 0);
         return f;
       },
       [](Effect::OutputView& v) {
         v.rotationX = -90;
         v.rotationY = 45.5f;
         v.rotationZ = 3610;
       }},
  };
  const std::shared_ptr<Media::ResourceBuffer> picture = GpuTest::makeSolidImage(2, 2, {1, 1, 1, 1});
  for (const Case& k : cases) {
    context.view = start;
    Effect::OutputView expected = start;
    k.expect(expected);
    const std::shared_ptr<Effect::EffectBase> filter = k.make();
    EXPECT_EQ(run(*filter, picture).get(), picture.get()) << k.what;
    const Effect::OutputView& v = context.view;
    EXPECT_EQ(v.x, expected.x) << k.what;
    EXPECT_EQ(v.y, expected.y) << k.what;
    EXPECT_EQ(v.z, expected.z) << k.what;
    EXPECT_EQ(v.zoomX, expected.zoomX) << k.what;
    EXPECT_EQ(v.zoomY, expected.zoomY) << k.what;
    EXPECT_EQ(v.zoomZ, expected.zoomZ) << k.what;
    EXPECT_EQ(v.alpha, expected.alpha) << k.what;
    EXPECT_EQ(v.rotationX, expected.rotationX) << k.what;
    EXPECT_EQ(v.rotationY, expected.rotationY) << k.what;
    EXPECT_EQ(v.rotationZ, expected.rotationZ) << k.what;
  }
}

TEST_F(BasicTransformTest, ExpandAddsTransparentOrRepeatedMargins) {
  Effect::BasicExpand filter;
  const Image picture = FilterTest::distinctImage(8, 6);
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  EXPECT_EQ(run(filter, uploaded).get(), uploaded.get());
  filter.top.setValue(10, 0);
  filter.bottom.setValue(1, 0);
  filter.left.setValue(3, 0);
  filter.right.setValue(0.4, 0);  // rounds to nothing
  for (const bool fill : {false, true}) {
    filter.fill.value = fill;
    Image reference(8 + 3, 6 + 11);
    for (int32_t y = 0; y < static_cast<int32_t>(reference.height); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(reference.width); ++x) {
        reference(x, y) = fill ? picture.clamped(x - 3, y - 10) : picture.at(x - 3, y - 10);
      }
    }
    FilterTest::expectImage(run(filter, picture), reference, {0}, fill ? "filled" : "transparent");
  }
}

TEST_F(BasicTransformTest, QuarterTurnsOfASmallPicture) {
  auto filter = makeFilter<Effect::BasicRotate>();
  const Image picture = FilterTest::distinctImage(3, 2);
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  for (int32_t k = -4; k <= 4; ++k) {
    filter->quarterTurns.setValue(k, 0);
    const int32_t turn = ((k % 4) + 4) % 4;  // clockwise quarter turns
    if (turn == 0) {
      EXPECT_EQ(run(*filter, uploaded).get(), uploaded.get()) << k;
      continue;
    }
    Image reference = turn == 2 ? Image(3, 2) : Image(2, 3);
    for (int32_t y = 0; y < static_cast<int32_t>(reference.height); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(reference.width); ++x) {
        if (turn == 1) reference(x, y) = picture(y, 1 - x);
        if (turn == 2) reference(x, y) = picture(2 - x, 1 - y);
        if (turn == 3) reference(x, y) = picture(2 - y, x);
      }
    }
    FilterTest::expectImage(run(*filter, picture), reference, {0}, "turn " + std::to_string(k));
  }
  // A clockwise quarter turn puts the bottom-left texel at the top left.
  filter->quarterTurns.setValue(1, 0);
  EXPECT_EQ(run(*filter, picture)(0, 0), picture(0, 1));
}

TEST_F(BasicTransformTest, FlipsAndInversions) {
  auto filter = makeFilter<Effect::BasicInvert>();
  Image picture = FilterTest::distinctImage(7, 5);
  picture(0, 0) = {0, 0, 0, 0};
  picture(1, 0) = {1.0f / 4096, 1.0f / 8192, 0, 1.0f / 2048};  // below the empty threshold, exact in half floats
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  EXPECT_EQ(run(*filter, uploaded).get(), uploaded.get());

  filter->flipHorizontal.value = true;
  filter->flipVertical.value = true;
  Image turned(7, 5);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x) turned(x, y) = picture(6 - x, 4 - y);
  }
  FilterTest::expectImage(run(*filter, picture), turned, {0}, "both flips");
  filter->flipHorizontal.value = false;
  filter->flipVertical.value = false;

  struct Case {
    bool luminance, hue;
  };
  for (const Case& k : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    filter->invertLuminance.value = k.luminance;
    filter->invertHue.value = k.hue;
    Image reference = picture;
    for (Pixel& p : reference.pixels) {
      p = FilterTest::onStraightColor(p, [&](const Pixel& c) {
        const float step = k.luminance ? -1.0f : 1.0f, offset = k.luminance ? 1.0f : 0.0f;
        const float invert = k.hue ? -1.0f : 1.0f;
        const float y = step * (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]) + offset;
        const float cb = invert * (-0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]);
        const float cr = invert * (0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]);
        return Pixel{y + 1.402f * cr, y - 0.344f * cb - 0.714f * cr, y + 1.772f * cb, c[3]};
      });
    }
    const Image result = run(*filter, picture);
    FilterTest::expectImage(
        result, reference, {1},
        std::string("luminance ") + (k.luminance ? "on" : "off") + ", hue " + (k.hue ? "on" : "off"));
    // Empty pixels are written as they were.
    EXPECT_EQ(result(0, 0), picture(0, 0));
    EXPECT_NEAR(result(1, 0)[0], picture(1, 0)[0], 1e-6f);
  }
  filter->invertLuminance.value = false;
  filter->invertHue.value = false;

  filter->invertAlpha.value = true;
  Image reference = picture;
  for (Pixel& p : reference.pixels) {
    if (p[3] < 0.001f) {
      p = {1, 1, 1, 1};
    } else {
      const float a = 1 - p[3];
      p = {p[0] / p[3] * a, p[1] / p[3] * a, p[2] / p[3] * a, a};
    }
  }
  const Image inverted = run(*filter, picture);
  FilterTest::expectImage(inverted, reference, {1}, "alpha");
  EXPECT_EQ(inverted(0, 0), (Pixel{1, 1, 1, 1}));
  EXPECT_EQ(inverted(1, 0), (Pixel{1, 1, 1, 1}));
}

}  // namespace
