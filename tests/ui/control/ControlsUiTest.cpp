// The controls in the real main window on an X server, driven by XTest: a test component crowded
// with buttons, bars, a gauge, a text and a list, a tool window's title header, and a floating
// setting window's caption.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "tests/ui/control/TestClientSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/ListItemControl.h"
#include "ui/control/ScrollBarControl.h"
#include "ui/control/SliderButtonControl.h"
#include "ui/control/TextControl.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/control/TrackBarControl.h"
#include "ui/control/WindowTitleControl.h"
#include "ui/control/ZoomGaugeControl.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowFloating.h"

namespace {

namespace Input = Platform::SyntheticInput;
using Window::StyleBrushList;
using Window::ToolTips;
using Window::WindowMouseService;

// SetUp writes these values into the style settings and shows() looks for them on the screen, so
// two states that shared a colour could no longer be told apart.
constexpr uint32_t kBody = 0x204080, kHover = 0x40a040, kPress = 0xc02020, kDisable = 0x606060,
                   kClientBackground = 0x101010, kGrouping = 0x302030;

// An item of the list: a row that drags itself to another place.
class Row : public Window::WindowControlRenderTarget, public Control::ListItemBase {
 public:
  // A row is built on the owner's item container, so the list has to exist before its rows. The 40
  // is the row height; the list test adds half of it to aim at a row's middle.
  Row(Control::ListItemControl& owner, int32_t order)
      : WindowControlRenderTarget(owner.itemContainer, 0, 0, 0, 40), ListItemBase(owner, *this), order(order) {}
  int32_t getOrder() override { return order; }
  void setOrder(int32_t value) override { order = value; }
  bool canReorder() override { return true; }
  void paint() override {
    if (!Control::canPaint(*this)) return;
    Control::PaintScope scope(*this);
    Control::fillControl(*this, brushes[StyleBrushList::Grouping]);
  }
  // beginDrag goes first because dragOffsetY is read from the service right after it. Without a
  // service the press starts nothing and leaves dragging as it was.
  void onLeftDown(int32_t x, int32_t y) override {
    if (!service) return;
    service->beginDrag(x, y, service->defaultCursor);
    dragging = true;
    offsetY = service->dragOffsetY;
  }
  // Adds the offset kept at the press to the pointer's y before the list sees it. The x is
  // ignored, so moving sideways does not affect the order.
  void onDragMove(int32_t, int32_t y) override { dragItem(y + offsetY); }
  void onPressCancelled() override { dragging = false; }
  int32_t order;
  int32_t offsetY = 0;
};

class Volume final : public Component::VolulmeButtonControl {
 public:
  using VolulmeButtonControl::VolulmeButtonControl;
  int32_t getValue() override { return value; }
  std::wstring getText() override { return std::to_wstring(value) + L"%"; }
  // Assigns start + delta rather than adding to value, so repeated calls with the same start do
  // not pile up: start 50 and delta 4 give 54 however often they come. The clamp keeps the value
  // within 0 to 100.
  void setValue(int32_t start, int32_t delta) override { value = std::clamp(start + delta, 0, 100); }
  void endDrag() override { ++ends; }
  int32_t value = 50;
  int ends = 0;
};

// The component: every control at a known place of its rectangle, each owner applying what its
// control asks for.
class Crowd : public ControlTest::TestClient {
 public:
  // These numbers are the map the tests aim by, relative to the component's rectangle: the first
  // button covers x 10 to 90 and y 10 to 34, the scroll bar runs 200 pixels down from y 50, and
  // the list starts at y 300. Moving a control means changing the points in the tests too. Member
  // order matters as well: volume takes volumeBox, so the box must be declared before it.
  Crowd()
      : TestClient(L"Crowd", "Window.test.crowd", Window::WindowKind::Docked),
        text(list, 10, 10, 80, 24, 0),
        disabled(list, 100, 10, 80, 24, 0),
        check(list, 190, 10, 24, 24),
        repeat(list, &Media::Icons::Play),
        volumeBox(list, 260, 10, 30, 24),
        volume(volumeBox, 30),
        bar(list, 10, 50, 20, 200),
        track(list, 40, 200),
        gauge(list, 40, 110, 100, 20),
        label(list, 40, 140, 150, 20, L"テキスト", 0),
        items(list, 300) {
    text.text = L"ボタン";
    text.toolTipText = L"ヒント";
    // One callback serves both directions and pressed tells them apart, so a click that came at
    // the release would be logged as "text up".
    text.onClick = [this](Control::ButtonControl& b) { clicks.push_back(b.pressed ? "text down" : "text up"); };
    disabled.enabled = false;
    disabled.onClick = [this](Control::ButtonControl&) { clicks.push_back("disabled"); };
    check.setOnChange([this](Control::CheckButtonControl&) { clicks.push_back("check"); });
    // The constructor is given no place, so the anchors supply it: x 220 to 244, y 10 to 34.
    repeat.anchorX = 220;
    repeat.anchorY = 10;
    repeat.anchorW = 24;
    repeat.anchorH = 24;
    repeat.framed = true;
    repeat.onClick = [this](Control::ButtonControl&) { repeats.push_back(std::chrono::steady_clock::now()); };
    repeat.onRelease = [this](Control::RepeatClickButtonControl&) { ++releases; };
    bar.maximum = 99;
    bar.setViewRange(40, 59);
    bar.step = 5;
    // The bar asks and this callback moves the view. Ending 19 after the start keeps the length
    // set above, 40 to 59, so the page and drag arithmetic of the scroll test still holds after a
    // scroll.
    bar.onScroll = [this](Control::ScrollBarControl& b, int32_t start) {
      scrolls.push_back(start);
      b.setViewRange(start, start + 19);
      b.paint();
    };
    track.anchorY = 80;
    track.anchorH = 20;
    track.setRange(100);
    // The report is logged before it is applied, so positions holds the jump first and the drag
    // steps after it. With a range of 100 on a bar 200 wide, one position is two pixels.
    track.onChange = [this](Control::TrackBarControl& t, int32_t position) {
      positions.push_back(position);
      t.updatePosition(position);
      t.paint();
    };
    // Without the assignment the gauge would go on holding its old zoom, since its owner is the
    // one that applies a change.
    gauge.onChange = [this](Control::ZoomGaugeControl& g, const Edit::FrameZoom& zoom) {
      zooms.push_back(zoom.value);
      g.zoom = zoom;
    };
    // Fifty rows of 40 make 2000 pixels, so that the list needs its scroll bar; the list test
    // stops early without one. Order values equal the indexes at first.
    for (int32_t i = 0; i < 50; ++i) items.items.push_back(std::make_unique<Row>(items, i));
  }

