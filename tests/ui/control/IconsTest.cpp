// The icon constants drawn into boxes of the back buffer: their shapes, the stretch of a box that
// is not square, and the check mark of a check button.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/ui/control/ControlTestSupport.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/window/Icons.h"

namespace {

using ControlTest::rgb;
using Media::RenderTarget;
namespace Icons = Media::Icons;

constexpr uint32_t kInk = 0xff8000;
// How far an antialiased edge reaches from the true outline, in pixels.
constexpr float kEdge = 0.75f;

class IconsTest : public ControlTest::ControlFixture {
 protected:
  void draw(const Media::IconShape& icon, float x, float y, float w, float h, const Platform::Draw::Brush& brush) {
    RenderTarget::DrawScope scope(target, 0, 0, 320, 240, true);
    target.getTarget()->clear({0, 0, 0, 0});
    target.drawIcon(icon, x, y, w, h, brush);
  }
  Platform::Draw::SolidColorBrush ink{rgb(kInk)};
};

TEST_F(IconsTest, EachIconCoversItsShapeAndLeavesItsGaps) {
  const struct Case {
    const char* name;
    const Media::IconShape& icon;
    int32_t inX, inY;    // inside the shape, in a 100 x 100 box
    int32_t outX, outY;  // well outside it
  } cases[] = {
      {"List", Icons::List, 60, 20, 30, 35},
      {"List dot", Icons::List, 20, 50, 30, 35},
      {"ArrowUp", Icons::ArrowUp, 50, 60, 35, 70},
      {"ArrowRight", Icons::ArrowRight, 40, 50, 40, 70},
      {"Folder", Icons::Folder, 82, 55, 50, 55},
      {"ArrowLeft", Icons::ArrowLeft, 60, 50, 60, 30},
      {"Pause", Icons::Pause, 35, 50, 50, 50},
      {"TriangleDown", Icons::TriangleDown, 50, 40, 50, 80},
      {"Dot", Icons::Dot, 50, 50, 50, 80},
      {"MinusBold", Icons::MinusBold, 20, 50, 85, 50},
      {"PlusBold", Icons::PlusBold, 88, 50, 50, 35},
      {"PlusBold stem", Icons::PlusBold, 60, 35, 50, 35},
      {"Play", Icons::Play, 40, 50, 80, 50},
      {"ArrowRightBar", Icons::ArrowRightBar, 65, 50, 20, 30},
      {"ArrowRightBar bar", Icons::ArrowRightBar, 78, 30, 20, 30},
      {"ChevronsRight", Icons::ChevronsRight, 37, 37, 25, 50},
      {"BarArrowLeft", Icons::BarArrowLeft, 35, 50, 80, 30},
      {"BarArrowLeft bar", Icons::BarArrowLeft, 22, 30, 80, 30},
      {"BarTriangleRight", Icons::BarTriangleRight, 55, 50, 35, 50},
      {"BarTriangleRight bar", Icons::BarTriangleRight, 25, 50, 35, 50},
      {"ChevronsLeft", Icons::ChevronsLeft, 37, 37, 75, 50},
      {"Square", Icons::Square, 50, 50, 20, 20},
      {"TriangleLeftBar", Icons::TriangleLeftBar, 50, 50, 65, 50},
      {"TriangleLeftBar bar", Icons::TriangleLeftBar, 75, 30, 65, 50},
      {"Plus", Icons::Plus, 50, 35, 35, 35},
      {"Minus", Icons::Minus, 50, 50, 50, 35},
      {"ChevronDown", Icons::ChevronDown, 40, 50, 50, 40},
      {"ChevronRight", Icons::ChevronRight, 50, 40, 40, 50},
      {"Cross", Icons::Cross, 50, 50, 50, 30},
      {"Grid", Icons::Grid, 30, 30, 50, 50},
      {"TriangleUp", Icons::TriangleUp, 50, 60, 50, 20},
      {"TriangleLeft", Icons::TriangleLeft, 50, 50, 20, 50},
  };
  for (const Case& c : cases) {
    // The box at (100, 50): the drawing takes the box's corner.
    draw(c.icon, 100, 50, 100, 100, ink);
    expectPixel(100 + c.inX, 50 + c.inY, kInk, (std::string(c.name) + " inside").c_str());
    EXPECT_LT(at(100 + c.outX, 50 + c.outY).a, 1.0f / 255) << c.name << " outside";
  }
}

TEST_F(IconsTest, DotInATwentyPixelBoxIsACentredDiscOfDiameterEleven) {
  draw(Icons::Dot, 40, 30, 20, 20, ink);
  int checked = 0;
  for (int32_t y = 25; y < 55; ++y) {
    for (int32_t x = 35; x < 65; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - 50.0f, static_cast<float>(y) + 0.5f - 40.0f);
      if (d <= 5.5f - kEdge) {
        expectPixel(x, y, kInk, "inside the disc");
        ++checked;
      } else if (d >= 5.5f + kEdge) {
        EXPECT_LT(at(x, y).a, 1.0f / 255) << x << "," << y;
      }
    }
  }
  EXPECT_GT(checked, 60);  // about pi * 4.75^2 pixels lie fully inside
}

