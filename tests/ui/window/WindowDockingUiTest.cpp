// Window clients in the real main window on an X server: stand-in components painting their own
// colours, a separator dragged by the pointer, a client detached through its window menu into a
// top-level window of its own, the group tabs, and the layout coming back after a rebuild.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "platform/draw/Brush.h"
#include "platform/draw/Surface.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MenuTexts.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"
#include "ui/window/WindowFloating.h"
#include "ui/window/WindowGroupTab.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

namespace Input = Platform::SyntheticInput;
using Window::DefaultLayout;
using Window::WindowClient;
using Window::WindowKind;
using Window::WindowMouseService;
using Window::WindowService;

// All these colours differ from one another, so a single pixel tells which client, separator or
// border was painted there.
constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kGrey = 0x808080;
constexpr uint32_t kSeparator = 0xffff00, kFocus = 0xff00ff, kBorder = 0x00ffff;

// Splits 0xRRGGBB into opaque floats from 0 to 1. The fixture's pixel() rounds back to the same
// byte: 0x80 is 128, 128 / 255 is about 0.502, and that times 255 plus 0.5 cuts to 128.
Platform::Draw::Color colorOf(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255, static_cast<float>((rgb >> 8) & 0xff) / 255,
          static_cast<float>(rgb & 0xff) / 255, 1};
}

// A control that counts the presses it gets.
class PressCounter : public Window::WindowControl {
 public:
  using WindowControl::WindowControl;
  void paint() override {}
  void onLeftDown(int32_t, int32_t) override { ++presses; }
  int presses = 0;
};

// A window component that fills its rectangle with its colour and holds one control at (10, 10).
class Swatch : public Window::WindowClientRenderTarget {
 public:
  struct Spec {
    const wchar_t* title;
    const char* section;
    DefaultLayout layout;
    WindowKind kind;
    uint32_t rgb;
  };

  // slot is the very pointer that owns this object. Keeping a reference to it lets recreateClient
  // replace the object from inside, so the slot must outlive the component.
  Swatch(std::unique_ptr<Swatch>& slot, const Spec& spec)
      : WindowClientRenderTarget(spec.title, spec.section, spec.layout, spec.kind),
        slot(slot),
        spec(spec),
        brush(colorOf(spec.rgb)),
        list(*this),
        counter(list, 10, 10, 40, 40) {}

  void paint() override {
    // A hidden client or one without a target has nothing to draw on, so it leaves before opening
    // a draw scope.
    if (hidden() || !getTarget()) return;
    const Window::MouseRect& r = rect();
    DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
    fillArea(brush);
  }
  void resize() override {
    ++resizes;
    // The control's place depends on the client's rectangle, so each resize lays the list out
    // again.
    Window::WindowControl::layoutChildren(list);
  }
  void recreateClient() override {
    // The reset below destroys this object, so the reference and the spec are taken into locals
    // first and no member is touched afterwards. While the new object is being built the slot is
    // empty, which is why the tests' waits check the pointer before using it.
    std::unique_ptr<Swatch>& place = slot;
    const Spec again = spec;
    place.reset();
    place = std::make_unique<Swatch>(place, again);
    // Made visible only once the slot owns the new object.
    place->setVisible(true);
  }

  std::unique_ptr<Swatch>& slot;
  const Spec spec;
  Platform::Draw::SolidColorBrush brush;
  // Declared before counter, which registers itself in it; members are destroyed in reverse order,
  // so the control leaves the list while the list still exists.
  Window::WindowControlList list;
  PressCounter counter;
  int resizes = 0;
};

class WindowDockingUiTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion inside a helper only returns from that helper; this wrapper makes SetUp
    // stop too instead of building on settings that were not prepared.
    ASSERT_NO_FATAL_FAILURE(
        prepareSettings({{"WindowSeparator", kSeparator}, {"BorderFocus", kFocus}, {"WindowBorder", kBorder}}));
    build();
  }

  // The main window's place and the style colours the test reads back; every test starts from its
  // components' defaults, whatever an earlier one left in the file.
  void prepareSettings(std::initializer_list<std::pair<const char*, uint32_t>> colours) {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    settings.emplace();
    System::IniFile& user = (*settings)->userSettings();
    // A fixed place and size, not maximised, so that pixel positions and the 1000-pixel width the
    // tests count on are the same each time.
    for (const auto& [key, value] : {std::pair{"x", 40}, {"y", 40}, {"w", 1000}, {"h", 720}, {"zoom", 0}}) {
      user.getOrAddValue("Window", key).text = std::to_string(value);
    }
    for (const char* section : {"Window.test.a", "Window.test.b", "Window.test.c", "Window.test.d"}) {
      // Components read their section when they are constructed, so a leftover value would
      // override the defaults a test passes in.
      user.removeSection(section);
    }
    for (const auto& [key, rgb] : colours) {
      // Six hexadecimal digits and the terminator need 7 bytes.
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      (*settings)->styleConf.getOrAddValue("Color", key).text = text;
    }
  }
  void TearDown() override {
    // The settings go last, since the components and services being destroyed still work with
    // them.
    destroy();
    settings.reset();
  }

  // Leaves the settings alone, so that destroy() followed by build() acts as a restart of the
  // program with the same settings. The components have to be made again afterwards.
  void build() {
    events.emplace();
    direct2D.emplace();
    mouse.emplace();
    service.emplace();
    window = (*service)->mainWindow();
  }
  void destroy() {
    // The components go before the services they are registered with, and the services then go in
    // the reverse of the order in which build() made them.
    for (auto* slot : {&a, &b, &c, &d}) slot->reset();
    service.reset();
    mouse.reset();
    direct2D.reset();
    events.reset();
  }

  // The component gets its own slot so that it can rebuild itself there. The slot should be empty:
  // the assignment would destroy an older component only after the new one had been constructed.
  Swatch& make(std::unique_ptr<Swatch>& slot, const Swatch::Spec& spec) {
    slot = std::make_unique<Swatch>(slot, spec);
    return *slot;
  }
  // Left column of two stacked clients, the centre right of it.
  void makeThree(WindowKind kindOfB = WindowKind::Detachable) {
    // The first four layout values are left, top, right and bottom as shares of the docking area;
    // the fifth is the area, 0 for the left and 4 for the centre. A and B share the left 30
    // percent, split at half the height, and C takes the rest.
    make(a, {L"Swatch A", "Window.test.a", {0, 0, 0.3f, 0.5f, 0, true}, WindowKind::Detachable, kRed});
    make(b, {L"Swatch B", "Window.test.b", {0, 0.5f, 0.3f, 1, 0, true}, kindOfB, kGreen});
    make(c, {L"Swatch C", "Window.test.c", {0.3f, 0, 1, 1, 4, true}, WindowKind::Docked, kBlue});
    (*service)->updateLayout();
  }

  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(**service, done); }

  // Right-clicks a client point of a window and chooses, by the keyboard, the item-th entry
  // (separators not counted) of the window menu's "ウィンドウ配置"; true once done holds.
  bool chooseWindowMenuItem(Platform::Point client, int item, const std::function<bool()>& done) {
    const Platform::Point p = Platform::clientToScreen(window, client);
    Input::movePointer(p.x, p.y);
    // The second move, one pixel on, makes sure there is motion over the client even if the
    // pointer already stood at the first point.
    Input::movePointer(p.x + 1, p.y);
    Input::button(3, true);
    Input::button(3, false);
    int passes = 0;
    return runUntil([&] {
      // Asked first on each pass, since the chosen command may take effect in any pass after the
      // keys were sent.
      if (done()) return true;
      // Only passes with an open menu are counted, which gives it time to be ready. The keys go
      // out once, on the twentieth such pass; later passes have a higher count and send nothing
      // again.
      if (!Window::popupMenuOpen || ++passes != 20) return false;
      std::vector<uint32_t> keys{0xff54u, 0xff53u};  // down to the entry, right into its sub-menu
      // Entering the sub-menu already selects its first entry, so item n needs n - 1 further
      // steps. For item 7 that makes 1 + 1 + 6 + 1 = 9 keys.
      for (int i = 1; i < item; ++i) keys.push_back(0xff54u);
      keys.push_back(0xff0du);
      for (const uint32_t key : keys) {
        Input::key(key, true);
        Input::key(key, false);
        // A short pause between keys lets them arrive one by one.
        usleep(30000);
      }
      return false;
    });
  }

  // Reads the window's back buffer in client coordinates, so it tells what was painted but not
  // whether it reached the screen; screenPixel is for that.
  uint32_t pixel(int32_t x, int32_t y) {
    const Platform::Draw::Color p = Platform::windowSurface(window)->backBuffer().readPixel(x, y);
    return (static_cast<uint32_t>(p.r * 255 + 0.5f) << 16) | (static_cast<uint32_t>(p.g * 255 + 0.5f) << 8) |
           static_cast<uint32_t>(p.b * 255 + 0.5f);
  }
  uint32_t screenPixel(int32_t x, int32_t y) {
    std::vector<uint8_t> rgb;
    // A failed capture gives a value with bits above the 24 colour bits, so it can never equal an
    // expected colour.
    if (!Input::captureScreen({x, y, x + 1, y + 1}, rgb) || rgb.size() < 3) return 0xffffffffu;
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  }
  Platform::Point screen(int32_t x, int32_t y) {
    // Asked anew on each call, so the result stays right if the window has been moved.
    const Platform::Point origin = Platform::clientToScreen(window, {0, 0});
    return {origin.x + x, origin.y + y};
  }
  void pointerTo(int32_t x, int32_t y) {
    const Platform::Point p = screen(x, y);
    Input::movePointer(p.x, p.y);
  }

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<WindowMouseService>> mouse;
  std::optional<System::Singleton<WindowService>> service;
  Platform::WindowHandle window = nullptr;
  std::unique_ptr<Swatch> a, b, c, d;
};

TEST_F(WindowDockingUiTest, ClientsTileTheMainWindowInTheirColoursWithSeparatorsBetween) {
  makeThree();
  const Window::MouseRect ra = a->rect(), rb = b->rect(), rc = c->rect();
  // The separator's thickness: neighbours lie exactly this far apart in both directions.
  const int32_t s = 5;
  EXPECT_EQ(ra.left, 1);
  EXPECT_EQ(rc.left, ra.left + ra.width + s);
  EXPECT_EQ(rb.top, ra.top + ra.height + s);
  EXPECT_EQ(pixel(ra.left + 20, ra.top + 20), kRed);
  EXPECT_EQ(pixel(rb.left + 20, rb.top + 20), kGreen);
  EXPECT_EQ(pixel(rc.left + 20, rc.top + 20), kBlue);
  // Two pixels past A is the middle of the five-pixel gap. If A were 295 wide from 1, it would end
  // at 295, its border would be at 296, the middle at 298, and C would start at 301.
  EXPECT_EQ(pixel(ra.left + ra.width + 2, ra.top + 20), kSeparator);
  EXPECT_EQ(pixel(ra.left + ra.width, ra.top + 20), kBorder);
  // The control of a client follows it.
  EXPECT_EQ(b->counter.controlRect.left, rb.left + 10);
  EXPECT_EQ(b->counter.controlRect.top, rb.top + 10);
}