  // The base class goes first so that the component has its new size. Scrolling the list to the
  // position it already has then lays the rows out again without moving the view.
  void resize() override {
    TestClient::resize();
    items.scrollList(items.scrollPosition());
  }

  Control::TextButtonControl text;
  Control::TextButtonControl disabled;
  Control::CheckButtonControl check;
  Control::RepeatClickButtonControl repeat;
  Control::LayoutControl volumeBox;
  Volume volume;
  Control::ScrollBarControl bar;
  Control::TrackBarControl track;
  Control::ZoomGaugeControl gauge;
  Control::TextControl label;
  Control::ListItemControl items;
  // Several controls write to this one log, so its size also shows that a control stayed silent.
  std::vector<std::string> clicks;
  // Times are kept instead of a count because the test measures the gap between the first two
  // clicks.
  std::vector<std::chrono::steady_clock::time_point> repeats;
  int releases = 0;
  std::vector<int32_t> scrolls, positions, zooms;
};

// SetUp prepares colours and images but makes no component: a test that wants the crowded one
// calls build(), and the others create their own client.
class ControlsUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp returns from that function alone; the wrapper makes it end
    // this one too.
    ASSERT_NO_FATAL_FAILURE(PopupFixture::SetUp());
    ASSERT_TRUE(Input::available());
    for (const auto& [key, rgb] : {std::pair{"ButtonBody", kBody},
                                   {"ButtonBodyHover", kHover},
                                   {"ButtonBodyPress", kPress},
                                   {"ButtonBodyDisable", kDisable},
                                   {"Background", kClientBackground},
                                   {"Grouping", kGrouping}}) {
      // Six hex digits and the terminator take 7 of the 8 bytes, which holds for values up to
      // 0xffffff.
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      (*settings)->styleConf.getOrAddValue("Color", key).text = text;
    }
    (*settings)->userSettings().removeSection("Window.test.crowd");
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
  }
  void TearDown() override {
    // The component is destroyed before the finder and the image service go, and the base fixture
    // is taken down last, so its controls never outlive what they draw with.
    crowd.reset();
    Media::ImageService::setResourceFinder(nullptr);
    images.reset();
    PopupFixture::TearDown();
  }
  // at(), pointer() and shows() dereference crowd, so a test has to call this before them. The
  // layout pass gives the component the rectangle they measure from.
  Crowd& build() {
    crowd = std::make_unique<Crowd>();
    (*service)->updateLayout();
    return *crowd;
  }
  // A point of the component as the screen has it.
  Platform::Point at(int32_t x, int32_t y) const {
    const Window::MouseRect& r = crowd->rect();
    return Platform::clientToScreen(window, {r.left + x, r.top + y});
  }
  void pointer(int32_t x, int32_t y) {
    const Platform::Point p = at(x, y);
    Input::movePointer(p.x, p.y);
  }
  bool shows(int32_t x, int32_t y, uint32_t rgb) {
    const Platform::Point p = at(x, y);
    return screenShows(p.x, p.y, rgb);
  }
  // Moves in steps so that every move reaches the program.
  void glide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int steps = 10) {
    // The start point is not sent, and the last step lands exactly on the end whatever the integer
    // division dropped before: 52 to 54 in 2 steps gives 53, then 54.
    for (int i = 1; i <= steps; ++i) {
      pointer(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
      // The predicate turns true at its third call, which leaves the program some turns to take in
      // one move before the next is sent.
      runUntil([n = 0]() mutable { return ++n > 2; });
    }
  }
  // Waits for no event in particular: the predicate holds at its eleventh call. Tests use it
  // before stating that something did not happen, and to separate one gesture from the next.
  void settle() {
    runUntil([n = 0]() mutable { return ++n > 10; });
  }

  // Optional, so that SetUp and TearDown decide when the service is held instead of the fixture's
  // constructor and destructor.
  std::optional<System::Singleton<Media::ImageService>> images;
  std::unique_ptr<Crowd> crowd;
};

