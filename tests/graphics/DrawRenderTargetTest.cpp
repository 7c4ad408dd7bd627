// Render targets of windows and controls: nested draw scopes, regions, origins and clips, the
// drawing operations of the interface, and the saved strip of a control's pixels.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "graphics/RenderTarget.h"
#include "graphics/RenderTargetWindow.h"
#include "graphics/WindowTemporaryImage.h"
#include "tests/graphics/DrawTestSupport.h"

namespace {

namespace Draw = Platform::Draw;
using DrawTest::expectColor;
using Media::RenderTarget;

// Draws through render targets into a test window and reads the window's back buffer to see which
// pixels changed. A DrawScope selects a region and sets the origin and clip; closing it restores
// the region, and closing the outermost one ends the drawing and presents. Targets made from the
// window's target share its draw count, so nested scopes on them belong to one drawing. Pixels are
// therefore read after the outermost scope has closed. Most expected positions are the given
// coordinates plus the origin, with right and bottom edges exclusive.
constexpr Draw::Color kRed{1, 0, 0, 1};
constexpr Draw::Color kClear{0, 0, 0, 0};

// Gives each test a fresh 64 by 48 window with a target already attached to it. The window is
// declared before the target, so it is built first and destroyed last, and outlives the target
// that draws into it.
class DrawRenderTargetTest : public DrawTest::ServiceTest {
 protected:
  DrawRenderTargetTest() : window(64, 48) { target.createRenderTarget(window); }
  Draw::Color at(int x, int y) { return DrawTest::pixelAt(window.buffer->pixels(), x, y); }

  DrawTest::TestWindow window;
  Media::RenderTargetWindow target;
  Draw::SolidColorBrush red{kRed};
};

TEST_F(DrawRenderTargetTest, WindowRegionTakesTheBackBufferSize) {
  EXPECT_EQ(target.width, 64);
  EXPECT_EQ(target.height, 48);
  // A window's target is its own owner, the end of the chain; targets built from it point here for
  // the shared count.
  EXPECT_EQ(target.owner, &target);
  target.resize(100, 80);
  EXPECT_EQ(target.width, 100);
  EXPECT_EQ(target.height, 80);
}

TEST_F(DrawRenderTargetTest, NestedScopesBeginAndPresentOnce) {
  RenderTarget control(target);
  EXPECT_EQ(control.owner, &target);
  {
    RenderTarget::DrawScope outer(target, 0, 0, 64, 48, true);
    EXPECT_EQ(target.count, 1);
    {
      // The inner scope is opened on another target, yet it raises the owner's count to 2. That is
      // how its closing knows that a drawing is still in progress and must not present.
      RenderTarget::DrawScope inner(control, 8, 8, 16, 16, false);
      EXPECT_EQ(target.count, 2) << "counted on the owner";
      EXPECT_EQ(control.count, 0);
      control.fillArea(red);
    }
    EXPECT_EQ(target.count, 1);
    EXPECT_EQ(window.presents, 0) << "only the outermost scope ends the drawing";
  }
  EXPECT_EQ(target.count, 0);
  EXPECT_EQ(window.presents, 1);
  expectColor(at(8, 8), kRed, 0, "the control's region");
  expectColor(at(7, 8), kClear, 0, "left of it");
}

TEST_F(DrawRenderTargetTest, RelativeScopeDrawsAtTheRegionCornerAndClipsToIt) {
  RenderTarget control(target);
  control.x = 10;
  control.y = 20;
  control.width = 30;
  control.height = 20;
  {
    // The rectangle is relative to the control's region: its corner (10, 20) becomes the origin,
    // and the size shrinks to 8 by 6 while the scope lasts.
    RenderTarget::DrawScope scope(control, 0, 0, 8, 6, false);
    EXPECT_EQ(control.originX, 10);
    EXPECT_EQ(control.originY, 20);
    EXPECT_EQ(control.x, 10);
    EXPECT_EQ(control.width, 8);
    control.fillRectangle(0, 0, 100, 100, red);  // clipped to (10, 20, 18, 26)
  }
  EXPECT_EQ(control.width, 30) << "the region comes back";
  EXPECT_EQ(control.originX, 0);
  expectColor(at(10, 20), kRed, 0, "the corner");
  expectColor(at(17, 25), kRed, 0, "inside the clip");
  expectColor(at(18, 25), kClear, 0, "right of the clip");
  expectColor(at(17, 26), kClear, 0, "below the clip");
}

TEST_F(DrawRenderTargetTest, AbsoluteScopeEqualToTheRegionPushesNoClip) {
  // The region is made smaller than the 64 by 48 window so that a drawing can fall outside the
  // region and still land on a readable pixel.
  target.width = 32;
  target.height = 32;
  {
    RenderTarget::DrawScope scope(target, 0, 0, 32, 32, true);
    EXPECT_EQ(target.count, 1);
    target.fillRectangle(40, 40, 44, 44, red);  // outside the region, but nothing clips it
  }
  expectColor(at(41, 41), kRed, 0, "no clip");
  {
    // One column narrower than the region is enough to make the scope push a clip, which cuts off
    // the rectangle at x 50.
    RenderTarget::DrawScope scope(target, 0, 0, 31, 32, true);
    target.fillRectangle(50, 40, 54, 44, red);
  }
  expectColor(at(51, 41), kClear, 0, "clipped by a different region");
}

TEST_F(DrawRenderTargetTest, FailingEndIsRaisedAndNothingIsPresented) {
  try {
    // Nothing ends the scope explicitly, so the error leaves its destructor at the closing brace.
    // That destructor has to be allowed to throw; otherwise the program would terminate before the
    // handler ran.
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    // A clip left pushed makes the drawing fail at its end.
    target.getTarget()->pushAxisAlignedClip({0, 0, 4, 4}, Draw::AntialiasMode::Aliased);
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("target->EndDraw() failed."), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Media::RenderTarget::endDraw()"), std::string::npos);
    // By the time the error arrives the count is already back to 0, so a failed drawing does not
    // leave the target looking busy.
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(window.presents, 0);
    return;
  }
  FAIL() << "the failed end was not raised";
}

TEST_F(DrawRenderTargetTest, ErrorInsideAScopeKeepsTheCountBalanced) {
  try {
    RenderTarget::DrawScope outer(target, 0, 0, 64, 48, true);
    RenderTarget::DrawScope inner(target, 4, 4, 8, 8, false);
    // Unwinding closes the inner scope, then the outer one. Neither may throw while this error is
    // in flight, as that would terminate the program. The outer close still presents, hence the
    // single present below.
    throw std::runtime_error("drawing failed");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "drawing failed");
  }
  EXPECT_EQ(target.count, 0);
  EXPECT_EQ(target.width, 64);
  EXPECT_EQ(window.presents, 1);
}

