// The text edit in the real main window on an X server: XTest clicks, typing, selection, the
// desktop clipboard, a synthetic input-method composition, scrolling and the blinking caret,
// checked at known pixels of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clipboard.h"
#include "foundation/ColorText.h"
#include "foundation/SettingService.h"
#include "tests/ui/control/TestClientSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/control/EditControl.h"

namespace {

namespace Input = Platform::SyntheticInput;
using PopupTest::kBackground;
using PopupTest::kBorder;
using PopupTest::kText;
using PopupTest::kTextSelect;

// RGB packed as 0xRRGGBB; the same value as the "00c0ff" that SetUp writes to the BorderFocus
// setting, so the two have to change together.
constexpr uint32_t kBorderFocus = 0x00c0ff;
// X keysyms. The keysym of a printable ASCII character is its character code, so letters need no
// constants here.
constexpr uint32_t kShift = 0xffe1, kControl = 0xffe3, kLeft = 0xff51, kHome = 0xff50;

// A docked client holding one edit at (20, 20) of 200 x 24.
class EditClient : public ControlTest::TestClient {
 public:
  EditClient() : TestClient(L"Edit", "Window.test.edit", Window::WindowKind::Docked), edit(list) {
    edit.anchorX = 20;
    edit.anchorY = 20;
    edit.anchorW = 200;
    edit.anchorH = 24;
    // The callback captures this, which holds because the edit is a member and goes away together
    // with the client.
    edit.changeCallback = [this](Control::EditControl&) { ++changes; };
  }
  Control::EditControl edit;
  int changes = 0;
};

// Input goes to the X server at screen positions, settle() lets the program handle it, and the
// tests then read either the edit's own fields or the pixels on the screen. Positions are given in
// client pixels and converted through screen().
class EditUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function, so it needs this wrapper
    // to stop here as well.
    ASSERT_NO_FATAL_FAILURE(PopupFixture::SetUp());
    ASSERT_TRUE(Input::available());
    (*settings)->styleConf.getOrAddValue("Color", "BorderFocus").text = "00c0ff";
    (*settings)->userSettings().removeSection("Window.test.edit");
    // Built after the two settings above, so that its constructor, the layout and the first paint
    // already find the focus colour and no stored section under its own key.
    client = std::make_unique<EditClient>();
    (*service)->updateLayout();
    client->paint();
  }
  void TearDown() override {
    // The client goes before the fixture it was built on. After a SetUp that failed early the
    // pointer is still null and this does nothing.
    client.reset();
    PopupFixture::TearDown();
  }
  Control::EditControl& edit() { return client->edit; }
  Platform::Point screen(int32_t x, int32_t y) const { return Platform::clientToScreen(window, {x, y}); }
  // Client pixels.
  void pointer(int32_t x, int32_t y) {
    const Platform::Point p = screen(x, y);
    Input::movePointer(p.x, p.y);
  }
  void click(int32_t x, int32_t y) {
    // The button events carry no position and act where the pointer is, so the move comes first.
    pointer(x, y);
    Input::button(1, true);
    Input::button(1, false);
    settle();
  }
  bool shows(int32_t x, int32_t y, uint32_t rgb) {
    const Platform::Point p = screen(x, y);
    return screenShows(p.x, p.y, rgb);
  }
  void settle() {
    // False ten times, true on the eleventh call: this waits for no particular state. A test that
    // depends on a result still has to check it, or wait with runUntil.
    runUntil([n = 0]() mutable { return ++n > 10; });
  }
  void press(std::initializer_list<uint32_t> keys) {
    for (uint32_t k : keys) Input::key(k, true);
    // Released in reverse order, so a modifier listed first is held around the key: for Shift and
    // w it is Shift down, w down, w up, Shift up.
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) Input::key(*it, false);
    settle();
  }
  void type(const std::string& ascii) {
    // One press and settle per character, so that repeated letters such as "mmm" each count. The
    // cast through unsigned char keeps a negative char from becoming a huge key value.
    for (char c : ascii) press({static_cast<uint32_t>(static_cast<unsigned char>(c))});
  }
  // The x of the caret before a position, in client pixels.
  int32_t caretX(int32_t position) {
    float x = 0, y = 0;
    // Measures with the edit's current layout, so a test that assigns text directly must call
    // updateTextLayout() before using caretX.
    const auto cell = edit().textLayout->hitTestTextPosition(static_cast<uint32_t>(position), false, x, y);
    // The text starts 4 pixels inside the edit and moves left by scrollX. With the edit at 20 and
    // no scrolling, a cell at 0 gives 24.
    return edit().controlRect.left + 4 - edit().scrollX + static_cast<int32_t>(cell.left);
  }
  // Pixels of the edit's inner area that show the text colour (within a small tolerance).
  int textPixels() {
    const Window::MouseRect& r = edit().controlRect;
    const Platform::Point a = screen(r.left + 4, r.top + 4), b = screen(r.left + r.width - 4, r.top + r.height - 4);
    std::vector<uint8_t> rgb;
    // A failed capture gives -1, which stays below a threshold and lets a surrounding runUntil try
    // again.
    if (!Input::captureScreen({a.x, a.y, b.x, b.y}, rgb)) return -1;
    int n = 0;
    const int tr = (kText >> 16) & 0xff, tg = (kText >> 8) & 0xff, tb = kText & 0xff;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      if (std::abs(rgb[i] - tr) < 24 && std::abs(rgb[i + 1] - tg) < 24 && std::abs(rgb[i + 2] - tb) < 24) ++n;
    }
    return n;
  }

  std::unique_ptr<EditClient> client;
};