TEST_F(ControlsUiTest, AButtonClicksAtThePressAndItsFaceShowsEachState) {
  Crowd& c = build();
  ASSERT_TRUE(shows(14, 30, kBody)) << "at rest";
  // The sample points lie 4 pixels inside the lower left corner, where the plain fill shows; a
  // pixel on a caption's letter would have another colour.
  ASSERT_TRUE(shows(104, 30, kDisable)) << "the disabled button";
  pointer(60, 20);
  pointer(14, 30);
  ASSERT_TRUE(shows(14, 30, kHover)) << "under the pointer";
  Input::button(1, true);
  EXPECT_TRUE(runUntil([&] { return !c.clicks.empty(); }));
  EXPECT_EQ(c.clicks, std::vector<std::string>{"text down"}) << "the click came before the release";
  EXPECT_TRUE(shows(14, 30, kPress)) << "held";
  Input::button(1, false);
  EXPECT_TRUE(shows(14, 30, kHover)) << "released";
  pointer(104, 30);
  Input::button(1, true);
  Input::button(1, false);
  // An ignored press gives no sign to wait for, so the test lets time pass and counts: the log
  // still has the one entry of the first button.
  settle();
  EXPECT_EQ(c.clicks.size(), 1u) << "the disabled button takes nothing";
  pointer(200, 20);
  Input::button(1, true);
  Input::button(1, false);
  EXPECT_TRUE(runUntil([&] { return c.check.checked; })) << "the check button toggles";
  EXPECT_EQ(c.clicks.back(), "check");
}

TEST_F(ControlsUiTest, RestingOnAButtonOpensItsHintAndAMoveHidesIt) {
  build();
  pointer(60, 20);
  pointer(30, 22);
  ASSERT_TRUE(runUntil([] { return ToolTips::isShown(); })) << "the hover time passed";
  EXPECT_EQ(ToolTips::text(), L"ヒント");
  EXPECT_LT(ToolTips::storedTimeout(), 0);
  const Platform::Rect tip = Platform::getWindowRect(ToolTips::window());
  const Platform::Point cursor = at(30, 22);
  EXPECT_GT(tip.top, cursor.y) << "below the cursor";
  // Four pixels to the right is still on the button, which ends at x 90, so the movement itself
  // hides the hint and not leaving the control.
  pointer(34, 22);
  EXPECT_TRUE(runUntil([] { return !ToolTips::isShown(); }));
}