TEST_F(WindowDockingUiTest, DraggingASeparatorByAHundredPixelsMovesItsWholeLine) {
  ASSERT_TRUE(Input::available());
  makeThree();
  const Window::MouseRect ra = a->rect(), rc = c->rect();
  // The middle of the separator between the left column and the centre, at half of A's height.
  const int32_t sepX = ra.left + ra.width + 2, y = ra.top + ra.height / 2;
  Platform::setForegroundWindow(window);
  // Coming from inside A makes the pointer move onto the separator, rather than appear there.
  pointerTo(sepX - 30, y);
  pointerTo(sepX, y);
  // Waited for before the press, so that the drag starts with the service already aware that the
  // pointer is over the separator.
  EXPECT_TRUE(runUntil([&] { return (*mouse)->requestedCursor == &WindowMouseService::CursorSizeWE; }))
      << "hovering shows the size cursor";
  Input::button(1, true);
  // Ten steps of 10 pixels, so the drag is seen as a series of moves and ends 100 pixels to the
  // right.
  for (int step = 1; step <= 10; ++step) pointerTo(sepX + step * 10, y);
  bool sawFocus = false;
  EXPECT_TRUE(runUntil([&] {
    // The outline exists only while the button is down, so its pixels are read in the very pass
    // that sees the new width, before the release. The result is kept in sawFocus, so that a wrong
    // outline fails on its own and not as a timeout.
    if (a->rect().width != ra.width + 100) return false;
    // During the drag the selected clients are outlined in BorderFocus, B's included.
    sawFocus = pixel(a->rect().left + a->rect().width, y) == kFocus &&
               pixel(b->rect().left + b->rect().width, b->rect().top + 20) == kFocus &&
               pixel(c->rect().left - 1, y) == kFocus;
    return true;
  }));
  EXPECT_TRUE(sawFocus);
  Input::button(1, false);
  // The release is handled in the loop; the borders are checked only once the drag has ended.
  EXPECT_TRUE(runUntil([&] { return !(*service)->separatorDragging(); }));

  EXPECT_EQ(a->rect().width, ra.width + 100);
  EXPECT_EQ(b->rect().width, ra.width + 100) << "the client below moved with it";
  EXPECT_EQ(c->rect().left, rc.left + 100);
  // Both sides of the line hold the same share, not just rectangles that happen to meet after
  // rounding.
  EXPECT_EQ(c->layout.left, a->layout.right);
  const int32_t newSep = sepX + 100;
  EXPECT_EQ(pixel(newSep, y), kSeparator);
  EXPECT_EQ(pixel(newSep - 10, y), kRed);
  EXPECT_EQ(pixel(newSep + 10, y), kBlue);
  EXPECT_EQ(pixel(newSep, b->rect().top + 20), kSeparator);
  EXPECT_EQ(pixel(a->rect().left + a->rect().width, y), kBorder) << "the outline is plain again";
  const Platform::Point on = screen(newSep + 10, y);
  // The checks above read the back buffer; this one makes sure the new picture also reached the
  // screen.
  EXPECT_EQ(screenPixel(on.x, on.y), kBlue);
}

