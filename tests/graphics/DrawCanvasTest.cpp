// The drawing layer's canvas: fills, strokes, gradients, dashes, clips and bitmaps checked at
// chosen pixels of an image surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/draw/CoverageMask.h"
#include "tests/graphics/DrawTestSupport.h"

namespace {

namespace Draw = Platform::Draw;
using DrawTest::expectColor;

// Untouched pixels are compared with this at tolerance 0 and without a prior clear, so the tests
// rely on a new Surface starting out with every channel at zero.
constexpr Draw::Color kClear{0, 0, 0, 0};
constexpr Draw::Color kRed{1, 0, 0, 1};

// A 64 x 32 image surface and a canvas drawing on it, new for each test. The surface is declared
// before the canvas because members are constructed in declaration order; swapped, the canvas
// would be given a shared_ptr that is not constructed yet.
class DrawCanvasTest : public testing::Test {
 protected:
  DrawCanvasTest() : surface(std::make_shared<Draw::Surface>(64, 32)), canvas(surface) {}
  // Reads whatever surface the member points to at the time of the call. A test that replaces the
  // pointer reads the new surface here, while the fixture's canvas was built on the first one.
  Draw::Color at(int x, int y) { return DrawTest::pixelAt(surface->pixels(), x, y); }

  std::shared_ptr<Draw::Surface> surface;
  Draw::Canvas canvas;
};

TEST_F(DrawCanvasTest, FilledRectangleCoversWholePixels) {
  Draw::SolidColorBrush red(kRed);
  canvas.beginDraw();
  // Rectangles are left, top, right, bottom. With edges on whole coordinates no pixel is partly
  // covered, so the checks allow no tolerance: x runs from 10 to 19 and y from 5 to 14.
  canvas.fillRectangle({10, 5, 20, 15}, red);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  expectColor(at(10, 5), kRed, 0, "top-left pixel");
  expectColor(at(19, 14), kRed, 0, "bottom-right pixel");
  expectColor(at(9, 10), kClear, 0, "left of the rectangle");
  expectColor(at(20, 10), kClear, 0, "right edge is exclusive");
  expectColor(at(15, 15), kClear, 0, "bottom edge is exclusive");
}

TEST_F(DrawCanvasTest, StraightColoursArePremultipliedInThePixels) {
  // Brushes take straight colours and the surface holds premultiplied ones: red 1 * 0.5 = 0.5,
  // green 0.5 * 0.5 = 0.25, and alpha stays at 0.5.
  Draw::SolidColorBrush half({1, 0.5f, 0, 0.5f});
  canvas.beginDraw();
  canvas.fillRectangle({0, 0, 4, 4}, half);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  // Half of 255 is 127.5 and a quarter is 63.75, neither of which a byte can hold, so the
  // tolerance leaves room for rounding either way.
  expectColor(at(1, 1), {0.5f, 0.25f, 0, 0.5f}, 1.5f / 255, "premultiplied");
}

TEST_F(DrawCanvasTest, LinearGradientInterpolatesBetweenItsPoints) {
  Draw::LinearGradientBrush brush({{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}});
  brush.setStartPoint({0, 0});
  brush.setEndPoint({64, 0});
  canvas.beginDraw();
  canvas.fillRectangle({0, 0, 64, 32}, brush);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  for (int x : {0, 16, 31, 48, 63}) {
    // The gradient is sampled at the pixel's centre, so even the outer columns are not pure end
    // colours: x = 0 gives t = 0.5 / 64 = 0.008 and x = 63 gives 0.992.
    const float t = (x + 0.5f) / 64.0f;
    expectColor(at(x, 10), {1 - t, 0, t, 1}, 2.0f / 255, "gradient column");
  }
}

TEST_F(DrawCanvasTest, GradientClampsBeyondItsEnds) {
  Draw::LinearGradientBrush brush({{0, {0, 1, 0, 1}}, {1, {0, 0, 1, 1}}});
  // The gradient spans only x = 20 to 40 of a fill that is 64 wide. Both sides must continue with
  // the nearest stop's colour; a repeating or transparent extension would show at x = 2 or x = 60.
  brush.setStartPoint({20, 0});
  brush.setEndPoint({40, 0});
  canvas.beginDraw();
  canvas.fillRectangle({0, 0, 64, 32}, brush);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  expectColor(at(2, 2), {0, 1, 0, 1}, 1.0f / 255, "before the start point");
  expectColor(at(60, 2), {0, 0, 1, 1}, 1.0f / 255, "after the end point");
}

// One stroke to draw along row 16 and the pixels to look at. The dash lengths go with the Custom
// style; the built-in Dash style is given an empty list. Lengths count in stroke widths, and the x
// positions in pixels.
struct DashCase {
  const char* name;
  Draw::DashStyle style;
  std::vector<float> dashes;
  float width;
  std::vector<std::pair<int, bool>> pixels;  // x, drawn
};

TEST_F(DrawCanvasTest, DashLengthsAreMultiplesOfTheStrokeWidth) {
  const DashCase cases[] = {
      // 3 on, 3 off at width 2: 6 pixels on, 6 off.
      {"custom 3,3 at width 2",
       Draw::DashStyle::Custom,
       {3, 3},
       2,
       {{1, true}, {5, true}, {7, false}, {11, false}, {13, true}}},
      // The dash style is 2 on, 2 off: at width 4, 8 on, 8 off.
      {"dash at width 4", Draw::DashStyle::Dash, {}, 4, {{1, true}, {7, true}, {9, false}, {15, false}, {17, true}}},
  };
  for (const DashCase& c : cases) {
    // Each case needs an empty surface, or the dashes of the case before would fill the gaps
    // tested here. The fixture's canvas was built on the old surface, hence the local canvas for
    // the new one.
    surface = std::make_shared<Draw::Surface>(64, 32);
    Draw::Canvas dashed(surface);
    Draw::StrokeStyleProperties p;
    p.dashStyle = c.style;
    Draw::StrokeStyle style(p, c.dashes);
    Draw::SolidColorBrush red(kRed);
    dashed.beginDraw();
    // The stroke is centred on y = 16: width 2 covers rows 15 and 16, width 4 covers rows 14 to
    // 17. Row 16 is therefore inside both, and the row checked above the line, 14 or 12, is
    // outside.
    dashed.drawLine({0, 16}, {64, 16}, red, c.width, &style);
    ASSERT_EQ(dashed.endDraw(), Draw::kOk) << c.name;
    for (auto [x, drawn] : c.pixels) {
      // The sampled positions sit next to the changes. At width 2 the dashes are 0 to 6 and 12 to
      // 18, so x = 5 is drawn, 7 and 11 are not and 13 is again. At width 4 the changes come at 8
      // and 16.
      EXPECT_EQ(at(x, 16).a > 0.9f, drawn) << c.name << " at x=" << x;
      EXPECT_LT(at(x, 16 - static_cast<int>(c.width)).a, 0.1f) << c.name << " above the line at x=" << x;
    }
  }
}

TEST_F(DrawCanvasTest, DashOffsetShiftsThePatternInStrokeWidths) {
  Draw::StrokeStyleProperties p;
  p.dashStyle = Draw::DashStyle::Custom;
  // A positive offset starts the line further into the pattern, which moves the dashes towards the
  // line's start: the first one goes from 0..6 to -2..4, the gap from 6..12 to 4..10.
  p.dashOffset = 1;  // one stroke width (2 pixels) into the pattern
  Draw::StrokeStyle style(p, {3, 3});
  Draw::SolidColorBrush red(kRed);
  canvas.beginDraw();
  canvas.drawLine({0, 16}, {64, 16}, red, 2, &style);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  EXPECT_GT(at(3, 16).a, 0.9f);
  EXPECT_LT(at(5, 16).a, 0.1f);   // the first dash now ends at 4
  EXPECT_GT(at(11, 16).a, 0.9f);  // the next starts at 10
}

TEST_F(DrawCanvasTest, RoundCapsDrawADotForAZeroLengthLine) {
  Draw::StrokeStyle round({Draw::CapStyle::Round, Draw::CapStyle::Round, Draw::CapStyle::Round, Draw::LineJoin::Round,
                           1, Draw::DashStyle::Solid, 0});
  Draw::SolidColorBrush red(kRed);
  canvas.beginDraw();
  // With no length there is no direction to stroke along, and what remains is the two round caps:
  // a disc of radius 5 around (20, 16). The centre of pixel (16, 16) is about 3.5 away and
  // covered, that of (26, 16) about 6.5 and clear.
  canvas.drawLine({20, 16}, {20, 16}, red, 10, &round);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  EXPECT_GT(at(20, 16).a, 0.99f);
  EXPECT_GT(at(16, 16).a, 0.9f);
  EXPECT_LT(at(26, 16).a, 0.01f);
  // This pixel's centre (24.5, 12.5) is about 5.7 from the middle, beyond the radius of 5, yet
  // within the square from 15 to 25 and 11 to 21 that a square cap would paint.
  EXPECT_LT(at(24, 12).a, 0.2f);  // a disc, not a square
}

TEST_F(DrawCanvasTest, AliasedClipTakesThePixelsWhoseCentresAreInside) {
  Draw::SolidColorBrush red(kRed);
  canvas.beginDraw();
  // An aliased clip takes a pixel whole or not at all, which is why the checks allow no tolerance.
  // Pixel 5 has its centre at 5.5, past 5.3, and is in; pixel 4 at 4.5 and pixel 11 at 11.5 are
  // out.
  canvas.pushAxisAlignedClip({5.3f, 5.3f, 10.6f, 10.6f}, Draw::AntialiasMode::Aliased);
  canvas.fillRectangle({0, 0, 64, 32}, red);
  canvas.popAxisAlignedClip();
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  expectColor(at(5, 5), kRed, 0, "first pixel inside");
  expectColor(at(10, 10), kRed, 0, "centre 10.5 lies inside 10.6");
  expectColor(at(4, 7), kClear, 0, "left of the clip");
  expectColor(at(11, 7), kClear, 0, "right of the clip");
}

TEST_F(DrawCanvasTest, ClearReplacesPixelsInsideTheClipOnly) {
  Draw::SolidColorBrush red(kRed);
  canvas.beginDraw();
  canvas.fillRectangle({0, 0, 64, 32}, red);
  canvas.pushAxisAlignedClip({0, 0, 8, 8}, Draw::AntialiasMode::Aliased);
  // The clear colour is straight as well and is stored premultiplied, (0, 0, 0.5, 0.5). Blended
  // over the opaque red it would have left half the red and an alpha of 1, so the check tells
  // replacing from blending.
  canvas.clear({0, 0, 1, 0.5f});
  canvas.popAxisAlignedClip();
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  expectColor(at(2, 2), {0, 0, 0.5f, 0.5f}, 1.0f / 255, "cleared, not blended");
  expectColor(at(9, 9), kRed, 0, "outside the clip");
}

TEST_F(DrawCanvasTest, BitmapDrawsScaledWithOpacityAndInterpolation) {
  Draw::Bitmap bitmap(2, 2);
  // Premultiplied B, G, R, A: red, green / blue, white.
  const uint8_t pixels[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  // The last value is the length of a row in bytes: two pixels of four bytes each.
  ASSERT_EQ(bitmap.copyFromMemory({pixels, 2, 2, 8}), Draw::kOk);
  canvas.beginDraw();
  // Nearest neighbour at four times the size turns every source pixel into a flat 4 x 4 block, so
  // pixels inside a block can be compared exactly.
  canvas.drawBitmap(bitmap, {0, 0, 8, 8}, 1.0f, Draw::Interpolation::NearestNeighbor);
  // Opacity scales the premultiplied channels together with alpha: the red pixel (1, 0, 0, 1)
  // becomes (0.5, 0, 0, 0.5) over the clear surface.
  canvas.drawBitmap(bitmap, {16, 0, 24, 8}, 0.5f, Draw::Interpolation::NearestNeighbor);
  // In the bitmap's own pixels: the column x = 1, green above white. It is stretched from 1 x 2 to
  // 4 x 8, so rows 0 to 3 turn green and rows 4 to 7 white.
  const Draw::Rect rightColumn{1, 0, 2, 2};
  canvas.drawBitmap(bitmap, {32, 0, 36, 8}, 1.0f, Draw::Interpolation::NearestNeighbor, &rightColumn);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  expectColor(at(1, 1), kRed, 0, "top-left quarter");
  expectColor(at(6, 1), {0, 1, 0, 1}, 0, "top-right quarter");
  expectColor(at(1, 6), {0, 0, 1, 1}, 0, "bottom-left quarter");
  expectColor(at(17, 1), {0.5f, 0, 0, 0.5f}, 1.0f / 255, "half opacity");
  expectColor(at(33, 1), {0, 1, 0, 1}, 0, "source rectangle");
  expectColor(at(33, 6), {1, 1, 1, 1}, 0, "source rectangle, second row");
}

TEST_F(DrawCanvasTest, BitmapCopiesFromASurfaceAndCutsAtTheEdges) {
  Draw::SolidColorBrush red(kRed);
  canvas.beginDraw();
  canvas.fillRectangle({0, 0, 2, 2}, red);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  Draw::Bitmap bitmap(4, 4);
  // The target position comes first, then the surface and the source's left, top, right and
  // bottom. Source (-1, -1) belongs at (1, 1), so every source pixel lands two further right and
  // down. Cutting the source to the surface must keep that shift; starting the cut part at (1, 1)
  // would put the red there.
  ASSERT_EQ(bitmap.copyFromSurface(1, 1, *surface, -1, -1, 3, 3), Draw::kOk);
  // The source rectangle starts one pixel outside the surface: (0, 0) lands at (2, 2).
  expectColor(DrawTest::pixelAt(bitmap.pixels(), 2, 2), kRed, 0, "copied");
  // The place of source pixel (-1, -1), which does not exist: the copy leaves the bitmap's own
  // pixel as it was, and a new bitmap is clear.
  expectColor(DrawTest::pixelAt(bitmap.pixels(), 1, 1), kClear, 0, "outside the source");
  // Position (10, 10) is outside the 4 x 4 bitmap. A copy with nothing left after cutting counts
  // as a success, not as an error.
  EXPECT_EQ(bitmap.copyFromSurface(10, 10, *surface, 0, 0, 4, 4), Draw::kOk);  // nothing left to copy
}

TEST_F(DrawCanvasTest, FailuresAreReportedWhenTheDrawingEnds) {
  Draw::SolidColorBrush red(kRed);
  // Drawing calls return no result; a failure is kept until an endDraw hands it out. This one is
  // recorded without a drawing being open, outlives the following beginDraw and comes out of that
  // drawing's endDraw. Handing it out clears it, so the drawing after that succeeds.
  canvas.fillRectangle({0, 0, 4, 4}, red);  // outside any drawing
  EXPECT_EQ(canvas.endDraw(), Draw::kWrongState);
  canvas.beginDraw();
  EXPECT_EQ(canvas.endDraw(), Draw::kWrongState) << "the call outside the drawing";
  canvas.beginDraw();
  EXPECT_EQ(canvas.endDraw(), Draw::kOk) << "reported once";

  canvas.beginDraw();
  canvas.pushAxisAlignedClip({0, 0, 4, 4}, Draw::AntialiasMode::Aliased);
  EXPECT_EQ(canvas.endDraw(), Draw::kWrongState) << "a clip left pushed";
  canvas.beginDraw();
  // This also shows that the clip left over from the drawing before is gone. Were it still on the
  // stack, the pop would match it and endDraw would return kOk.
  canvas.popAxisAlignedClip();
  EXPECT_EQ(canvas.endDraw(), Draw::kWrongState) << "a pop without a push";
}

TEST_F(DrawCanvasTest, WindowBackBufferIsPresentedOnlyAfterASuccessfulDrawing) {
  DrawTest::TestWindow window(16, 16);
  // A canvas on a window draws into the window's back buffer and presents it from endDraw, but
  // only when the drawing succeeded: the unbalanced clip below must leave the count at 1.
  Draw::Canvas target(window);
  Draw::SolidColorBrush red(kRed);
  target.beginDraw();
  target.fillRectangle({0, 0, 4, 4}, red);
  ASSERT_EQ(target.endDraw(), Draw::kOk);
  EXPECT_EQ(window.presents, 1);
  target.beginDraw();
  target.pushAxisAlignedClip({0, 0, 4, 4}, Draw::AntialiasMode::Aliased);
  EXPECT_NE(target.endDraw(), Draw::kOk);
  EXPECT_EQ(window.presents, 1);

  // A resized window hands a new back buffer; the next drawing uses it.
  window.buffer = std::make_unique<Draw::Surface>(40, 30);
  target.beginDraw();
  target.fillRectangle({30, 20, 40, 30}, red);
  ASSERT_EQ(target.endDraw(), Draw::kOk);
  EXPECT_EQ(target.pixelWidth(), 40);
  expectColor(DrawTest::pixelAt(window.buffer->pixels(), 35, 25), kRed, 0, "drawn on the new buffer");
}

// A drawing whose calls all lie inside outermost clips presents only those clips' pixels (nested
// clips add nothing); a call outside every clip presents everything, and a drawing of nothing
// presents nothing.
TEST_F(DrawCanvasTest, AWindowIsPresentedWhereTheDrawingsOutermostClipsLie) {
  using Area = Draw::PixelArea;
  // One window and one canvas serve all cases in turn, so areas gathered in one drawing must not
  // show up in the next.
  DrawTest::TestWindow window(40, 30);
  Draw::Canvas target(window);
  Draw::SolidColorBrush red(kRed);
  // Always fills the whole window, so that the area presented can only come from the clip and not
  // from the extent of the shape drawn.
  const auto clipped = [&](Draw::Rect r, Draw::AntialiasMode mode) {
    target.pushAxisAlignedClip(r, mode);
    target.fillRectangle({0, 0, 40, 30}, red);
    target.popAxisAlignedClip();
  };
  // The list of areas has a meaning only when `presents` is set. Without the flag an empty list
  // could stand for both a present of the whole buffer and no present at all.
  struct Case {
    const char* what;
    std::function<void()> draw;
    std::vector<Area> presented;  // empty: the whole buffer
    bool presents;
  };
  const Case cases[] = {
      {"one clip",
       [&] {
         clipped({4, 5, 10, 12}, Draw::AntialiasMode::Aliased);
       },
       {{4, 5, 10, 12}},
       true},
      {"two clips",
       [&] {
         clipped({1, 1, 3, 3}, Draw::AntialiasMode::Aliased);
         clipped({20, 10, 30, 20}, Draw::AntialiasMode::Aliased);
       },
       {{1, 1, 3, 3}, {20, 10, 30, 20}},
       true},
      {"a nested clip",
       [&] {
         // Only the outermost clip counts. The inner one lies inside it, and adding it as well
         // would list the same pixels twice.
         target.pushAxisAlignedClip({2, 2, 20, 20}, Draw::AntialiasMode::Aliased);
         clipped({5, 5, 8, 8}, Draw::AntialiasMode::Aliased);
         target.popAxisAlignedClip();
       },
       {{2, 2, 20, 20}},
       true},
      {"aliased halves",
       [&] {
         // Edges are settled by pixel centres, as in drawing. Column 2 (centre 2.5) is right of
         // 2.4 and in, row 2 is above 2.6 and out; column 5 has its centre exactly on the right
         // edge 5.5 and is out, and so is row 7 at 7.5 against 7.4.
         clipped({2.4f, 2.6f, 5.5f, 7.4f}, Draw::AntialiasMode::Aliased);
       },
       {{2, 3, 5, 7}},
       true},
      {"antialiased, outwards",
       [&] {
         // An antialiased clip touches partly covered pixels too, so its area is rounded outwards:
         // 2.4 and 2.6 go down to 2, 5.5 goes up to 6 and 7.4 up to 8. Rounding to the nearest
         // would leave changed edge pixels unpresented.
         clipped({2.4f, 2.6f, 5.5f, 7.4f}, Draw::AntialiasMode::PerPrimitive);
       },
       {{2, 2, 6, 8}},
       true},
      {"cut at the buffer",
       [&] {
         // Areas are cut to the 40 x 30 buffer: -5 becomes 0 and 50 becomes 30.
         clipped({-5, 25, 10, 50}, Draw::AntialiasMode::Aliased);
       },
       {{0, 25, 10, 30}},
       true},
      {"outside any clip",
       [&] {
         clipped({1, 1, 3, 3}, Draw::AntialiasMode::Aliased);
         // One call outside the clips is enough to give up the list of areas and present the whole
         // buffer, small as the rectangle is and although a clipped call came first.
         target.fillRectangle({0, 0, 1, 1}, red);
       },
       {},
       true},
      {"a clear", [&] { target.clear(kRed); }, {}, true},
      {"nothing", [] {}, {}, false},
      {"an empty clip only",
       [&] {
         // The clip lies wholly outside the 40 x 30 buffer. Although a fill was called under it,
         // no pixel can have changed, and the window is not presented.
         clipped({50, 50, 60, 60}, Draw::AntialiasMode::Aliased);
       },
       {},
       false},
  };
  for (const Case& c : cases) {
    window.presented.clear();
    target.beginDraw();
    c.draw();
    ASSERT_EQ(target.endDraw(), Draw::kOk) << c.what;
    if (!c.presents) {
      EXPECT_TRUE(window.presented.empty()) << c.what;
      continue;
    }
    // Each present adds one entry holding its areas. An entry without areas stands for the whole
    // buffer, which is why the number of entries is checked before the areas in the first one.
    ASSERT_EQ(window.presented.size(), 1u) << c.what;
    const std::vector<Area>& areas = window.presented[0];
    ASSERT_EQ(areas.size(), c.presented.size()) << c.what;
    for (size_t i = 0; i < areas.size(); ++i) {
      // Areas are expected in the order in which their clips were pushed. Comparing them as
      // vectors lets gtest print all four edges on a mismatch.
      EXPECT_EQ(std::vector({areas[i].left, areas[i].top, areas[i].right, areas[i].bottom}),
                std::vector({c.presented[i].left, c.presented[i].top, c.presented[i].right, c.presented[i].bottom}))
          << c.what << " " << i;
    }
  }
}

// Shrinking with the multi-sample filter averages every source pixel in, at any scale: stripes of
// one white and two black columns keep their mean of 1/3 (a filter that samples points reads only
// black at 1/3), and a bitmap white on the left and black on the right, whole or in part, keeps
// its edge where it belongs.
TEST_F(DrawCanvasTest, ShrinkingWithTheMultiSampleFilterAveragesEverySourcePixel) {
  constexpr int32_t kW = 96, kH = 32;
  std::vector<uint8_t> stripes(kW * kH * 4), halves(kW * kH * 4);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const size_t i = static_cast<size_t>(y * kW + x) * 4;
      // Columns 0, 3, 6 and so on are white in the stripes, 32 of the 96. In the other bitmap the
      // edge lies at column 48. Alpha is set to 255 below, so the premultiplied bytes equal the
      // straight ones.
      const uint8_t s = x % 3 == 0 ? 255 : 0, h = x < kW / 2 ? 255 : 0;
      for (int c = 0; c < 3; ++c) {
        stripes[i + c] = s;
        halves[i + c] = h;
      }
      stripes[i + 3] = halves[i + 3] = 255;
    }
  }
  Draw::Bitmap striped(kW, kH), split(kW, kH);
  ASSERT_EQ(striped.copyFromMemory({stripes.data(), kW, kH, kW * 4}), Draw::kOk);
  ASSERT_EQ(split.copyFromMemory({halves.data(), kW, kH, kW * 4}), Draw::kOk);
  const Draw::Color kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};
  for (const float scale : {1.0f / 3, 0.2f, 0.45f, 0.6f, 0.1f}) {
    SCOPED_TRACE(scale);
    const float w = kW * scale, h = kH * scale;
    canvas.beginDraw();
    // The surface is shared by all scales and by both bitmaps; without clearing, a smaller drawing
    // would be read together with the remains of a larger one.
    canvas.clear(kClear);
    canvas.drawBitmap(striped, {0, 0, w, h}, 1.0f, Draw::Interpolation::MultiSampleLinear);
    ASSERT_EQ(canvas.endDraw(), Draw::kOk);
    double sum = 0;
    // Leaves out the columns at the right end, where a fractional width covers a pixel only in
    // part: 96 * 0.1 = 9.6 wide gives 8 columns. Those left need not hold whole groups of three
    // stripes, hence the wide tolerance on their mean.
    const int32_t columns = static_cast<int32_t>(w) - 1;
    for (int32_t x = 0; x < columns; ++x) sum += at(x, 0).r;
    EXPECT_NEAR(sum / columns, 1.0 / 3, 0.05) << "the stripes' mean";

    canvas.beginDraw();
    canvas.clear(kClear);
    canvas.drawBitmap(split, {0, 0, w, h}, 1.0f, Draw::Interpolation::MultiSampleLinear);
    ASSERT_EQ(canvas.endDraw(), Draw::kOk);
    // The quarters stay clear of the edge at every scale. At 0.1, where a pixel averages ten
    // source columns, 9.6 / 4 is pixel 2, which takes columns 20 to 29, and 7.2 is pixel 7, which
    // takes 70 to 79; the edge is at 48.
    expectColor(at(static_cast<int32_t>(w / 4), 0), kWhite, 2.0f / 255, "left quarter");
    expectColor(at(static_cast<int32_t>(w * 3 / 4), 0), kBlack, 2.0f / 255, "right quarter");
  }
  // Parts of the bitmap: its black right half and its white left half at a third.
  const Draw::Rect right{kW / 2, 0, kW, kH}, left{0, 0, kW / 2, kH};
  canvas.beginDraw();
  canvas.clear(kClear);
  // Half of the bitmap, 48 columns, goes onto 16, a scale of a third; the height is a whole-number
  // division, 32 / 3 = 10. Each half must come out in its own colour, so ignoring the source
  // rectangle or measuring it from the wrong origin would show.
  canvas.drawBitmap(split, {0, 0, kW / 6, kH / 3}, 1.0f, Draw::Interpolation::MultiSampleLinear, &right);
  canvas.drawBitmap(split, {32, 0, 32 + kW / 6, kH / 3}, 1.0f, Draw::Interpolation::MultiSampleLinear, &left);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  // Checks columns 1 to 14 of the 16; the first and the last, next to the border of the source
  // rectangle, are not judged.
  for (int32_t x = 1; x < kW / 6 - 1; ++x) {
    expectColor(at(x, 2), kBlack, 2.0f / 255, "the right half");
    expectColor(at(32 + x, 2), kWhite, 2.0f / 255, "the left half");
  }
}