TEST_F(DrawRenderTargetTest, ScopeWithoutACanvasIsRefused) {
  // No window was attached, so there is nothing to draw on. The constructor must throw without
  // leaving the count raised, because a scope that was never built has no destructor run to lower
  // it.
  Media::RenderTargetWindow bare;
  EXPECT_THROW(RenderTarget::DrawScope(bare, 0, 0, 4, 4, true), std::runtime_error);
  EXPECT_EQ(bare.count, 0);
}

TEST_F(DrawRenderTargetTest, RectangleOutlineIsInsetByHalfAPixel) {
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    target.originX = 2;
    // With the origin at 2 the rectangle spans x 6 to 16. The half-pixel inset puts the stroke's
    // centre lines at 6.5 and 15.5, so a width of 1 fills columns 6 and 15 exactly. Centred on x
    // 6, it would half cover columns 5 and 6.
    target.drawRectangle(4, 4, 14, 10, red, 1.0f);
  }
  // Edges on whole pixels 6..15 and 4..9, fully covered, no half-covered neighbours.
  expectColor(at(6, 4), kRed, 0, "top-left corner");
  expectColor(at(15, 9), kRed, 0, "bottom-right corner");
  expectColor(at(10, 4), kRed, 0, "top edge");
  expectColor(at(10, 3), kClear, 0, "above the top edge");
  expectColor(at(10, 5), kClear, 0, "inside");
  expectColor(at(16, 6), kClear, 0, "right of the right edge");
}