TEST_F(EditUiTest, AClickPutsTheCaretAtTheClickedCharacterInsideTheFocusBorder) {
  Control::EditControl& e = edit();
  // The caret goes between spaces, where blinking off shows the bare background.
  e.text = L"abc    def";
  e.updateTextLayout();
  e.updateScroll();
  e.paint();
  ASSERT_TRUE(shows(21, 30, kBorder));
  // Character 5 is a space with spaces on both sides (they fill 3 to 6). One pixel right of its
  // left edge is in the near half of the cell, so the caret lands before it and not after.
  click(caretX(5) + 1, 32);
  ASSERT_TRUE(runUntil([&] { return e.focused; }));
  EXPECT_EQ(e.cursor, 5);
  EXPECT_TRUE(shows(21, 30, kBorderFocus)) << "the focus border";
  EXPECT_TRUE(shows(caretX(5), 32, kText)) << "the caret column at the computed x";
  // One pixel is asked for text colour, background and text colour in turn, which passes only if
  // the caret goes off and comes back on.
  EXPECT_TRUE(shows(caretX(5), 32, kBackground)) << "the caret blinks";
  EXPECT_TRUE(shows(caretX(5), 32, kText));
}

TEST_F(EditUiTest, TypingSelectingAndTheDesktopClipboard) {
  Control::EditControl& e = edit();
  click(100, 32);
  ASSERT_TRUE(runUntil([&] { return e.focused; }));
  type("abc");
  press({kShift, 'w'});
  ASSERT_TRUE(runUntil([&] { return e.text == L"abcW"; })) << std::string(e.text.begin(), e.text.end());
  // One change per typed character, three letters and the W; the Shift key adds none.
  EXPECT_EQ(client->changes, 4);
  press({kShift, kLeft});
  ASSERT_EQ(e.selectStart, 3);
  ASSERT_EQ(e.selectEnd, 4);
  // Inside the selected W's cell the selection shows behind the glyph.
  bool selected = false;
  // The glyph covers part of the cell, so one pixel of the exact selection colour anywhere in it
  // is enough.
  for (int32_t x = caretX(3) + 1; x < caretX(4) && !selected; ++x) {
    for (int32_t y = 26; y < 38 && !selected; ++y) {
      selected = screenPixel(screen(x, y).x, screen(x, y).y) == kTextSelect;
    }
  }
  EXPECT_TRUE(selected) << "TextSelect behind the glyph";
  press({kControl, 'c'});
  std::wstring copied;
  ASSERT_TRUE(System::Clipboard::getText(copied));
  EXPECT_EQ(copied, L"W");
  // Home drops the selection, so the paste inserts at the start instead of replacing the W: "W" +
  // "abcW", with the caret after the pasted character.
  press({kHome});
  press({kControl, 'v'});
  EXPECT_TRUE(runUntil([&] { return e.text == L"WabcW"; }));
  EXPECT_EQ(e.cursor, 1);
  // A double click on the word selects it.
  pointer(caretX(2) + 1, 32);
  // No settle between the two clicks, which keeps them close enough in time to count as a double
  // click.
  Input::button(1, true);
  Input::button(1, false);
  Input::button(1, true);
  Input::button(1, false);
  EXPECT_TRUE(runUntil([&] { return e.selectStart == 0 && e.selectEnd == 5; }));
}

TEST_F(EditUiTest, JapaneseArrivesByPasteAndByTheInputMethod) {
  Control::EditControl& e = edit();
  click(100, 32);
  ASSERT_TRUE(runUntil([&] { return e.focused; }));
  ASSERT_TRUE(Platform::isImeEnabled(window)) << "the edit turns the input method on";
  ASSERT_TRUE(System::Clipboard::setText(L"日本語のテキスト"));
  press({kControl, 'v'});
  ASSERT_TRUE(runUntil([&] { return e.text == L"日本語のテキスト"; }));
  // The paste has already counted as a change; from zero, the composition can be counted alone.
  client->changes = 0;
  ASSERT_TRUE(Input::composeText(window, "変換後"));
  ASSERT_TRUE(runUntil([&] { return e.text == L"日本語のテキスト変換後"; }));
  EXPECT_EQ(client->changes, 1) << "one result, not one edit per character";
  // Eight pasted characters and three composed ones.
  EXPECT_EQ(e.cursor, 11);
  // The caret has the text colour too and is counted, so a few matching pixels would not prove
  // that glyphs were drawn.
  EXPECT_TRUE(runUntil([&] { return textPixels() > 40; })) << "glyph pixels in the field";
}

