// The preview picture: the image rectangle at fit and at zooms, the scroll bars, scrolling and
// panning, the zoom steps, the zoom menu, and how frames are filtered when drawn.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "foundation/StyleValues.h"
#include "platform/window/Menu.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/preview/PreviewTestSupport.h"
#include "ui/preview/PreviewControl.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/window/PopupMenu.h"

namespace {

using namespace PreviewTest;
using Component::PreviewControl;

// A format-28 frame whose pixel (x, y) the function gives as RGBA bytes.
template <typename Pixel>
std::shared_ptr<Media::ImageBuffer> makeFrame(uint32_t width, int32_t height, Pixel pixel) {
  auto image = Media::ImageBuffer::create(28, width, height, Media::ImageBuffer::getDefaultPitchSize(28, width));
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = image->data() + static_cast<size_t>(y) * image->pitch;
    for (uint32_t x = 0; x < width; ++x) {
      const std::array<uint8_t, 4> p = pixel(static_cast<int32_t>(x), y);
      std::copy(p.begin(), p.end(), row + x * 4);
    }
  }
  return image;
}

std::shared_ptr<Media::ImageBuffer> plainFrame(uint32_t width, int32_t height) {
  return makeFrame(width, height, [](int32_t, int32_t) { return std::array<uint8_t, 4>{0, 0, 255, 255}; });
}

class PreviewControlUiTest : public PreviewFixture {
 protected:
  // A picture of w x h pixels at the list's corner showing a frame of the size.
  PreviewControl& make(int32_t w, int32_t h, const std::shared_ptr<Media::ImageBuffer>& frame) {
    picture = std::make_unique<PreviewControl>(list, &zoom, 0, 0, w, h, service(), *undo);
    Window::WindowControl::layoutChildren(list);
    picture->updateFrameWithoutAnchors(*frame);
    return *picture;
  }
  void expectRect(const std::array<float, 4>& r, std::array<float, 4> expected, const char* where) {
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(r[i], expected[i], 1e-3) << where << " " << i;
  }

  int32_t zoom = 0;
  std::unique_ptr<PreviewControl> picture;
};

TEST_F(PreviewControlUiTest, TheImageRectangleFitsOrCentresAndScrollsWhenTooLarge) {
  PreviewControl& fit = make(960, 720, plainFrame(1920, 1080));
  expectRect(fit.getImageRect(), {0, 90, 960, 630}, "fit");
  EXPECT_EQ(fit.getFitZoom(), 50);
  EXPECT_FALSE(fit.scrollBarsShown());

  zoom = 100;
  PreviewControl& centred = make(320, 240, plainFrame(100, 100));
  expectRect(centred.getImageRect(), {110, 70, 210, 170}, "100 %");
  EXPECT_FALSE(centred.scrollBarsShown());

  // 400 x 400 in 320 x 240: both bars, centred on the picture.
  zoom = 400;
  const std::array<float, 4> r = centred.getImageRect();
  ASSERT_TRUE(centred.scrollBarsShown());
  const int32_t s = Setting::Style::ScrollBarSize;
  EXPECT_EQ(centred.horizontal.maximum, 400);
  EXPECT_EQ(centred.horizontal.viewEnd - centred.horizontal.viewStart, 320 - s);
  EXPECT_EQ(centred.horizontal.viewStart, (400 - (320 - s)) / 2);
  EXPECT_EQ(centred.vertical.viewStart, (400 - (240 - s)) / 2);
  expectRect(r,
             {-static_cast<float>((400 - (320 - s)) / 2), -static_cast<float>((400 - (240 - s)) / 2),
              400 - static_cast<float>((400 - (320 - s)) / 2), 400 - static_cast<float>((400 - (240 - s)) / 2)},
             "400 %");
  EXPECT_EQ(centred.video.controlRect.width, 320 - s);

  // Back to fit: the bars go and the picture fills the area again.
  zoom = 0;
  centred.getImageRect();
  EXPECT_FALSE(centred.scrollBarsShown());
  EXPECT_EQ(centred.video.controlRect.width, 320);
}