TEST_F(WindowDockingUiTest, TheWindowMenuOffersWhatTheClientsStateAllows) {
  makeThree();
  // Returns the menu as well as the handle, because sub belongs to it: the caller must keep the
  // returned object for as long as it asks about sub.
  const auto windowMenu = [&](WindowClient& client, std::vector<std::wstring>& items, Platform::MenuHandle& sub) {
    auto menu = std::make_unique<Window::PopupMenu>();
    client.appendWindowMenu(*menu);
    sub = Platform::getSubMenu(menu->menu(), 0);
    items = TestSupport::menuTexts(sub);
    return menu;
  };
  std::vector<std::wstring> items;
  Platform::MenuHandle sub = nullptr;
  // Kind 0: no detach item; the centre's only client has all moves greyed.
  auto menu = windowMenu(*c, items, sub);
  EXPECT_EQ(items,
            (std::vector<std::wstring>{L"左側エリア", L"右側エリア", L"上側エリア", L"下側エリア", L"中央エリア", L"",
                                       L"ウィンドウの移動", L"ウィンドウのグループ化", L"", L"ウィンドウを閉じる"}));
  // Position 4 is the centre area, which is also the number of C's area.
  EXPECT_TRUE(Platform::getMenuItemStateByPosition(sub, 4) & Platform::MenuChecked);
  // Positions count the separators: five areas are 0 to 4, the separator is 5 and the move
  // sub-menu is 6.
  Platform::MenuHandle moves = Platform::getSubMenu(sub, 6);
  ASSERT_EQ(Platform::getMenuItemCount(moves), 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(Platform::getMenuItemStateByPosition(moves, i) & Platform::MenuGrayed);
  // The upper of two: first and up greyed, down and last not; detach offered.
  menu = windowMenu(*a, items, sub);
  // The detach entry comes right after the move sub-menu, so position 6 is still valid below.
  // Counted without separators it is the seventh entry, and grouping is the eighth.
  EXPECT_EQ(items[7], L"ウィンドウを分離");
  // Fetched again, since the earlier handle belonged to C's menu, which the assignment above
  // destroyed.
  moves = Platform::getSubMenu(sub, 6);
  EXPECT_TRUE(Platform::getMenuItemStateByPosition(moves, 0) & Platform::MenuGrayed);
  EXPECT_TRUE(Platform::getMenuItemStateByPosition(moves, 1) & Platform::MenuGrayed);
  EXPECT_FALSE(Platform::getMenuItemStateByPosition(moves, 2) & Platform::MenuGrayed);
  EXPECT_FALSE(Platform::getMenuItemStateByPosition(moves, 3) & Platform::MenuGrayed);
}

TEST_F(WindowDockingUiTest, DetachedThroughItsMenuAClientLivesInItsOwnTopLevelWindow) {
  ASSERT_TRUE(Input::available());
  makeThree();
  // Kept from before the detach, to aim the click and to compare A's height with later.
  const Window::MouseRect rb = b->rect();
  Platform::setForegroundWindow(window);
  // The seventh entry: "ウィンドウを分離".
  EXPECT_TRUE(
      chooseWindowMenuItem({rb.left + rb.width / 2, rb.top + rb.height / 2}, 7, [&] { return b && b->isFloating(); }));
  // The floating flag changes before the client is rebuilt with a window, so this second wait is
  // needed. The slot is empty for a moment during the rebuild, hence the check of b.
  ASSERT_TRUE(runUntil([&] { return b && b->floatingWindow(); }));
  Platform::Rect outer;
  uint64_t xid = 0;
  // Looks the window up from outside, by title and process, as the desktop sees it. The id found
  // is used for the close and move requests below, and outer is the place it must come back to.
  ASSERT_TRUE(runUntil([&] { return (xid = Input::findWindow("Swatch B", getpid(), &outer)) != 0; }));
  Window::WindowFloating* floating = b->floatingWindow();
  ASSERT_NE(floating, nullptr);
  const Platform::WindowHandle handle = floating->window();
  EXPECT_EQ(floating->systemMenu().front().id, 50000);
  EXPECT_EQ(floating->systemMenu().front().text, L"ウィンドウを統合");
  // It shows its colour, and a click inside reaches its control.
  const Platform::Point origin = Platform::clientToScreen(handle, {0, 0});
  EXPECT_TRUE(runUntil([&] { return screenPixel(origin.x + 60, origin.y + 60) == kGreen; }));
  // In its own window the client starts at the left edge, without the one-pixel offset it has when
  // docked.
  EXPECT_EQ(b->rect().left, 0);
  // Client point (20, 20) lies inside the press counter, which spans 10 to 50 in both directions.
  Input::movePointer(origin.x + 20, origin.y + 20);
  Input::button(1, true);
  Input::button(1, false);
  EXPECT_TRUE(runUntil([&] { return b->counter.presses == 1; }));
  // The centre took the whole width back.
  EXPECT_TRUE(runUntil([&] { return pixel(30, 30) == kRed && a->rect().height > rb.height; }));

  // The desktop's close request hides it; shown again it is the same window at the same place.
  ASSERT_TRUE(Input::requestClose(xid));
  // Closing only hides: the handle must still belong to the client afterwards, because showing it
  // again reuses the window.
  EXPECT_TRUE(runUntil([&] { return b->hidden() && !Platform::isVisible(handle); }));
  EXPECT_EQ(b->floatingWindow()->window(), handle);
  (*service)->switchClientVisible(b.get());
  Platform::Rect again;
  EXPECT_TRUE(runUntil([&] { return Platform::isVisible(handle) && Input::findWindow("Swatch B", getpid(), &again); }));
  EXPECT_EQ(again, outer);

  // Moved and resized as a window manager would: the settings follow.
  ASSERT_TRUE(Input::moveResizeWindow(xid, {120, 140, 120 + 420, 140 + 300}));
  // The request gives left, top, right and bottom, whereas the layout stores a size: 120 to 540 is
  // saved as a width of 420. The change comes back from the X server, so it is polled.
  EXPECT_TRUE(runUntil([&] {
    return b->layout.x == 120 && b->layout.y == 140 && b->layout.w == 420 && b->layout.h == 300;
  })) << b->layout.x
      << "," << b->layout.y << "," << b->layout.w << "," << b->layout.h;
  // The client inside follows the window's new width as well, not only the saved values.
  EXPECT_TRUE(runUntil([&] { return b->rect().width == floating->width && floating->width > 0; }));
}

// The docking area's pixels, row by row (the footer below it left out).
std::vector<uint8_t> dockingPixels(Platform::WindowHandle window, int32_t height) {
  const Platform::Draw::PixelRows rows = Platform::windowSurface(window)->backBuffer().pixels();
  std::vector<uint8_t> copy;
  // The height is capped at the buffer's own, so a taller request does not read past the last row.
  for (int32_t y = 0; y < std::min(height, rows.height); ++y) {
    const uint8_t* row = rows.data + static_cast<size_t>(y) * rows.stride;
    // Only four bytes for each pixel of the width are copied. A stride may be longer than that,
    // and the padding between rows must not take part in the comparison.
    copy.insert(copy.end(), row, row + static_cast<size_t>(rows.width) * 4);
  }
  return copy;
}

// Flattens the settings into "section/key" entries, so that two states can be compared with one
// equality.
std::map<std::string, std::string> windowKeys(const System::IniFile& file) {
  std::map<std::string, std::string> keys;
  for (const auto* section : file.sections().entries()) {
    // Finding the prefix at position 0 is a starts-with test; it takes the main window's own
    // section as well as those of the components.
    if (section->first.rfind("Window", 0) != 0) continue;
    for (const auto* key : section->second.entries()) keys[section->first + "/" + key->first] = key->second.text;
  }
  return keys;
}

class WindowGroupUiTest : public WindowDockingUiTest {
 protected:
  void SetUp() override {
    // The base SetUp is not called: the group and hide values have to be in the settings before
    // build() and the components' constructors read them.
    ASSERT_NO_FATAL_FAILURE(prepareSettings(
        {{"Grouping", kGrouping}, {"GroupingSelect", kSelect}, {"GroupingHover", kHover}, {"WindowBorder", kBorder}}));
    System::IniFile& user = (*settings)->userSettings();
    // Three members of the centre's group, the first shown.
    for (const auto& [section, group, hide] :
         {std::tuple{"Window.test.a", 1, 0}, {"Window.test.b", 2, 1}, {"Window.test.c", 3, 1}}) {
      user.getOrAddValue(section, "group").text = std::to_string(group);
      user.getOrAddValue(section, "hide").text = std::to_string(hide);
    }
    build();
    make(d, {L"Swatch D", "Window.test.d", {0, 0, 0.3f, 1, 0, true}, WindowKind::Detachable, kGrey});
    // A, B and C ask for the same place in the centre, so only their group numbers and the hide
    // flag tell them apart; D keeps the left column.
    make(a, {L"Swatch A", "Window.test.a", {0.3f, 0, 1, 1, 4, true}, WindowKind::Detachable, kRed});
    make(b, {L"Swatch B", "Window.test.b", {0.3f, 0, 1, 1, 4, true}, WindowKind::Detachable, kGreen});
    make(c, {L"Swatch C", "Window.test.c", {0.3f, 0, 1, 1, 4, true}, WindowKind::Detachable, kBlue});
    (*service)->updateLayout();
  }
  // For the shown member of a group only: groupTab() is null for the hidden members.
  Window::WindowGroupTab::Control& strip(WindowClient& client) { return client.groupTab()->control(); }

  static constexpr uint32_t kGrouping = 0x404040, kSelect = 0xc0c0c0, kHover = 0x606000;
};

TEST_F(WindowGroupUiTest, TheShownMemberCarriesTheTabsAboveIt) {
  // The layout values are printed on failure, since a missing strip can come from the group, the
  // area or the rectangle.
  ASSERT_NE(a->groupTab(), nullptr) << a->layout.group << " " << a->layout.hide << " " << a->layout.area << " "
                                    << a->rect().top << " " << a->rect().height;
  EXPECT_EQ(b->groupTab(), nullptr) << "only the shown member has a strip";
  Window::WindowGroupTab::Control& tabs = strip(*a);
  EXPECT_EQ(tabs.controlRect.height, 20);
  // The strip takes its 20 pixels from the member's place, so the member's own rectangle begins
  // where the strip ends.
  EXPECT_EQ(tabs.controlRect.top + 20, a->rect().top);
  EXPECT_EQ(tabs.controlRect.width, a->rect().width);
  ASSERT_EQ(tabs.tabs.size(), 3u);
  EXPECT_EQ(tabs.tabs[0], a.get());
  EXPECT_EQ(tabs.tabs[2], c.get());
  const int32_t left = tabs.controlRect.left, top = tabs.controlRect.top, w = tabs.controlRect.width;
  // Points near the upper left corner of a tab show its background. The first tab has the colour
  // of the selected one, the second the plain one, and the border lies where they meet at a third
  // of the width.
  EXPECT_EQ(pixel(left + 4, top + 3), kSelect);
  EXPECT_EQ(pixel(left + w / 3 + 4, top + 3), kGrouping);
  EXPECT_EQ(pixel(left + w / 3, top + 10), kBorder);
  // Three tabs in 100 pixels: 0-33, 33-66, 66-100.
  tabs.setRect(0, 0, 100, 20);
  // A tab is 100 / 3 = 33.3 pixels wide, so 33 still belongs to the first and 34 to the second;
  // the next edge is at 66.7, between 66 and 67. Points outside the strip go to the nearest end:
  // 150 gives the last tab and -5 the first.
  for (const auto& [x, tab] :
       {std::pair{0, 0}, {32, 0}, {33, 0}, {34, 1}, {66, 1}, {67, 2}, {99, 2}, {150, 2}, {-5, 0}}) {
    EXPECT_EQ(tabs.tabAt(x), tab) << x;
  }
}

TEST_F(WindowGroupUiTest, ClickingATabShowsItsMemberAndDraggingTheShownTabReorders) {
  ASSERT_TRUE(Input::available());
  const Window::MouseRect place = a->rect();
  Window::WindowGroupTab::Control& tabs = strip(*a);
  // Copied into numbers now, because this strip is A's and A is about to be hidden; the strip of
  // the member shown next lies in the same place.
  const int32_t top = tabs.controlRect.top + 10, left = tabs.controlRect.left, w = tabs.controlRect.width;
  Platform::setForegroundWindow(window);
  // Half of the width is the middle of the second tab, B's.
  pointerTo(left + w / 2, top);
  pointerTo(left + w / 2 + 2, top);
  Input::button(1, true);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return !b->hidden() && a->hidden(); }));
  EXPECT_EQ(b->rect().left, place.left);
  EXPECT_EQ(b->rect().width, place.width);
  EXPECT_EQ(b->rect().top, place.top);
  EXPECT_TRUE(runUntil([&] { return pixel(place.left + 50, place.top + 50) == kGreen; }));
  ASSERT_NE(b->groupTab(), nullptr);

  // The shown tab (the second) dragged over the third: they change places.
  pointerTo(left + w / 2, top);
  Input::button(1, true);
  // Ten steps of w / 30 make a third of the width, one whole tab. With w = 690 the pointer goes
  // from 345 to 575, the middle of the third tab.
  for (int step = 1; step <= 10; ++step) pointerTo(left + w / 2 + step * (w / 30), top);
  // The members change places while the button is still down, so this is waited for before the
  // release.
  EXPECT_TRUE(runUntil([&] { return b->layout.group == 3; }));
  Input::button(1, false);
  EXPECT_TRUE(runUntil([&] { return !b->groupTab()->control().dragging; }));
  // Only the dragged member and the one it passed swap numbers; A keeps the first place.
  EXPECT_EQ(a->layout.group, 1);
  EXPECT_EQ(c->layout.group, 2);
  EXPECT_FALSE(b->hidden()) << "the drag did not switch";

  // A member that floats leaves the tabs; the others close the gap.
  c->setFloating(true);
  ASSERT_TRUE(runUntil([&] { return c && c->floatingWindow(); }));
  b->paintWithTabs();
  ASSERT_EQ(b->groupTab()->control().tabs.size(), 2u);
  // Group numbers stay consecutive: with C gone from place 2, B moves from 3 to 2, and C's own 0
  // means that it is in no group.
  EXPECT_EQ(a->layout.group, 1);
  EXPECT_EQ(b->layout.group, 2);
  EXPECT_EQ(c->layout.group, 0);
}