TEST_F(ControlsUiTest, AHeldRepeatButtonRepeatsOnTheDesktopsDelayAndInterval) {
  Crowd& c = build();
  (*settings)->keyRepeatDelay = 300;
  (*settings)->keyRepeatInterval = 50;
  pointer(230, 20);
  const auto start = std::chrono::steady_clock::now();
  Input::button(1, true);
  ASSERT_TRUE(runUntil([&] { return !c.repeats.empty(); }));
  // Held for 700 ms, the button should click at 0, at 300 and then every 50 up to 700: 1 + 9 = 10
  // clicks. The bounds of 3 and 12 leave room for a slow or uneven machine.
  ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(700); }));
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return c.releases > 0; }));
  ASSERT_GE(c.repeats.size(), 3u);
  // 20 ms less than the delay of 300, as the times are taken when the callbacks run.
  EXPECT_GE(c.repeats[1] - c.repeats[0], std::chrono::milliseconds(280)) << "the first repeat waits the delay";
  EXPECT_LE(c.repeats.size(), 12u) << "about one per interval after the delay";
  const size_t count = c.repeats.size();
  settle();
  EXPECT_EQ(c.repeats.size(), count);
  EXPECT_EQ(c.releases, 1);
}

TEST_F(ControlsUiTest, TheScrollBarPagesDragsAndSteps) {
  Crowd& c = build();
  // View 40..59 of 0..99 over a track of 160 below an arrow of 20: the thumb from y 50 + 81.
  pointer(20, 50 + 30);
  // The press is 30 pixels below the bar's top, past the arrow's 20 and above the thumb at 81, so
  // it pages. A page is the view's end minus its start, 59 - 40 = 19, and 40 - 19 = 21.
  Input::button(1, true);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return c.bar.viewStart == 21; })) << "one page back";
  // Puts the view back so that the drag starts from 40 and not from the 21 the page left.
  c.bar.setViewRange(40, 59);
  c.bar.paint();
  pointer(20, 50 + 100);
  Input::button(1, true);
  // 50 * 99 / 160 is 30.9, cut to 30, which gives the 70 expected below.
  glide(20, 150, 20, 200);
  EXPECT_TRUE(runUntil([&] { return !c.scrolls.empty() && c.scrolls.back() == 70; }))
      << "50 pixels of 160 over 99: 40 + 30";
  Input::button(1, false);
  settle();
  const int32_t before = c.bar.viewStart;
  // X reports the wheel as buttons, and 5 is a turn downwards, so the view's start grows by the
  // bar's step of 5.
  Input::button(5, true);
  Input::button(5, false);
  EXPECT_TRUE(runUntil([&] { return c.bar.viewStart == before + 5; })) << "the wheel steps";
}

TEST_F(ControlsUiTest, TheTrackBarJumpsThenDragsAndTheGaugeFollowsThePress) {
  Crowd& c = build();
  pointer(40 + 100, 90);
  Input::button(1, true);
  ASSERT_TRUE(runUntil([&] { return !c.positions.empty(); }));
  // The press is 100 pixels into a bar of 200 with a range of 100, hence 50; the 20 pixels dragged
  // next add 10.
  EXPECT_EQ(c.positions.front(), 50) << "the jump";
  glide(140, 90, 160, 90);
  EXPECT_TRUE(runUntil([&] { return c.positions.back() == 60; })) << "then the thumb follows";
  Input::button(1, false);
  settle();
  pointer(40 + 12, 120);
  Input::button(1, true);
  ASSERT_TRUE(runUntil([&] { return !c.zooms.empty(); }));
  EXPECT_EQ(c.zooms.front(), 33);
  glide(52, 120, 54, 120, 2);
  EXPECT_TRUE(runUntil([&] { return c.zooms.back() == 40; })) << "a pressed move picks again";
  Input::button(1, false);
}