TEST_F(PreviewControlUiTest, ScrollingClampsPanningReversesAndAZoomKeepsTheMiddle) {
  zoom = 400;
  PreviewControl& p = make(320, 240, plainFrame(100, 100));
  p.getImageRect();
  const int32_t pageX = p.horizontal.viewEnd - p.horizontal.viewStart;
  p.scrollTo(1000, -5);
  EXPECT_EQ(p.horizontal.viewStart, 400 - pageX);
  EXPECT_EQ(p.vertical.viewStart, 0);

  p.scrollTo(40, 30);
  p.beginPan(0, 0);
  p.pan(15, -10);  // the picture follows the mouse: the view moves the other way
  EXPECT_EQ(p.horizontal.viewStart, 25);
  EXPECT_EQ(p.vertical.viewStart, 40);

  // The image point in the middle of the view stays in the middle at twice the zoom.
  const float before = (static_cast<float>(p.horizontal.viewStart) + static_cast<float>(pageX) / 2) / 400;
  zoom = 800;
  p.getImageRect();
  const float after = (static_cast<float>(p.horizontal.viewStart) + static_cast<float>(pageX) / 2) / 800;
  EXPECT_NEAR(after, before, 1.0f / 800);
}

TEST_F(PreviewControlUiTest, ZoomStepsFollowTheTableAndStartFromTheFitZoom) {
  struct Case {
    int32_t zoom;
    int32_t direction;
    int32_t expected;
  };
  PreviewControl& p = make(370, 370, plainFrame(1000, 1000));  // fits at 37 %
  for (const Case& c : {Case{75, 1, 100}, Case{75, -1, 50}, Case{10, -1, 10}, Case{4000, 1, 4000}, Case{0, 1, 50},
                        Case{0, -1, 30}, Case{37, 120, 50}, Case{1600, -120, 1200}}) {
    zoom = c.zoom;
    p.stepZoom(c.direction);
    EXPECT_EQ(zoom, c.expected) << c.zoom << " " << c.direction;
  }
}

TEST_F(PreviewControlUiTest, TheZoomMenuSkipsEmptyNegativeAndNonNumberEntries) {
  PreviewControl& p = make(320, 240, plainFrame(100, 100));
  struct Case {
    const char* text;
    int32_t items;
    size_t warnings;
  };
  for (const Case& c : {Case{"0,50,,-5,100", 3, 0}, Case{"0,abc,100", 2, 1}}) {
    (*settings)->systemConf.getOrAddValue("Config", "PreviewZoom").text = c.text;
    TestSupport::LogCapture log;
    Window::PopupMenu menu;
    p.addZoomMenu(menu);
    EXPECT_EQ(Platform::getMenuItemCount(menu.menu()), c.items) << c.text;
    EXPECT_EQ(log.texts("WARN", "Component::PreviewControl::addZoomMenu").size(), c.warnings) << c.text;
  }
  // An item sets the zoom.
  Window::PopupMenu menu;
  p.addZoomMenu(menu);
  ASSERT_FALSE(menu.commands.empty());
  menu.runCommand(Window::PopupMenu::kFirstCommandId + 1);
  EXPECT_EQ(zoom, 100);
}

// A magnified frame keeps hard pixel edges; a shrunk one is averaged.
TEST_F(PreviewControlUiTest, FramesAreDrawnWithHardPixelsFromOneHundredPercentAndSmoothBelow) {
  const auto checker = [](int32_t x, int32_t y) {
    const uint8_t v = ((x + y) % 2) != 0 ? 255 : 0;
    return std::array<uint8_t, 4>{v, v, v, 255};
  };
  zoom = 400;
  PreviewControl& big = make(320, 240, makeFrame(4, 4, checker));
  big.paint();
  // 16 x 16 pixels from (152, 112), four per frame pixel: each is black or white, and they change
  // exactly at the frame pixels' edges.
  int32_t mixed = 0;
  for (int32_t x = 152; x < 168; ++x) {
    const Platform::Draw::Color c = window.buffer->readPixel(x, 121);
    if (c.r > 0.05f && c.r < 0.95f) ++mixed;
    const bool white = ((x - 152) / 4 + 2) % 2 != 0;
    EXPECT_NEAR(c.r, white ? 1.0f : 0.0f, 0.05f) << x;
  }
  EXPECT_EQ(mixed, 0);

  zoom = 50;
  PreviewControl& small = make(320, 240, makeFrame(64, 64, checker));
  small.paint();
  // 64 single-pixel squares shrunk into 32 pixels: grey.
  const Platform::Draw::Color grey = window.buffer->readPixel(160, 120);
  EXPECT_GT(grey.r, 0.3f);
  EXPECT_LT(grey.r, 0.7f);
}

