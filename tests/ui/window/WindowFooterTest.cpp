// The footer band drawn into a window's back buffer (no display).
#include "ui/window/WindowFooter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "graphics/ResourceText.h"
#include "tests/graphics/DrawTestSupport.h"
#include "tests/ui/window/MouseTestSupport.h"

namespace {

namespace Draw = Platform::Draw;
using Window::WindowFooter;
using Window::WindowMouseService;

constexpr int32_t kWidth = 400, kHeight = 100;
// These are the colours spelled by the hex strings the constructor stores (ff0000 is kFooter, and
// so on). They are three pure channels, so a single pixel tells band, progress background and bar
// apart.
constexpr Draw::Color kFooter{1, 0, 0, 1}, kProgress{0, 1, 0, 1}, kBar{0, 0, 1, 1};

class WindowFooterTest : public DrawTest::ServiceTest {
 protected:
  WindowFooterTest() : window(kWidth, kHeight) {
    for (const auto& [key, text] :
         {std::pair{"Footer", "ff0000"}, {"FooterProgress", "00ff00,0000ff"}, {"Text", "ffffff"}}) {
      settings->styleConf.getOrAddValue("Color", key).text = text;
    }
    mouse->setSystem(std::make_unique<MouseTest::FakeMouseSystem>(*mouse));
    target.createRenderTarget(window);
    // The docking area ends where the band begins, plus one separator. With the 24 pixel band that
    // the first test expects, the height is the separator plus 76, and the band's top is row 76.
    layout.width = Setting::Style::WindowSeparatorSize + kWidth - 2;
    layout.height = Setting::Style::WindowSeparatorSize + kHeight - Setting::Style::FooterHeight;
    footer = std::make_unique<WindowFooter>(target, layout);
  }
  // The fake was built on the service. The destructor's body runs before the members are
  // destroyed, so the fake goes while the service still exists.
  ~WindowFooterTest() override { mouse->setSystem(nullptr); }

  Draw::Color at(int32_t x, int32_t y) { return DrawTest::pixelAt(window.buffer->pixels(), x, y); }
  // Alpha is compared too, which lets a fully transparent pixel be told from black. The 0.02
  // tolerance is about five steps of an 8-bit channel.
  bool is(int32_t x, int32_t y, const Draw::Color& c) {
    const Draw::Color p = at(x, y);
    return std::fabs(p.r - c.r) < 0.02f && std::fabs(p.g - c.g) < 0.02f && std::fabs(p.b - c.b) < 0.02f &&
           std::fabs(p.a - c.a) < 0.02f;
  }
  // Columns [from, to) of the band that hold text, as seen by bright pixels.
  int textPixels(int32_t from, int32_t to) {
    // The result is a number of pixels, not of columns. The band is pure red, so red says nothing
    // about text; green and blue both above one half mean a pixel that the white text covers by
    // more than half.
    int n = 0;
    for (int32_t y = kHeight - Setting::Style::FooterHeight; y < kHeight; ++y) {
      for (int32_t x = std::max(0, from); x < std::min(kWidth, to); ++x) n += at(x, y).g > 0.5f && at(x, y).b > 0.5f;
    }
    return n;
  }

  System::Singleton<Setting::SettingService> settings;
  System::Singleton<WindowMouseService> mouse;
  DrawTest::TestWindow window;
  Media::RenderTargetWindow target;
  Window::DockingArea layout;
  // Being declared last, the footer is destroyed first, while the target and layout handed to its
  // constructor still exist.
  std::unique_ptr<WindowFooter> footer;
};

TEST_F(WindowFooterTest, TheBandFillsTheBottomOfTheWindow) {
  int32_t left, top, right, bottom;
  footer->bandRect(left, top, right, bottom);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, kHeight - 24);
  EXPECT_EQ(right, kWidth);
  EXPECT_EQ(bottom, kHeight);
  footer->draw();
  EXPECT_TRUE(is(0, kHeight - 24, kFooter));
  EXPECT_TRUE(is(kWidth - 1, kHeight - 1, kFooter));
  EXPECT_TRUE(is(10, kHeight - 25, Draw::Color{0, 0, 0, 0})) << "nothing above the band";
  EXPECT_EQ(window.presents, 1) << "shown at once";
}