TEST_F(EditUiTest, ALongTextKeepsTheCaretInViewAndADragPastTheLeftEdgeScrolls) {
  Control::EditControl& e = edit();
  click(100, 32);
  ASSERT_TRUE(runUntil([&] { return e.focused; }));
  // Repeated presses of one key queued faster than they are handled count once: the long text is
  // set, and one typed key shows that the view follows the caret.
  e.text = std::wstring(59, L'm');
  e.updateTextLayout();
  // Caret and anchor at the same place mean no selection, so the typed n is appended and the
  // length becomes 60.
  e.cursor = e.anchor = 59;
  type("n");
  ASSERT_TRUE(runUntil([&] { return e.length() == 60; }));
  ASSERT_GT(e.scrollX, 0);
  // The edit's inner area runs from 20 + 4 to 20 + 200 - 4, that is 24 to 216.
  EXPECT_GE(caretX(60), 24);
  EXPECT_LE(caretX(60), 20 + 200 - 4);
  EXPECT_TRUE(shows(caretX(60), 32, kText)) << "the caret shows at the end";
  const int32_t scrolled = e.scrollX;
  pointer(150, 32);
  Input::button(1, true);
  for (int32_t x = 140; x >= 0; x -= 10) {
    pointer(x, 32);
    settle();
  }
  for (int i = 0; i < 10; ++i) {
    // Alternates between x = 0 and x = 1, both left of the edit, because a pointer that stays put
    // sends no motion events. The button is still down.
    pointer(i % 2, 32);
    settle();
  }
  Input::button(1, false);
  EXPECT_TRUE(runUntil([&] { return e.scrollX < scrolled; })) << "dragging past the left edge scrolls";
  EXPECT_TRUE(e.hasSelection());
}

// The shipped colours: the selected glyphs stand out from the selection as much as the text from
// the background.
class ShippedStyleEditUiTest : public EditUiTest {
 protected:
  void SetUp() override {
    // Set ahead of the base SetUp, which builds the window and client. That SetUp still overrides
    // BorderFocus, so that colour is not the shipped one here.
    shippedColours = true;
    EditUiTest::SetUp();
  }
  static uint32_t shipped(const char* key) {
    const System::ColorRGBA c = Setting::SettingService::get().styleConf.getOrAddValue("Color", key).toRGBA();
    // Rounds to the nearest byte: 0.5 gives 127.5 and becomes 128.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
  }
  static double luminance(uint32_t rgb) {
    // Undoes the sRGB gamma, as the weights below apply to linear light.
    const auto linear = [](uint32_t byte) {
      const double c = byte / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((rgb >> 16) & 0xff) + 0.7152 * linear((rgb >> 8) & 0xff) + 0.0722 * linear(rgb & 0xff);
  }
  static double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    // Order of the arguments does not matter. The result runs from 1 for equal colours to 21 for
    // black on white, 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  }
};

TEST_F(ShippedStyleEditUiTest, SelectedTextIsLegibleOnTheSelection) {
  Control::EditControl& e = edit();
  const uint32_t selection = shipped("TextSelect"), background = shipped("Background");
  ASSERT_TRUE(shows(100, 32, background)) << "the window has the shipped colours";
  click(100, 32);
  ASSERT_TRUE(runUntil([&] { return e.focused; }));
  type("mmm");
  ASSERT_TRUE(runUntil([&] { return e.text == L"mmm"; }));
  press({kShift, kHome});
  ASSERT_EQ(e.selectEnd - e.selectStart, 3);
  // Over the selected text: the selection colour, and glyph pixels that stand apart from it.
  const Window::MouseRect& r = e.controlRect;
  // Starts one pixel past caretX(0), where the caret stands after Shift+Home: its column has the
  // text colour and could pass for a glyph.
  const Platform::Point a = screen(caretX(0) + 1, r.top + 5), b = screen(caretX(3) - 1, r.top + r.height - 5);
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(runUntil([&] {
    // The capture that ends the wait stays in rgb, and the contrast loop below measures that same
    // picture.
    if (!Input::captureScreen({a.x, a.y, b.x, b.y}, rgb)) return false;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      if ((uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]) == selection) return true;
    }
    return false;
  })) << "the selection shows";
  double best = 1;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // Antialiased edges blend into the selection, so the strongest pixel stands for the glyph
    // colour.
    best = std::max(best, contrast(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2], selection));
  }
  EXPECT_GE(best, 4.5) << "the glyphs against the selection";
}

}  // namespace