TEST_F(DrawRenderTargetTest, RectangleFromTheCornerLightsItsFirstAndLastRowsAndColumns) {
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    // At the surface's corner a stroke without the inset would lose its outer half beyond row 0
    // and column 0.
    target.drawRectangle(0, 0, 10, 10, red, 1.0f);
  }
  for (int i = 0; i < 10; ++i) {
    expectColor(at(0, i), kRed, 0, "column 0");
    expectColor(at(9, i), kRed, 0, "column 9");
    expectColor(at(i, 0), kRed, 0, "row 0");
    expectColor(at(i, 9), kRed, 0, "row 9");
  }
  expectColor(at(10, 5), kClear, 0, "column 10");
  expectColor(at(5, 10), kClear, 0, "row 10");
  expectColor(at(5, 5), kClear, 0, "inside");
}

TEST_F(DrawRenderTargetTest, LinesThroughPixelCentresCoverOneColumnMovedByTheOrigin) {
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    target.originX = 3;
    // The origin moves x 10.5 to 13.5, the centre of column 13, so a width of 1 covers just that
    // column. The end at y 20 is flat, which makes row 19 the last one.
    target.drawLine(10.5f, 2, 10.5f, 20, red, 1.0f);
  }
  expectColor(at(13, 2), kRed, 0, "first row of the line");
  expectColor(at(13, 19), kRed, 0, "last row of the line");
  expectColor(at(13, 20), kClear, 0, "a flat end");
  expectColor(at(12, 10), kClear, 0, "left of it");
  expectColor(at(14, 10), kClear, 0, "right of it");
}

TEST_F(DrawRenderTargetTest, PolygonsFilledAtOnceEachTakeTheirOwnPointsMovedByTheOrigin) {
  // A rectangle, a triangle, and a size past the points that is left out.
  const Draw::Point points[] = {{0, 0}, {6, 0}, {6, 4}, {0, 4}, {20, 0}, {30, 0}, {20, 10}};
  // The sizes are consumed in order: 4 and 3 use up all seven points, so the 5 finds none left and
  // its polygon is skipped.
  const int32_t sizes[] = {4, 3, 5};
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    target.originX = 2;
    target.originY = 1;
    target.fillPolygons(points, sizes, red);
  }
  expectColor(at(2, 1), kRed, 0, "the rectangle's corner");
  expectColor(at(7, 4), kRed, 0, "its far corner");
  expectColor(at(8, 4), kClear, 0, "right of it");
  expectColor(at(2, 5), kClear, 0, "below it");
  // Moved by (2, 1), the triangle's slope is the line x + y = 33. The centre of pixel (23, 2) sums
  // to 26 and is inside; that of (30, 9) sums to 40 and is outside.
  expectColor(at(23, 2), kRed, 0, "inside the triangle");
  expectColor(at(30, 9), kClear, 0, "beyond its slope");
  expectColor(at(14, 2), kClear, 0, "no edge joins the two");
}

TEST_F(DrawRenderTargetTest, GradientsRunAcrossTheRectangleOrOverItsUpperHalf) {
  Draw::LinearGradientBrush ramp({{0.0f, {0, 0, 0, 1}}, {1.0f, {1, 1, 1, 1}}});
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    target.originY = 4;
    // The ramp spans half the height of 40, so it runs from y 4 to y 24. Row 14 has its centre at
    // 14.5, which is 10.5 / 20 = 0.525 along, within the tolerance around 0.5.
    target.fillRectangleGradientVertical(0, 0, 8, 40, ramp);
    // This ramp spans the full width of 40: column 16 has its centre at 0.5 / 40 = 0.0125 and
    // column 55 at 39.5 / 40 = 0.9875.
    target.fillRectangleGradient(16, 0, 56, 8, ramp);
  }
  // Vertical: black at the top, white from the middle (y 20 + origin 4) down.
  expectColor(at(4, 4), {0.0125f, 0.0125f, 0.0125f, 1}, 0.02f, "top row");
  expectColor(at(4, 14), {0.5f, 0.5f, 0.5f, 1}, 0.04f, "a quarter down");
  expectColor(at(4, 30), {1, 1, 1, 1}, 0.01f, "the lower half keeps the end colour");
  expectColor(at(4, 43), {1, 1, 1, 1}, 0.01f, "last row");
  // Horizontal: from the left edge to the right edge, whatever the origin.
  expectColor(at(16, 6), {0.0125f, 0.0125f, 0.0125f, 1}, 0.02f, "left column");
  expectColor(at(36, 6), {0.5f, 0.5f, 0.5f, 1}, 0.04f, "middle");
  expectColor(at(55, 6), {0.9875f, 0.9875f, 0.9875f, 1}, 0.02f, "right column");
}