TEST_F(WindowFooterTest, AProgressShowsItsBarAndTheWaitCursor) {
  const struct {
    float ratio;
    int32_t barEnd;  // first column without the bar
  } cases[] = {{0.5f, 200}, {0.0f, 0}, {1.0f, 400}, {0.251f, 100}};
  // The bar's end is the ratio times 400 with the fraction dropped: 0.251 gives 100.4, so column
  // 99 is bar and column 100 is background. An end of 0 or 400 has a pixel to check on one side
  // only.
  for (const auto& c : cases) {
    footer->setProgress(L"Saving...", nullptr, c.ratio);
    if (c.barEnd > 0) {
      EXPECT_TRUE(is(c.barEnd - 1, kHeight - 1, kBar)) << c.ratio;
    }
    if (c.barEnd < kWidth) {
      EXPECT_TRUE(is(c.barEnd, kHeight - 1, kProgress)) << c.ratio;
    }
    EXPECT_EQ(footer->taskbarPercentage(), static_cast<int32_t>(c.ratio * 100));
  }
  EXPECT_EQ(mouse->requestedCursor, &WindowMouseService::CursorWait);
  // An empty label ends the progress: the band's own colour returns, the taskbar value becomes -1
  // rather than 0, and the wait cursor is given back.
  footer->setProgress(L"", nullptr, 0);
  EXPECT_TRUE(is(kWidth / 2, kHeight - 1, kFooter));
  EXPECT_EQ(footer->taskbarPercentage(), -1);
  EXPECT_EQ(mouse->requestedCursor, &WindowMouseService::CursorArrow);
}

TEST_F(WindowFooterTest, OnlyAChangeDrawsAgain) {
  const std::wstring detail = L"00:01 / 00:30";
  footer->setProgress(L"ファイル出力中", &detail, 0.504f);
  EXPECT_EQ(footer->progressText(), L"ファイル出力中 00:01 / 00:30");
  const int presents = window.presents;
  footer->setProgress(L"ファイル出力中", &detail, 0.504f);
  EXPECT_EQ(window.presents, presents) << "the same label and ratio draw nothing";
  // The comparison is made on the ratio itself, not on the whole percentage: 0.504 and 0.509 both
  // read as 50 percent, yet the second is drawn.
  footer->setProgress(L"ファイル出力中", &detail, 0.509f);
  EXPECT_EQ(window.presents, presents + 1);
  EXPECT_EQ(footer->taskbarPercentage(), 50) << "both are 50 percent";
  const std::wstring left = L"left", right = L"right";
  footer->setStatusText(&left, nullptr);
  footer->setStatusText(&left, &right);
  // A null side is left as it was. The three calls add two presents to the one from the progress
  // change, because this last call brings nothing new, and the left text survives it.
  footer->setStatusText(nullptr, &right);
  EXPECT_EQ(window.presents, presents + 3);
  EXPECT_EQ(footer->leftText(), L"left");
  EXPECT_EQ(footer->rightText(), L"right");
}

TEST_F(WindowFooterTest, ALongRightTextCutsTheLeftTextShort) {
  const std::wstring left(60, L'M');
  const std::wstring right = L"00:00:12.34 / 00:05:00.00 [372/9000]";
  footer->setStatusText(&left, &right);
  Resource::TextFormatList fonts;
  const int32_t rightWidth = Resource::TextLayout::getSize(*fonts[7].get(), right);
  const int32_t margin = Setting::Style::FooterHeight / 3;
  // The layout is worked out from the right edge: one margin of 24 / 3 = 8 pixels, the measured
  // right text, another margin, then the end of the left text. Sixty wide letters are more than
  // the remaining room holds.
  const int32_t rightX = kWidth - rightWidth - margin;
  EXPECT_GT(textPixels(rightX, kWidth - margin), 20) << "the right text whole";
  EXPECT_EQ(textPixels(rightX - margin, rightX), 0) << "the gap before it stays clear";
  EXPECT_GT(textPixels(rightX - margin - 12, rightX - margin), 0) << "the left text runs up to its edge";
}

TEST_F(WindowFooterTest, WithoutARightTextTheLeftTextStopsTwoMarginsBeforeTheEdge) {
  const std::wstring left(60, L'M');
  const std::wstring right;
  // An empty right text has no width but keeps both margins, so the left text may run up to 400 -
  // 16 = 384. The last check looks for it in columns 372 to 383.
  footer->setStatusText(&left, &right);
  const int32_t margin = Setting::Style::FooterHeight / 3;
  EXPECT_EQ(textPixels(kWidth - 2 * margin, kWidth), 0) << "clear where an empty right text and its gap stand";
  EXPECT_GT(textPixels(kWidth - 2 * margin - 12, kWidth - 2 * margin), 0) << "the left text runs up to its edge";
}

}  // namespace