TEST_F(WindowDockingUiTest, ABareFloatingWindowResizesFromItsEdgeAndAnOffScreenOneOpensInside) {
  ASSERT_TRUE(Input::available());
  System::IniFile& user = (*settings)->userSettings();
  // Written before the components are made, so both open as floating windows straight away. B's x
  // of 9000 is meant to lie beyond the screen.
  for (const auto& [section, x] : {std::pair{"Window.test.a", 300}, {"Window.test.b", 9000}}) {
    for (const auto& [key, value] : {std::pair{"floating", 1}, {"x", x}, {"y", 300}, {"w", 400}, {"h", 250}}) {
      user.getOrAddValue(section, key).text = std::to_string(value);
    }
  }
  make(a, {L"Swatch A", "Window.test.a", {0, 0, 1, 1, 4, true}, WindowKind::DetachableBare, kRed});
  make(b, {L"Swatch B", "Window.test.b", {0, 0, 1, 1, 4, true}, WindowKind::Detachable, kGreen});
  (*service)->updateLayout();
  Platform::Rect bare, away;
  ASSERT_TRUE(runUntil([&] {
    return Input::findWindow("Swatch A", getpid(), &bare) && Input::findWindow("Swatch B", getpid(), &away);
  }));
  const Platform::Rect screen = Platform::getVirtualScreen();
  // The window is moved inside the screen as a whole; its saved size of 400 by 250 is kept and not
  // cut.
  EXPECT_LE(away.right, screen.right);
  EXPECT_GE(away.left, screen.left);
  EXPECT_EQ(away.width(), 400);
  EXPECT_EQ(away.height(), 250);

  // No caption: the client area is the whole window; its right band starts a resize.
  Window::WindowFloating& floating = *a->floatingWindow();
  // The client width equals the outer width, so there is no frame that a window manager could
  // resize by; the window has to do it itself.
  EXPECT_EQ(floating.width, bare.width());
  const Platform::Point origin = Platform::clientToScreen(floating.window(), {0, 0});
  // The last two pixel columns of the client area, so the pointer moves within the band at the
  // right edge.
  Input::movePointer(origin.x + floating.width - 2, origin.y + 100);
  Input::movePointer(origin.x + floating.width - 1, origin.y + 100);
  EXPECT_TRUE(runUntil([&] { return (*mouse)->requestedCursor == &WindowMouseService::CursorSizeWE; }));
  const int32_t before = floating.width;
  Input::button(1, true);
  int passes = 0;
  EXPECT_TRUE(runUntil([&] {
    // The pointer moves on between passes of the loop, every fifth one: pass 5 puts it 10 pixels
    // out and pass 25 puts it 50 out, up to 60 from pass 30 on. The wait ends at 50, so a few
    // pixels lost on the way do not matter.
    if (++passes % 5 == 0) Input::movePointer(origin.x + before - 1 + std::min(60, passes * 2), origin.y + 100);
    return floating.width >= before + 50;
  })) << floating.width;
  Input::button(1, false);
  // Both the saved width and the client's rectangle must follow the window once the button is up.
  EXPECT_TRUE(runUntil([&] { return a->layout.w == floating.width && a->rect().width == floating.width; }));
}