TEST_F(IconsTest, AWideBoxStretchesXAndYApartWithLineWidthsFromTheHeight) {
  // Minus: (0.28, 0.5)-(0.72, 0.5), width 0.1 of the height: 2 pixels in a 200 x 20 box.
  draw(Icons::Minus, 0, 0, 200, 20, ink);
  expectPixel(100, 9, kInk, "the line's upper pixel row");
  expectPixel(100, 10, kInk, "its lower row");
  EXPECT_LT(at(100, 12).a, 1.0f / 255) << "not as thick as 0.1 of the width";
  expectPixel(60, 10, kInk, "0.3 of the width");
  EXPECT_LT(at(52, 10).a, 1.0f / 255) << "left of 0.28 of the width and its round cap";
  // Square: x and y scale apart.
  draw(Icons::Square, 0, 0, 200, 20, ink);
  expectPixel(140, 12, kInk, "inside the stretched square");
  EXPECT_LT(at(160, 10).a, 1.0f / 255) << "beyond 0.75 of the width";
  EXPECT_LT(at(100, 16).a, 1.0f / 255) << "below 0.75 of the height";
}

TEST_F(IconsTest, LinesPaintOverTheTriangleWithTheSameBrush) {
  // Half-transparent ink: where the arrow's line crosses its triangle both parts are painted.
  Platform::Draw::SolidColorBrush half({1, 0, 0, 0.5f});
  draw(Icons::ArrowRightBar, 0, 0, 100, 100, half);
  EXPECT_NEAR(at(55, 40).a, 0.5f, 1.0f / 255) << "the triangle alone";
  EXPECT_NEAR(at(47, 50).a, 0.75f, 1.0f / 255) << "line over triangle";
  EXPECT_NEAR(at(25, 50).a, 0.5f, 1.0f / 255) << "the line alone";
}

TEST_F(IconsTest, ACheckedCheckButtonDrawsItsMarkInText) {
  Control::CheckButtonControl check(list, 10, 10, 40, 40);
  check.framed = false;
  check.checked = true;
  check.paint();
  // m = 40: strokes of width 4.4 from (8, 20) to (16, 30) and on to (32, 10).
  expectPixel(10 + 12, 10 + 25, ControlTest::kText, "on the short stroke");
  expectPixel(10 + 24, 10 + 20, ControlTest::kText, "on the long stroke");
  expectPixel(10 + 30, 10 + 30, ControlTest::kGrouping, "away from the mark: the normal brush");
  check.checked = false;
  check.paint();
  expectPixel(10 + 24, 10 + 20, ControlTest::kGrouping, "no mark when unchecked");
}

}  // namespace