TEST_F(ControlsUiTest, TheListScrollsAndAnItemDraggedAboveItsTopReorders) {
  Crowd& c = build();
  Control::ListItemControl& list = c.items;
  ASSERT_TRUE(list.scrollBar.visible);
  pointer(100, 320);
  Input::button(5, true);
  Input::button(5, false);
  ASSERT_TRUE(runUntil([&] { return list.scrollPosition() == list.scrollBar.step; })) << "the wheel";
  // Dragging the content 20 pixels up with the right button adds 20 to the scroll position, on top
  // of the wheel's step.
  Input::button(3, true);
  glide(100, 320, 100, 300);
  EXPECT_TRUE(runUntil([&] { return list.scrollPosition() == list.scrollBar.step + 20; })) << "the right drag";
  Input::button(3, false);
  settle();
  // The third row shown, dragged up above the list's top: it passes the rows above and the list
  // scrolls back towards its start.
  auto* row = static_cast<Row*>(list.items[5].get());
  const int32_t scrolled = list.scrollPosition();
  const Window::MouseRect& r = crowd->rect();
  // The row's rectangle is in window coordinates while pointer() counts from the component, so the
  // component's top is taken off; 20 more is the middle of the row.
  const int32_t rowY = row->controlRect.top - r.top + 20;
  pointer(100, rowY);
  Input::button(1, true);
  // The drag ends at y 290, ten pixels above the list's top at 300, where the list has to scroll
  // as well as reorder.
  glide(100, rowY, 100, 290, 20);
  EXPECT_TRUE(runUntil([&] { return list.indexOf(row) < 5 && list.scrollPosition() < scrolled; }))
      << "at " << list.indexOf(row) << ", scrolled " << list.scrollPosition();
  Input::button(1, false);
  settle();
  std::vector<int32_t> orders;
  for (const auto& item : list.items) orders.push_back(item->getOrder());
  EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end())) << "the list stays in order";
}

TEST_F(ControlsUiTest, DraggingTheVolumeShowsAndChangesItsValue) {
  Crowd& c = build();
  // The three expectations fit one step for two pixels with the rest dropped: 9 pixels give 4 and
  // 3 give 1, upwards raising the value.
  const struct {
    int32_t dy, value;
    bool afterDoubleClickTime;  // then a move of any size drags
  } cases[] = {{-9, 54, false}, {-3, 51, true}, {3, 49, true}};
  int ends = 0;
  for (const auto& d : cases) {
    c.volume.value = 50;
    pointer(275, 22);
    Input::button(1, true);
    if (d.afterDoubleClickTime) {
      // Waits 100 ms beyond the double-click time with the button down, so that the following 3
      // pixels count as a drag.
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::milliseconds((*settings)->doubleClickTime + 100);
      runUntil([&] { return std::chrono::steady_clock::now() > until; });
    }
    glide(275, 22, 275, 22 + d.dy, 3);
    EXPECT_TRUE(runUntil([&] { return c.volume.value == d.value; })) << d.dy << " pixels: " << c.volume.value;
    EXPECT_EQ(ToolTips::text(), std::to_wstring(d.value) + L"%") << "the value beside the button";
    EXPECT_EQ((*mouse)->requestedCursor, &WindowMouseService::CursorSplitVertical);
    Input::button(1, false);
    ++ends;
    EXPECT_TRUE(runUntil([&] { return c.volume.ends == ends; }));
  }
}

// A tool window with the header: the window menu at the pointer, and the close button.
class Tool : public ControlTest::TestClient {
 public:
  explicit Tool(const char* section)
      : TestClient(L"Tool", section, Window::WindowKind::Detachable), header(list, L"ツール") {}
  Control::TitleHeaderControl header;
};