TEST_F(WindowDockingUiTest, TheLayoutComesBackAfterARestart) {
  ASSERT_TRUE(Input::available());
  // Used before and after the restart with the same defaults, so any difference from them in the
  // second run can only come from the settings.
  const auto makeAll = [&] {
    makeThree();
    make(d, {L"Swatch D", "Window.test.d", {0.7f, 0, 1, 1, 1, true}, WindowKind::Detachable, kGrey});
    (*service)->updateLayout();
  };
  makeAll();
  // A drag by the pointer.
  const Window::MouseRect ra = a->rect();
  // The middle of the separator right of A; the seven steps below carry it 70 pixels to the right.
  const int32_t sepX = ra.left + ra.width + 2, y = ra.top + ra.height / 2;
  Platform::setForegroundWindow(window);
  pointerTo(sepX - 20, y);
  pointerTo(sepX, y);
  ASSERT_TRUE(runUntil([&] { return (*mouse)->requestedCursor == &WindowMouseService::CursorSizeWE; }));
  Input::button(1, true);
  for (int step = 1; step <= 7; ++step) pointerTo(sepX + step * 10, y);
  ASSERT_TRUE(runUntil([&] { return a->rect().width == ra.width + 70; }));
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return !(*service)->separatorDragging(); }));
  // Grouped, floated and hidden through the window menu; the tab shows the first member again.
  const auto middle = [](const WindowClient& client) {
    return Platform::Point{client.rect().left + client.rect().width / 2, client.rect().top + client.rect().height / 2};
  };
  ASSERT_TRUE(chooseWindowMenuItem(middle(*a), 8, [&] { return a->layout.group != 0; }));
  // Grouping B with A shows B and hides A, so both conditions are needed to know that the group
  // has formed.
  ASSERT_TRUE(chooseWindowMenuItem(middle(*b), 8, [&] { return b->layout.group != 0 && a->hidden(); }));
  // For a detachable client the seventh entry detaches and the eighth groups. The slot is checked
  // because detaching rebuilds the client.
  ASSERT_TRUE(chooseWindowMenuItem(
      middle(*d), 7, [&] { return d && d->floatingWindow() && Platform::isVisible(d->floatingWindow()->window()); }));
  ASSERT_TRUE(
      Input::moveResizeWindow(Input::findWindow("Swatch D", getpid(), nullptr), {333, 222, 333 + 321, 222 + 234}));
  ASSERT_TRUE(runUntil([&] { return d->layout.x == 333 && d->layout.w == 321; }));
  ASSERT_NE(b->groupTab(), nullptr);
  const Window::MouseRect& strip = b->groupTab()->control().controlRect;
  // Near the strip's left end, so the pointer is on the first tab, A's.
  pointerTo(strip.left + 10, strip.top + strip.height / 2);
  pointerTo(strip.left + 12, strip.top + strip.height / 2);
  Input::button(1, true);
  Input::button(1, false);
  // Leaves the group with its first member shown and B hidden, a state that is not the one
  // grouping gave, so the hide flags have to be restored too.
  ASSERT_TRUE(runUntil([&] { return !a->hidden() && b->hidden(); }));
  // The centre's kind-0 client: its eighth entry is "ウィンドウを閉じる".
  ASSERT_TRUE(chooseWindowMenuItem(middle(*c), 8, [&] { return c->hidden(); }));

  // D is left out because it floats; its place is compared through its window's rectangle.
  const auto snapshot = [&] {
    std::vector<int32_t> rects;
    for (Swatch* s : {a.get(), b.get(), c.get()}) {
      rects.insert(rects.end(), {s->rect().left, s->rect().top, s->rect().width, s->rect().height});
    }
    return rects;
  };
  const std::vector<int32_t> rects = snapshot();
  const Platform::Rect floated = Platform::getWindowRect(d->floatingWindow()->window());
  // The rows compared are measured before the service goes, so both pictures are cut at the same
  // height.
  const int32_t dockingBottom = (*service)->dockingArea().height - 5;
  const std::vector<uint8_t> pixels = dockingPixels(window, dockingBottom);

  // From here on only the settings remain. The keys are read after this, so they include whatever
  // is written while the components and services are destroyed.
  destroy();
  const std::string path = testing::TempDir() + "kinelo2.ini";
  System::IniFile& user = (*settings)->userSettings();
  const std::map<std::string, std::string> keys = windowKeys(user);
  EXPECT_EQ(keys.at("Window.test.a/group"), "1");
  EXPECT_EQ(keys.at("Window.test.d/floating"), "1");
  // Saving and loading again sends the values through their text form, so a share that lost
  // precision in the file would show up in the rectangles below.
  user.Save(std::wstring(path.begin(), path.end()));
  user.loadFile(std::wstring(path.begin(), path.end()));

  build();
  makeAll();
  EXPECT_TRUE(runUntil([&] { return Platform::isVisible(d->floatingWindow()->window()); }));
  EXPECT_EQ(snapshot(), rects);
  EXPECT_EQ(Platform::getWindowRect(d->floatingWindow()->window()), floated);
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the bytes of both pictures on
  // failure.
  EXPECT_TRUE(dockingPixels(window, dockingBottom) == pixels) << "the screen across every separator";
  destroy();
  // A run in which nothing was changed must write back the same values; otherwise the layout would
  // drift a little with each restart.
  EXPECT_EQ(windowKeys(user), keys);
  std::remove(path.c_str());
}