// A background of varied colours and opacities, drawn the same on every surface it is given.
void paintBackdrop(Draw::Canvas& canvas) {
  // The caller must have begun a drawing. The ramp fills rows 0 to 23 and the veil x = 10 to 49 in
  // rows 8 to 29, so there are pixels of falling alpha, pixels blended twice and untouched ones
  // for the later fills to blend over. Wider surfaces stay clear from x = 64 on.
  Draw::LinearGradientBrush ramp({{0, {0.9f, 0.1f, 0.3f, 1}}, {1, {0.1f, 0.7f, 0.9f, 0.2f}}});
  ramp.setStartPoint({0, 0});
  ramp.setEndPoint({64, 0});
  canvas.fillRectangle({0, 0, 64, 24}, ramp);
  Draw::SolidColorBrush veil({0.2f, 0.4f, 1, 0.45f});
  canvas.fillRectangle({10, 8, 50, 30}, veil);
}

// Every byte of two surfaces of one size, at most `tolerance` apart; the first difference named.
void expectSamePixels(Draw::Surface& a, Draw::Surface& b, int tolerance, const char* where) {
  const Draw::PixelRows pa = a.pixels(), pb = b.pixels();
  for (int32_t y = 0; y < pa.height; ++y) {
    for (int32_t x = 0; x < pa.width * 4; ++x) {
      // Each surface is stepped through by its own stride, as rows may be padded. The subtraction
      // is done in int, so the difference can be negative.
      const int d = pa.data[y * pa.stride + x] - pb.data[y * pb.stride + x];
      if (std::abs(d) > tolerance) {
        ADD_FAILURE() << where << ": pixel (" << x / 4 << ", " << y << ") byte " << x % 4 << " differs by " << d;
        // Stops at the first difference; one wrong fill could otherwise report thousands of bytes.
        return;
      }
    }
  }
}