TEST_F(ControlsUiTest, TheTitleHeadersMenuOpensAtThePointerAndItsCloseHidesTheClient) {
  (*settings)->userSettings().removeSection("Window.test.tool");
  Tool tool("Window.test.tool");
  (*service)->updateLayout();
  bool extended = false;
  tool.header.onWindowMenu = [&](Window::PopupMenu&) { extended = true; };
  const Window::MouseRect menu = tool.header.menuButton.controlRect;
  const Platform::Point p = Platform::clientToScreen(window, {menu.left + 10, menu.top + 10});
  Input::movePointer(p.x, p.y);
  Input::button(1, true);
  Input::button(1, false);
  // The predicate also acts: on the first turn that finds the menu open it sends Escape and
  // returns true, so the key is sent once and not while the menu is still closed.
  EXPECT_TRUE(runUntil([&] {
    if (!Window::popupMenuOpen) return false;
    Input::key(0xff1bu, true);  // Escape closes it again
    Input::key(0xff1bu, false);
    return true;
  }));
  EXPECT_TRUE(extended);
  EXPECT_NEAR(Window::popupMenuPoint.x, p.x, 2);
  EXPECT_NEAR(Window::popupMenuPoint.y, p.y, 2);
  EXPECT_TRUE(runUntil([] { return !Window::popupMenuOpen; }));
  const Window::MouseRect close = tool.header.closeButton.controlRect;
  const Platform::Point q = Platform::clientToScreen(window, {close.left + 10, close.top + 10});
  Input::movePointer(q.x, q.y);
  Input::button(1, true);
  Input::button(1, false);
  EXPECT_TRUE(runUntil([&] { return tool.hidden(); }));
  // Calls the handler directly, as a hidden client has no button to press. It must hide and not
  // toggle.
  EXPECT_NO_THROW(tool.header.closeButton.onClick(tool.header.closeButton)) << "a hidden client stays hidden";
  EXPECT_TRUE(tool.hidden());
}

// A setting window floating in its own window, keeping its caption.
class SettingWindow : public ControlTest::TestClient {
 public:
  SettingWindow()
      : TestClient(L"Setting", "Window.test.setting", Window::WindowKind::DetachableBare),
        title(list, 24, L"設定", nullptr, true) {
    title.onClick = [this](Component::WindowTitleControl&) { ++clicks; };
  }
  Component::WindowTitleControl title;
  int clicks = 0;
};

TEST_F(ControlsUiTest, AFloatingCaptionMovesItsWindowWhenDraggedAndClicksWhenNot) {
  System::IniFile& user = (*settings)->userSettings();
  user.removeSection("Window.test.setting");
  // The stored state is written before the client is constructed, so that it comes up floating at
  // 300, 300 with a size of 300 x 200.
  for (const auto& [key, value] : {std::pair{"floating", 1}, {"x", 300}, {"y", 300}, {"w", 300}, {"h", 200}}) {
    user.getOrAddValue("Window.test.setting", key).text = std::to_string(value);
  }
  SettingWindow setting;
  (*service)->updateLayout();
  ASSERT_NE(setting.floatingWindow(), nullptr);
  Platform::WindowHandle own = setting.floatingWindow()->window();
  ASSERT_TRUE(setting.title.visible) << "kept in its own window";
  // The desktop shows and sizes a new window in its own time; a rectangle read earlier could be a
  // placeholder and spoil the comparison below.
  ASSERT_TRUE(runUntil([&] { return Platform::isVisible(own) && Platform::getWindowRect(own).width() > 1; }));
  settle();
  const Platform::Rect before = Platform::getWindowRect(own);
  // y 12 is the middle of the caption, which is 24 high.
  const Platform::Point caption = Platform::clientToScreen(own, {120, 12});
  Input::movePointer(caption.x, caption.y);
  Input::button(1, true);
  Input::button(1, false);
  EXPECT_TRUE(runUntil([&] { return setting.clicks == 1; })) << "pressed and released in place";
  settle();
  Input::movePointer(caption.x, caption.y);
  Input::button(1, true);
  for (int i = 1; i <= 10; ++i) {
    Input::movePointer(caption.x + 6 * i, caption.y + 4 * i);
    runUntil([n = 0]() mutable { return ++n > 3; });
  }
  Input::button(1, false);
  // Asks for some change of position and not for the 60 by 40 pixels the pointer travelled,
  // because the desktop decides where the window lands.
  EXPECT_TRUE(runUntil([&] {
    const Platform::Rect now = Platform::getWindowRect(own);
    return now.left != before.left || now.top != before.top;
  })) << "the desktop moved the window";
  settle();
  EXPECT_EQ(setting.clicks, 1) << "a move is no click";
}

}  // namespace