TEST_F(WindowDockingUiTest, ALayoutValueOutOfRangeInTheSettingsFileGivesTheDefaultLayoutWithAWarning) {
  makeThree();
  const auto rects = [&] {
    std::vector<int32_t> all;
    for (Swatch* s : {a.get(), b.get(), c.get()})
      all.insert(all.end(), {s->rect().left, s->rect().top, s->rect().width, s->rect().height});
    return all;
  };
  // Taken with no saved section at all; a rejected value must lead to exactly these rectangles.
  const std::vector<int32_t> defaults = rects();
  const struct {
    const char* line;
    bool valid;
  } cases[] = {
      {"area=4", true},      {"area=9", false},     {"area=-1", false}, {"area=5", false},   {"left=-0.5", false},
      {"right=1.5", false},  {"bottom=nan", false}, {"hide=2", false},  {"group=-1", false}, {"group=10001", false},
      {"floating=2", false}, {"zoom=3", false},     {"w=-10", false},
  };
  const std::string path = testing::TempDir() + "kinelo2-layout.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The components must be gone before the file is loaded, since they read their section only
    // when they are made.
    destroy();
    // The centre client saved as covering the whole docking area, with one value changed.
    std::map<std::string, std::string> values{{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"}};
    const std::string line = c.line;
    // Splits the row at the equals sign. "left=-0.5" replaces the valid left of 0, while "area=9"
    // adds a key that the whole layout did not have.
    values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    std::ofstream file(path, std::ios::binary);
    file << "[Window]\r\nx=40\r\ny=40\r\nw=1000\r\nh=720\r\nzoom=0\r\n[Window.test.c]\r\n";
    for (const auto& [key, value] : values) file << key << "=" << value << "\r\n";
    file.close();
    System::IniFile& user = (*settings)->userSettings();
    user.loadFile(std::wstring(path.begin(), path.end()));
    build();
    // Capturing starts just before the components are made, so the warnings come from their
    // constructors and not from the services.
    TestSupport::LogCapture log;
    makeThree();
    const std::vector<std::string> warnings = log.texts("WARN", "Window::WindowClient::WindowClient");
    if (c.valid) {
      EXPECT_TRUE(warnings.empty());
      // This layout covers the whole docking area, so the default rectangles are not expected for
      // it.
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    // The warning must name the section and quote the offending entry, so that a user can find it
    // in the file.
    EXPECT_NE(warnings[0].find(std::string("[Window.test.c] ") + c.line), std::string::npos) << warnings[0];
    EXPECT_EQ(rects(), defaults);
    // The loop variable c hides the fixture's member of that name, so the client is reached
    // through this.
    const Window::MouseRect ra = a->rect(), rb = b->rect(), rc = this->c->rect();
    EXPECT_EQ(pixel(ra.left + 20, ra.top + 20), kRed) << "the left column shows";
    EXPECT_EQ(pixel(rb.left + 20, rb.top + 20), kGreen);
    EXPECT_EQ(pixel(rc.left + 20, rc.top + 20), kBlue);
  }
  std::remove(path.c_str());
}

TEST_F(WindowDockingUiTest, AFloatingClientSavedMaximisedOpensSoAndMergesBackFromItsSystemMenu) {
  System::IniFile& user = (*settings)->userSettings();
  // The zoom value of 1 asks for a maximised window; the other four are the rectangle it goes back
  // to.
  for (const auto& [key, value] :
       {std::pair{"floating", 1}, {"x", 200}, {"y", 210}, {"w", 400}, {"h", 300}, {"zoom", 1}}) {
    user.getOrAddValue("Window.test.b", key).text = std::to_string(value);
  }
  makeThree();
  ASSERT_NE(b->floatingWindow(), nullptr);
  // Kept now, because after the merge the client has no floating window to ask for its handle.
  const Platform::WindowHandle handle = b->floatingWindow()->window();
  EXPECT_TRUE(runUntil([&] { return Platform::isVisible(handle) && Platform::isMaximized(handle); }));
  // Maximised, it keeps the rectangle it is restored to.
  EXPECT_EQ(b->layout.zoom, 1);
  // Saving the maximised size here instead would lose the place the user had chosen.
  EXPECT_EQ(b->layout.x, 200);
  EXPECT_EQ(b->layout.w, 400);

  // A floating client's window menu: merge and close only.
  {
    Window::PopupMenu menu;
    b->appendWindowMenu(menu);
    const Platform::MenuHandle sub = Platform::getSubMenu(menu.menu(), 0);
    EXPECT_EQ(TestSupport::menuTexts(sub),
              (std::vector<std::wstring>{L"ウィンドウを統合", L"", L"ウィンドウを閉じる"}));
  }

  // The system menu's first command merges it back into the left area, below A.
  ASSERT_TRUE(
      Platform::postMessage(handle, Platform::Message::SysCommand, Window::WindowFloating::kFirstSystemCommand, 0));
  // The flag changes at once; the rebuild follows once the handler has returned.
  ASSERT_TRUE(runUntil([&] { return b && !b->isFloating() && !b->floatingWindow() && !b->hidden(); }));
  // The window itself must be destroyed and not just hidden as it is on a close request.
  EXPECT_FALSE(Platform::isWindow(handle));
  EXPECT_EQ(b->layout.area, 0);
  const Window::MouseRect rb = b->rect();
  EXPECT_GT(rb.width, 0);
  EXPECT_TRUE(runUntil([&] { return pixel(rb.left + 20, rb.top + 20) == kGreen; }));
  // The same left as A but a greater top: the client joined the left column below A.
  EXPECT_EQ(b->rect().left, a->rect().left);
  EXPECT_GT(b->rect().top, a->rect().top);
}

TEST_F(WindowDockingUiTest, AGroupedClientThirtyPixelsHighGetsAFifteenPixelStrip) {
  System::IniFile& user = (*settings)->userSettings();
  // A group number alone makes a client a group member, so it gets a strip even with no other
  // member.
  user.getOrAddValue("Window.test.a", "group").text = "1";
  // 35.5 docking pixels: 30 pixels once the separator is taken off.
  const float share = 35.5f / static_cast<float>((*service)->dockingArea().height);
  // The share comes out at 35.5 pixels; less the five of the separator, 30 whole pixels are left
  // for the strip and the client.
  make(a, {L"Swatch A", "Window.test.a", {0, 0, 1, share, 2, true}, WindowKind::Detachable, kRed});
  make(c, {L"Swatch C", "Window.test.c", {0, share, 1, 1, 4, true}, WindowKind::Docked, kBlue});
  (*service)->updateLayout();
  ASSERT_NE(a->groupTab(), nullptr);
  // The usual 20 pixels would leave the client only 10, so here the strip takes half of the 30 and
  // the client gets the other 15, starting at 15.
  EXPECT_EQ(a->groupTab()->height(), 15);
  EXPECT_EQ(a->rect().top, 15);
  EXPECT_EQ(a->rect().height, 15);
  EXPECT_EQ(c->groupTab(), nullptr);
}

TEST_F(WindowDockingUiTest, HidingAClientResizesItOffScreenOnceUnlessForced) {
  makeThree();
  const int before = c->resizes;
  (*service)->switchClientVisible(c.get());
  EXPECT_TRUE(c->hidden());
  // A hidden client gets an empty rectangle far to the right of the window, so nothing in it can
  // be seen or hit.
  EXPECT_EQ(c->rect().left, 65536);
  EXPECT_EQ(c->rect().width, 0);
  EXPECT_EQ(c->resizes, before + 1);
  // The rectangle has not changed, so without force there is no further resize; with force the
  // client is resized even so.
  c->updateWindowRect(false);
  EXPECT_EQ(c->resizes, before + 1);
  c->updateWindowRect(true);
  EXPECT_EQ(c->resizes, before + 2);
  // The left column takes the whole width.
  EXPECT_EQ(a->rect().left + a->rect().width, 999);
}

TEST_F(WindowDockingUiTest, TheFloatingWindowsOwnSystemMenuMergesTheClient) {
  ASSERT_TRUE(Input::available());
  System::IniFile& user = (*settings)->userSettings();
  for (const auto& [key, value] : {std::pair{"floating", 1}, {"x", 300}, {"y", 300}, {"w", 400}, {"h", 300}}) {
    user.getOrAddValue("Window.test.b", key).text = std::to_string(value);
  }
  makeThree();
  Window::WindowFloating* floating = b->floatingWindow();
  ASSERT_NE(floating, nullptr);
  // Kept to check afterwards that the window is gone, when the client no longer has it.
  const Platform::WindowHandle handle = floating->window();
  ASSERT_TRUE(runUntil([&] { return Platform::isVisible(handle); }));
  // Opened from a handler, as the title control will: its first item, chosen by the keyboard.
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, [&](intptr_t) {
    const Platform::Point at = Platform::clientToScreen(handle, {20, 20});
    // The floating window is still there at this point; choosing the item makes the client give it
    // up.
    floating->showSystemMenu(at);
  });
  // Posted and not called, so the menu opens from inside the loop's own dispatch while runUntil
  // goes on counting passes.
  ASSERT_TRUE(Platform::postMessage(window, Platform::Message::User,
                                    static_cast<uintptr_t>(Event::EventCommandType::UpdateHistogram), 0));
  int passes = 0;
  EXPECT_TRUE(runUntil([&] {
    // Counts every pass, from before the menu opens, and sends the keys once on the fortieth. One
    // step down and the confirming key choose the first item.
    if (++passes == 40) {
      for (uint32_t key : {0xff54u, 0xff0du}) {
        Input::key(key, true);
        Input::key(key, false);
        usleep(30000);
      }
    }
    // The merge rebuilds the client, so the slot can be empty in a pass that asks.
    return b && !b->floatingWindow();
  }));
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, nullptr);
  EXPECT_FALSE(Platform::isWindow(handle));
}