// Draws the same boxes on two surfaces, with one fillBoxes call on `fast` and one fillRectangle
// per box on `slow`, and demands equal bytes. The shorter way may never be told from the ordinary
// one, whatever the brush, the clip or the alpha below.
TEST(DrawCanvasBoxesTest, BoxesWrittenIntoMemoryMatchAFillOfTheSameRectangles) {
  // Boxes crossing the clip and the surface's edges, one empty, one inside another.
  const std::vector<Draw::PixelArea> boxes = {{0, 0, 5, 30},    {6, 2, 7, 20},    {7, 4, 9, 22},    {20, -5, 30, 3},
                                              {60, 10, 70, 40}, {30, 30, 30, 31}, {12, 12, 40, 18}, {15, 13, 16, 14}};
  struct Case {
    const char* name;
    Draw::Color color;
    Draw::Rect clip;  // {} for none
    Draw::AntialiasMode clipMode;
    bool gradient;
  };
  const Case cases[] = {
      {"opaque, no clip", {0.25f, 0.5f, 0.75f, 1}, {}, Draw::AntialiasMode::Aliased, false},
      {"translucent over varied alpha", {1, 0.6f, 0.1f, 0.37f}, {}, Draw::AntialiasMode::Aliased, false},
      {"nearly clear", {0.3f, 0.3f, 0.3f, 0.002f}, {}, Draw::AntialiasMode::Aliased, false},
      {"clipped to whole pixels", {0.9f, 0.2f, 0.5f, 0.8f}, {4, 3, 40, 25}, Draw::AntialiasMode::Aliased, false},
      {"clip of half pixels (through cairo)",
       {0.9f, 0.2f, 0.5f, 0.6f},
       {4.5f, 3, 40.5f, 25},
       Draw::AntialiasMode::PerPrimitive,
       false},
      {"a gradient (through cairo)", {}, {2, 2, 60, 30}, Draw::AntialiasMode::Aliased, true},
  };
  // fillBoxes adds this shift to every box, so the edges are met after it: the box from x = 60 to
  // 70 ends up at 63 to 73 and keeps a single column, and the first box covers x = 3 to 7.
  const int32_t dx = 3, dy = 1;
  for (const Case& c : cases) {
    auto fast = std::make_shared<Draw::Surface>(64, 32), slow = std::make_shared<Draw::Surface>(64, 32);
    Draw::Canvas a(fast), b(slow);
    Draw::SolidColorBrush solid(c.color);
    Draw::LinearGradientBrush ramp({{0, {0, 1, 0, 1}}, {1, {1, 0, 1, 0.5f}}});
    ramp.setStartPoint({0, 0});
    ramp.setEndPoint({0, 32});
    // The two brushes have different types, so one side needs the cast to the common base before
    // the conditional can yield a reference to either. No brush is copied.
    const Draw::Brush& brush = c.gradient ? static_cast<const Draw::Brush&>(ramp) : solid;
    const bool clipped = c.clip.right > c.clip.left;
    for (Draw::Canvas* canvas : {&a, &b}) {
      canvas->beginDraw();
      paintBackdrop(*canvas);
      // The clip is pushed after the backdrop, which therefore fills the surface outside it as
      // well; a box reaching past the clip would change those pixels.
      if (clipped) canvas->pushAxisAlignedClip(c.clip, c.clipMode);
    }
    a.fillBoxes(boxes, dx, dy, brush);
    // Boxes are filled one after the other, so where the small box lies inside a larger one a
    // translucent colour is blended twice. fillBoxes has to do the same; merging the boxes first
    // would differ there.
    for (const Draw::PixelArea& box : boxes) {
      b.fillRectangle({static_cast<float>(box.left + dx), static_cast<float>(box.top + dy),
                       static_cast<float>(box.right + dx), static_cast<float>(box.bottom + dy)},
                      brush);
    }
    for (Draw::Canvas* canvas : {&a, &b}) {
      if (clipped) canvas->popAxisAlignedClip();
      ASSERT_EQ(canvas->endDraw(), Draw::kOk) << c.name;
    }
    expectSamePixels(*fast, *slow, 0, c.name);
    // The fill landed where it should: the brush shows inside the first box.
    if (!c.gradient && c.color.a == 1)
      expectColor(DrawTest::pixelAt(fast->pixels(), 5, 10), c.color, 1.0f / 255, c.name);
  }
}