TEST_F(DrawRenderTargetTest, PathsAreMovedByTheOrigin) {
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    target.originX = 20;
    const Draw::Point triangle[3] = {{0, 0}, {20, 0}, {0, 20}};
    target.fillPath(triangle, red);
    const Draw::Point square[4] = {{2, 30}, {12, 30}, {12, 40}, {2, 40}};
    // The square's left edge moves from x 2 to 22, and its stroke of width 2 covers 21 to 23,
    // which takes in pixel 22 whole.
    target.drawPath(square, 4, red, 2.0f, nullptr);
  }
  expectColor(at(22, 2), kRed, 0, "inside the triangle");
  expectColor(at(38, 16), kClear, 0, "beyond its diagonal");
  expectColor(at(22, 35), kRed, 0, "the square's left edge");
  expectColor(at(27, 35), kClear, 0, "the square is only outlined");
}

TEST_F(DrawRenderTargetTest, DotIconIsADiscOfTheLineWidth) {
  // A line is five numbers: two end points as fractions of the box, then a width as a fraction of
  // its height. Both ends coincide here, so only the round ends show: the centre is 10 + 0.5 * 20
  // = 20 and the diameter 0.55 * 20 = 11.
  static const float dot[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.55f};
  Media::IconShape shape;
  shape.lines = dot;
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    target.drawIcon(shape, 10, 10, 20, 20, red);
  }
  // A disc of diameter 11 centred at (20, 20).
  EXPECT_GT(at(20, 20).a, 0.99f);
  EXPECT_GT(at(15, 19).a, 0.9f);   // centre 15.5: 4.5 from the middle
  EXPECT_LT(at(13, 19).a, 0.01f);  // centre 13.5: 6.5 from the middle
  EXPECT_LT(at(24, 24).a, 0.6f);   // the corner of the square around it
}

TEST_F(DrawRenderTargetTest, IconStretchesWithItsBoxAndLinesFollowTheHeight) {
  static const float triangle[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
  static const float rectangle[] = {0.5f, 0.5f, 1.0f, 1.0f};
  static const float line[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.1f};
  Media::IconShape shape{triangle, rectangle, line};
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    // The box is 60 by 20, so the two axes scale differently. If line widths followed the box's
    // width, the line would be 6 pixels thick, spanning y 7 to 13, and would cover pixel (28, 12),
    // which is checked to be clear.
    target.drawIcon(shape, 0, 0, 60, 20, red);
  }
  expectColor(at(2, 2), kRed, 0, "the triangle");
  expectColor(at(55, 15), kRed, 0, "the rectangle, stretched to 30..60");
  expectColor(at(28, 15), kClear, 0, "left of the rectangle");
  // The line is 2 pixels wide (0.1 of the height 20), across the whole width.
  EXPECT_GT(at(40, 9).a, 0.99f);
  EXPECT_LT(at(28, 12).a, 0.01f);
}

TEST_F(DrawRenderTargetTest, TemporaryImageRestoresTheSavedStrip) {
  RenderTarget control(target);
  const Media::WindowPosition position{16, 8};
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    target.fillRectangle(20, 8, 24, 40, red);
  }
  Media::WindowTemporaryImage saved;
  // The strip begins 4 pixels right of the position, at window x 20, where the red rectangle was
  // drawn. It has to be saved after that drawing has ended and before the clear below.
  saved.pushImage(position, control, 4, 4, 32);
  EXPECT_EQ(saved.x, 4);
  EXPECT_EQ(saved.height, 32);
  {
    RenderTarget::DrawScope scope(target, 0, 0, 64, 48, true);
    // Blue replaces the whole window, so red seen after popImage can only come from the saved
    // strip.
    target.getTarget()->clear({0, 0, 1, 1});
  }
  // The earlier scopes have presented too, so the count is taken here to isolate the one present
  // that popImage causes.
  const int presents = window.presents;
  saved.popImage();
  EXPECT_EQ(window.presents, presents + 1) << "drawn at once";
  expectColor(at(21, 10), kRed, 0, "restored");
  expectColor(at(19, 10), {0, 0, 1, 1}, 0, "outside the strip");
  EXPECT_EQ(target.count, 0);
}

}  // namespace