// A frame of the size already shown is written into the bitmap it has, four pixels a step and the
// rest one by one: every pixel of a 7-pixel row keeps its colour, red and blue in their places.
TEST_F(PreviewControlUiTest, AFrameOfTheSizeShownReplacesEveryPixelOfTheBitmap) {
  zoom = 100;
  PreviewControl& shown = make(320, 240, plainFrame(7, 3));
  const auto colour = [](int32_t x, int32_t y) {
    return std::array<uint8_t, 4>{static_cast<uint8_t>(30 * x), static_cast<uint8_t>(200 - 40 * y),
                                  static_cast<uint8_t>(255 - 30 * x), 255};
  };
  shown.updateFrameWithoutAnchors(*makeFrame(7, 3, colour));
  shown.paint();
  // Centred at 100 %: from ((320 - 7) / 2, (240 - 3) / 2).
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      const std::array<uint8_t, 4> expected = colour(x, y);
      const Platform::Draw::Color c = window.buffer->readPixel(156 + x, 118 + y);
      EXPECT_NEAR(c.r, expected[0] / 255.0f, 1.0f / 255) << x << "," << y;
      EXPECT_NEAR(c.g, expected[1] / 255.0f, 1.0f / 255) << x << "," << y;
      EXPECT_NEAR(c.b, expected[2] / 255.0f, 1.0f / 255) << x << "," << y;
    }
  }
}

// The anchors of a frame reach the picture once: a list handed over and replaced before the picture
// took it dies unseen, a frame without a new hand-over keeps the anchors shown, and the shown ones
// die when the next list is taken.
TEST_F(PreviewControlUiTest, OnlyTheNewestHandedOverAnchorsAreShown) {
  PreviewControl& p = make(320, 240, plainFrame(100, 100));
  Component::FrameImage frame;
  frame.image.format = 28;
  frame.image.resize(100, 100, 0);
  Anchor::AnchorList shared, worker;
  auto effects = std::array{std::make_shared<AnchorRecordingEffect>(), std::make_shared<AnchorRecordingEffect>(),
                            std::make_shared<AnchorRecordingEffect>()};
  std::array<std::weak_ptr<AnchorRecordingEffect>, 3> alive;
  const auto handOver = [&](uint32_t id) {
    worker.items.emplace_back(6, 0, nullptr, effects[id], id).points = {{0, 0}};
    alive[id] = effects[id];
    effects[id].reset();
    Component::PreviewEditComponent::handOverAnchors(shared, worker);
    EXPECT_TRUE(worker.items.empty()) << "the worker keeps an empty list";
  };
  const auto shownIds = [&] {
    std::vector<uint32_t> ids;
    for (const AnchorItem& item : p.video.items) ids.push_back(item.id);
    return ids;
  };

  handOver(0);
  handOver(1);
  EXPECT_TRUE(alive[0].expired()) << "the older list is destroyed unseen";
  p.updateFrame(frame, &shared);
  EXPECT_EQ(shownIds(), std::vector<uint32_t>{1});
  EXPECT_FALSE(shared.changed);
  p.updateFrame(frame, &shared);
  EXPECT_EQ(shownIds(), std::vector<uint32_t>{1}) << "no new list: the shown anchors stay";

  handOver(2);
  EXPECT_FALSE(alive[1].expired()) << "still shown";
  p.updateFrame(frame, &shared);
  EXPECT_EQ(shownIds(), std::vector<uint32_t>{2});
  EXPECT_TRUE(alive[1].expired()) << "the anchors shown before are gone";
}

}  // namespace