TEST(DrawCanvasBoxesTest, GradientBoxesWrittenIntoMemoryMatchAFillWithThePointsOnTheirEdges) {
  constexpr int32_t kW = 300, kH = 40;
  // One pixel wide, over the top and bottom edges, widths of the timeline's bodies (the same one
  // twice), past the surface's left and right edges, and empty.
  const std::vector<Draw::PixelArea> boxes = {{3, 2, 4, 30},      {5, -3, 22, 45},  {30, 8, 54, 31},
                                              {120, 3, 137, 25},  {60, 5, 349, 36}, {-12, 4, 20, 20},
                                              {100, 10, 100, 20}, {140, 0, 141, 40}};
  struct Case {
    const char* name;
    std::vector<Draw::GradientStop> stops;
    std::vector<Draw::Rect> clips;  // pushed in turn
    Draw::AntialiasMode clipMode;
  };
  const std::vector<Draw::GradientStop> opaque = {{0, {0.9f, 0.1f, 0.2f, 1}}, {1, {0.1f, 0.3f, 0.95f, 1}}};
  const Case cases[] = {
      {"two opaque stops", opaque, {}, Draw::AntialiasMode::Aliased},
      {"translucent stops over varied alpha",
       {{0, {1, 0.5f, 0, 0.8f}}, {1, {0, 0.3f, 1, 0.1f}}},
       {},
       Draw::AntialiasMode::Aliased},
      {"three stops, one clear",
       {{0, {0, 0, 1, 1}}, {0.3f, {1, 1, 0, 0}}, {1, {0, 1, 0, 1}}},
       {},
       Draw::AntialiasMode::Aliased},
      {"one colour", {{0, {0.3f, 0.6f, 0.2f, 1}}, {1, {0.3f, 0.6f, 0.2f, 1}}}, {}, Draw::AntialiasMode::Aliased},
      {"a clip of whole pixels cutting boxes on either side", opaque, {{10, 6, 131, 33}}, Draw::AntialiasMode::Aliased},
      {"translucent, cut on either side",
       {{0, {1, 0.5f, 0, 0.8f}}, {1, {0, 0.3f, 1, 0.1f}}},
       {{40, 0, 200, 28}},
       Draw::AntialiasMode::PerPrimitive},
      {"nested clips, the inner one reaching past the outer",
       opaque,
       {{4, 2, 250, 38}, {25, -10, 400, 30}},
       Draw::AntialiasMode::Aliased},
      {"a clip of half pixels (through cairo)", opaque, {{10.5f, 6, 130.5f, 33}}, Draw::AntialiasMode::PerPrimitive},
      {"half pixels outside, whole pixels inside (through cairo)",
       opaque,
       {{2.5f, 0, 290.5f, 40}, {30, 4, 200, 30}},
       Draw::AntialiasMode::PerPrimitive},
  };
  for (const Case& c : cases) {
    auto fast = std::make_shared<Draw::Surface>(kW, kH), slow = std::make_shared<Draw::Surface>(kW, kH);
    Draw::Canvas a(fast), b(slow);
    // Two brushes with equal stops: `filled` gets its points set for every box, while `written`
    // never does, since fillGradientBox lays the colours over the box by itself.
    Draw::LinearGradientBrush written(c.stops), filled(c.stops);
    for (Draw::Canvas* canvas : {&a, &b}) {
      canvas->beginDraw();
      paintBackdrop(*canvas);
      for (const Draw::Rect& clip : c.clips) canvas->pushAxisAlignedClip(clip, c.clipMode);
    }
    for (const Draw::PixelArea& box : boxes) {
      a.fillGradientBox(box, written);
      const auto left = static_cast<float>(box.left), right = static_cast<float>(box.right);
      // The points go on the box's own edges, not on those of the part left after cutting. The box
      // from 60 to 349 passes the surface's end at 300, so column 299 must show t = 239.5 / 289 =
      // 0.83 and not the last stop.
      filled.setStartPoint({left, 0});
      filled.setEndPoint({right, 0});
      b.fillRectangle({left, static_cast<float>(box.top), right, static_cast<float>(box.bottom)}, filled);
    }
    for (Draw::Canvas* canvas : {&a, &b}) {
      // One pop for each clip pushed in this case; any other number would make endDraw fail.
      for (size_t k = 0; k < c.clips.size(); ++k) canvas->popAxisAlignedClip();
      ASSERT_EQ(canvas->endDraw(), Draw::kOk) << c.name;
    }
    expectSamePixels(*fast, *slow, 0, c.name);
  }
  // The colours run from the first stop at the left to the last at the right.
  auto surface = std::make_shared<Draw::Surface>(kW, kH);
  Draw::Canvas canvas(surface);
  Draw::LinearGradientBrush ramp(opaque);
  canvas.beginDraw();
  // Equality of two surfaces would also hold if both were wrong, so this part compares with the
  // stops themselves. Over 200 columns the outer ones lie at t = 0.0025 and 0.9975, near enough to
  // the end colours for the tolerance.
  canvas.fillGradientBox({10, 0, 210, kH}, ramp);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  for (const int32_t y : {0, kH - 1}) {
    expectColor(DrawTest::pixelAt(surface->pixels(), 10, y), opaque[0].color, 2.0f / 255, "the left column");
    expectColor(DrawTest::pixelAt(surface->pixels(), 209, y), opaque[1].color, 2.0f / 255, "the right column");
    expectColor(DrawTest::pixelAt(surface->pixels(), 9, y), kClear, 0, "left of the box");
    expectColor(DrawTest::pixelAt(surface->pixels(), 210, y), kClear, 0, "right of the box");
  }
}