TEST_F(WindowGroupUiTest, ATabsContextMenuActsOnTheMemberUnderThePointer) {
  ASSERT_TRUE(Input::available());
  Window::WindowGroupTab::Control& tabs = strip(*a);
  // Copied up front for aiming: five sixths of the width is the middle of the third of three tabs.
  const int32_t top = tabs.controlRect.top + 10, left = tabs.controlRect.left, w = tabs.controlRect.width;
  Platform::setForegroundWindow(window);
  // The third tab (C, hidden): its areas, the shown member's moves, then its own detach and
  // grouping items; the eighth entry ungroups it.
  pointerTo(left + w * 5 / 6, top);
  pointerTo(left + w * 5 / 6 + 2, top);
  // The menu acts on the tab under the pointer, so the hover has to have reached C before the
  // click.
  ASSERT_TRUE(runUntil([&] { return tabs.hoveredTab == c.get(); }));
  Input::button(3, true);
  Input::button(3, false);
  int passes = 0;
  EXPECT_TRUE(runUntil([&] {
    // Checked before anything else, so the wait ends as soon as the ungrouping has worked.
    if (c->layout.group == 0) return true;
    if (!Window::popupMenuOpen || ++passes != 20) return false;
    // The entries lie in the menu itself, with no sub-menu to enter first as in
    // chooseWindowMenuItem. Eight steps pass the five areas, the moves and the detach entry and
    // stop at the grouping one.
    for (int i = 0; i < 8; ++i) {
      Input::key(0xff54u, true);
      Input::key(0xff54u, false);
      usleep(30000);
    }
    Input::key(0xff0du, true);
    Input::key(0xff0du, false);
    return false;
  }));
  EXPECT_FALSE(c->hidden()) << "leaving the group shows it";
  EXPECT_FALSE(a->hidden()) << "the shown member stays";
  // A client shown in a place of its own has a real width, unlike the empty rectangle it had while
  // hidden.
  EXPECT_GT(c->rect().width, 0);
}

}  // namespace