TEST(DrawCanvasBoxesTest, MasksBlendedIntoMemoryMatchCairosMask) {
  constexpr int32_t kW = 64, kH = 32;
  // A star with curves (every edge pixel partly covered) and a thick stroke of it.
  Draw::PathGeometry star;
  DrawTest::addSlantedStar(star);
  const std::shared_ptr<Draw::CoverageMask> filled = Draw::CoverageMask::fill(star, {0.25f, 0.5f});
  const std::shared_ptr<Draw::CoverageMask> stroked = Draw::CoverageMask::stroke(star, 3, nullptr, {});
  // The mask pointers are borrowed: the shared pointers above own the masks and outlive the cases.
  struct Case {
    const char* name;
    const Draw::CoverageMask* mask;
    int32_t x, y;
    Draw::Color color;
    std::optional<Draw::PixelArea> within;
    Draw::Rect clip;  // {} for none
  };
  const Case cases[] = {
      {"opaque", filled.get(), 10, 2, {0.2f, 0.6f, 1, 1}, {}, {}},
      {"translucent", stroked.get(), 20, 0, {1, 0.8f, 0.1f, 0.55f}, {}, {}},
      {"past the left and top edges", stroked.get(), -9, -6, {0.2f, 0.6f, 1, 1}, {}, {}},
      {"past the right and bottom edges", filled.get(), 48, 12, {0.9f, 0.1f, 0.4f, 0.7f}, {}, {}},
      {"cut to a box", filled.get(), 8, 1, {0.2f, 0.6f, 1, 1}, Draw::PixelArea{12, 4, 26, 20}, {}},
      {"cut to a box and a clip",
       stroked.get(),
       30,
       2,
       {1, 1, 1, 0.6f},
       Draw::PixelArea{28, 0, 50, 40},
       {34, 5, 60, 25}},
      {"a box outside", filled.get(), 8, 1, {0.2f, 0.6f, 1, 1}, Draw::PixelArea{40, 0, 60, 32}, {}},
  };
  for (const Case& c : cases) {
    auto fast = std::make_shared<Draw::Surface>(kW, kH), slow = std::make_shared<Draw::Surface>(kW, kH);
    Draw::Canvas a(fast), b(slow);
    const Draw::SolidColorBrush brush(c.color);
    for (Draw::Canvas* canvas : {&a, &b}) canvas->beginDraw();
    paintBackdrop(a);
    paintBackdrop(b);
    // A clip of part pixels around the whole surface leaves every pixel but takes cairo's way.
    b.pushAxisAlignedClip({-0.5f, -0.5f, kW + 0.5f, kH + 0.5f}, Draw::AntialiasMode::PerPrimitive);
    const bool clipped = c.clip.right > c.clip.left;
    for (Draw::Canvas* canvas : {&a, &b}) {
      if (clipped) canvas->pushAxisAlignedClip(c.clip, Draw::AntialiasMode::Aliased);
      // The box is optional and passed by pointer, null meaning that the mask is not cut to one.
      // Where both a box and a clip are given, only pixels inside both may change.
      canvas->fillMask(*c.mask, c.x, c.y, brush, c.within ? &*c.within : nullptr);
      if (clipped) canvas->popAxisAlignedClip();
    }
    // Clips come off in reverse order: this is the surrounding one that only `b` has, after the
    // case's own clip was popped in the loop.
    b.popAxisAlignedClip();
    for (Draw::Canvas* canvas : {&a, &b}) ASSERT_EQ(canvas->endDraw(), Draw::kOk) << c.name;
    expectSamePixels(*fast, *slow, 0, c.name);
  }
}

TEST(DrawCanvasBoxesTest, AMovedAreaTakesItsOwnPixelsAndLeavesTheRestAlone) {
  constexpr int32_t kW = 40, kH = 24;
  // Every pixel different, so that a pixel taken from the wrong place shows.
  const auto code = [](int32_t x, int32_t y) { return 0xff000000u | static_cast<uint32_t>(y) << 8 | x; };
  struct Case {
    const char* name;
    Draw::PixelArea area;
    int32_t dx, dy;
    Draw::Rect clip;
  };
  const Case cases[] = {
      {"right", {2, 1, 30, 20}, 7, 0, {}},
      {"left", {2, 1, 30, 20}, -5, 0, {}},
      {"down and left", {0, 0, kW, kH}, -3, 4, {}},
      {"up and right", {0, 0, kW, kH}, 2, -6, {}},
      {"cut by a clip", {0, 2, kW, 22}, -9, 0, {10, 0, 30, 15}},
      {"past the surface", {-10, -4, kW + 10, kH + 4}, 6, 0, {}},
      {"further than the area is wide", {5, 5, 15, 15}, 12, 0, {}},
  };
  for (const Case& c : cases) {
    auto surface = std::make_shared<Draw::Surface>(kW, kH);
    uint8_t* data = surface->data();
    const int32_t stride = surface->stride();
    for (int32_t y = 0; y < kH; ++y) {
      // Writes the pixels straight into the surface's memory, a row at a time by its stride. The
      // change is announced with markDirty before a canvas is built on the surface.
      for (int32_t x = 0; x < kW; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = code(x, y);
    }
    surface->markDirty();
    Draw::Canvas canvas(surface);
    canvas.beginDraw();
    const bool clipped = c.clip.right > c.clip.left;
    if (clipped) canvas.pushAxisAlignedClip(c.clip, Draw::AntialiasMode::Aliased);
    EXPECT_TRUE(canvas.moveArea(c.area, c.dx, c.dy)) << c.name;
    if (clipped) canvas.popAxisAlignedClip();
    ASSERT_EQ(canvas.endDraw(), Draw::kOk) << c.name;
    const Draw::PixelRows rows = surface->pixels();
    // Wrong pixels are counted, so that a failing case gives one message instead of one for each
    // pixel.
    int wrong = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        const auto inside = [&](int32_t px, int32_t py) {
          return px >= std::max(c.area.left, 0) && px < std::min(c.area.right, kW) && py >= std::max(c.area.top, 0) &&
                 py < std::min(c.area.bottom, kH);
        };
        const bool inClip = !clipped || (x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom);
        // A pixel takes a moved one when it lies in the clip and both it and its source lie in the
        // area cut to the surface. The source may be outside the clip: moving by -9 under a clip
        // ending at 30, x = 29 takes x = 38. When the shift exceeds the area's width no pixel
        // qualifies, and the surface must stay as it was.
        const bool moved = inClip && inside(x, y) && inside(x - c.dx, y - c.dy);
        // The expected value is that of the source before the move. Source and target overlap in
        // most cases, so a copy running in the wrong direction would read pixels it has already
        // overwritten and fail here.
        const uint32_t expected = moved ? code(x - c.dx, y - c.dy) : code(x, y);
        wrong += reinterpret_cast<const uint32_t*>(rows.data + y * rows.stride)[x] != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(DrawCanvasBoxesTest, AnAreaUnderAClipOfPartPixelsDoesNotMove) {
  auto surface = std::make_shared<Draw::Surface>(16, 8);
  Draw::Canvas canvas(surface);
  Draw::SolidColorBrush red(kRed);
  canvas.beginDraw();
  canvas.fillRectangle({0, 0, 4, 8}, red);
  // The left edge at 0.5 covers column 0 by half, and such a pixel would need blending instead of
  // copying. moveArea then returns false and leaves the surface alone; the drawing itself still
  // ends with kOk.
  canvas.pushAxisAlignedClip({0.5f, 0, 12, 8}, Draw::AntialiasMode::PerPrimitive);
  EXPECT_FALSE(canvas.moveArea({0, 0, 16, 8}, 6, 0));
  canvas.popAxisAlignedClip();
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  // Had the area moved by 6, the red of x = 2 would be here.
  expectColor(DrawTest::pixelAt(surface->pixels(), 8, 4), kClear, 0, "nothing moved");
  expectColor(DrawTest::pixelAt(surface->pixels(), 2, 4), kRed, 0, "nothing lost");
}

}  // namespace
