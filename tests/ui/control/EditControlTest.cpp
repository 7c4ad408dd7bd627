// The text edit: editing, patterns, selection, focus groups, the layout numbers and scrolling,
// painting and the input method, on an off-screen window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/control/ControlTestSupport.h"
#include "ui/control/EditControl.h"
#include "ui/control/EditScrollBarControl.h"

namespace {

using namespace ControlTest;
using Control::EditControl;
namespace VK = Platform::VirtualKey;

// These two must match the hex strings the constructor stores under BorderFocus and TextSelect,
// which the base fixture does not set.
constexpr uint32_t kBorderFocus = 0x00ff80, kTextSelect = 0x8000ff;

class EditControlTest : public ControlFixture {
 protected:
  EditControlTest() {
    settings->styleConf.getOrAddValue("Color", "BorderFocus").text = "00ff80";
    settings->styleConf.getOrAddValue("Color", "TextSelect").text = "8000ff";
  }

  // An edit of w x h at (x, y) counting its change notices.
  std::unique_ptr<EditControl> make(int32_t x = 10, int32_t y = 10, int32_t w = 100, int32_t h = 20) {
    // The callback keeps a pointer to the fixture. The edits are locals of the test bodies, so
    // they are gone before the counter is.
    auto edit = std::make_unique<EditControl>(list);
    place(*edit, x, y, w, h);
    edit->changeCallback = [this](EditControl&) { ++changes; };
    return edit;
  }
  // The anchors are just numbers until updateLayout turns them into the control's rectangle.
  static void place(EditControl& edit, int32_t x, int32_t y, int32_t w, int32_t h) {
    edit.anchorX = x;
    edit.anchorY = y;
    edit.anchorW = w;
    edit.anchorH = h;
    edit.updateLayout();
  }
  // Writes the fields directly, so no change notice is counted. The layout is rebuilt before the
  // scroll is worked out, because the caret's place comes from it. Cursor and anchor move
  // together, so a later Shift+move extends from here; an existing selection is left as it is.
  static void setText(EditControl& edit, const std::wstring& text, int32_t cursor) {
    edit.text = text;
    edit.updateTextLayout();
    edit.cursor = edit.anchor = cursor;
    edit.updateScroll();
  }
  // Replaces the whole set of held keys, so hold({}) releases them and a test must do that before
  // its next plain key.
  void hold(std::initializer_list<uint32_t> keys) { desktop->keysDown = keys; }
  // The x of the caret before a position, in window pixels.
  static int32_t caretX(const EditControl& edit, int32_t position) {
    float x = 0, y = 0;
    const auto cell = edit.textLayout->hitTestTextPosition(static_cast<uint32_t>(position), false, x, y);
    // Layout coordinates start inside the frame, 4 pixels from the control's left, and the scroll
    // shifts them: in an unscrolled edit at x 10, position 0 is at 14.
    return edit.controlRect.left + 4 - edit.scrollX + static_cast<int32_t>(cell.left);
  }

  int changes = 0;
};

TEST_F(EditControlTest, KeysAndCharactersEditWholeCharacters) {
  // With a 32-bit wchar_t the emoji is a single element, so the text has length 2 and cursor 2 is
  // its end.
  const std::wstring emoji = L"A\U0001F600";
  struct Case {
    const char* name;
    std::wstring text;
    int32_t cursor, selectStart, selectEnd;
    const wchar_t* pattern;
    std::vector<uint32_t> held;
    bool isKey;
    uint32_t code;
    std::wstring result;
    int32_t resultCursor;
    int resultChanges;
  };
  static const std::wstring digits = L"[0-9]";
  // Selections run from the start up to but not including the end: in "abcd", 1 to 3 is "bc", so
  // typing a gives "aad" with the cursor at 2. The last number is the count of change notices, and
  // it does not always mean a changed text: Backspace at the start and Ctrl+X without a selection
  // still give one, while the cursor keys and ignored control codes give none.
  const Case cases[] = {
      {"typing over a selection", L"abcd", 3, 1, 3, nullptr, {}, false, L'a', L"aad", 2, 1},
      {"a rejected key still deletes the selection", L"abcd", 3, 1, 3, digits.c_str(), {}, false, L'a', L"ad", 1, 1},
      {"an accepted digit", L"ab", 1, 0, 0, digits.c_str(), {}, false, L'7', L"a7b", 2, 1},
      {"Left over the emoji", emoji, 2, 0, 0, nullptr, {}, true, VK::Left, emoji, 1, 0},
      {"Right at the end", emoji, 2, 0, 0, nullptr, {}, true, VK::Right, emoji, 2, 0},
      {"Backspace removes the emoji", emoji, 2, 0, 0, nullptr, {}, false, 8, L"A", 1, 1},
      {"Backspace at the start", L"ab", 0, 0, 0, nullptr, {}, false, 8, L"ab", 0, 1},
      {"Delete the emoji", emoji, 1, 0, 0, nullptr, {}, true, VK::Delete, L"A", 1, 1},
      {"Shift+Delete without selection is Backspace",
       L"abc",
       2,
       0,
       0,
       nullptr,
       {VK::Shift},
       true,
       VK::Delete,
       L"ac",
       1,
       1},
      {"Ctrl+Backspace deletes to the line end",
       L"ab\ncd",
       1,
       0,
       0,
       nullptr,
       {VK::Control},
       false,
       127,
       L"a\ncd",
       1,
       1},
      {"Enter types LF", L"ab", 1, 0, 0, nullptr, {}, false, 13, L"a\nb", 2, 1},
      {"Tab without a group is a character", L"ab", 1, 0, 0, nullptr, {}, false, 9, L"a\tb", 2, 1},
      {"other control codes are ignored", L"ab", 1, 0, 0, nullptr, {}, false, 5, L"ab", 1, 0},
      {"Ctrl+X without selection", L"ab", 1, 0, 0, nullptr, {}, false, 24, L"ab", 1, 1},
      {"Home", L"ab\ncd", 4, 0, 0, nullptr, {}, true, VK::Home, L"ab\ncd", 3, 0},
      {"End", L"ab\ncd\nef", 3, 0, 0, nullptr, {}, true, VK::End, L"ab\ncd\nef", 5, 0},
      {"Ctrl+End", L"ab\ncd", 0, 0, 0, nullptr, {VK::Control}, true, VK::End, L"ab\ncd", 5, 0},
      {"Ctrl+Home", L"ab\ncd", 4, 0, 0, nullptr, {VK::Control}, true, VK::Home, L"ab\ncd", 0, 0},
  };
  for (const Case& c : cases) {
    auto edit = make();
    setText(*edit, c.text, c.cursor);
    edit->selectStart = c.selectStart;
    edit->selectEnd = c.selectEnd;
    // The edit is handed a pointer to the pattern, so the string must stay alive while the key is
    // handled. A null pointer means no filter, which is not the same as an empty pattern.
    const std::wstring pattern = c.pattern ? c.pattern : L"";
    edit->inputPattern = c.pattern ? &pattern : nullptr;
    desktop->keysDown = {c.held.begin(), c.held.end()};
    // Reset after the edit is prepared, so that the key under test alone is counted.
    changes = 0;
    if (c.isKey) {
      // True is expected throughout, even for a key that changes nothing: the edit has taken it.
      EXPECT_TRUE(edit->onKeyDown(c.code)) << c.name;
    } else {
      EXPECT_TRUE(edit->onChar(static_cast<wchar_t>(c.code))) << c.name;
    }
    EXPECT_EQ(edit->text, c.result) << c.name;
    EXPECT_EQ(edit->cursor, c.resultCursor) << c.name;
    EXPECT_EQ(changes, c.resultChanges) << c.name;
  }
}

TEST_F(EditControlTest, InsertedTextKeepsOnlyThePatternsMatchesAndOneLineEnd) {
  const std::wstring digits = L"[0-9]";
  // In each case the three letters SEL are replaced, so the cursor ends at 1 plus the number of
  // characters kept: "1a2b3" keeps 3 and gives 4, and "a\r\nb\rc" shrinks to 5 and gives 6.
  const struct {
    const wchar_t* pattern;
    std::wstring inserted, result;
    int32_t cursor;
  } cases[] = {
      {L"[0-9]", L"1a2b3", L"x123y", 4},
      {L"[0-9]", L"abc", L"xy", 1},
      {nullptr, L"a\r\nb\rc", L"xa\nb\ncy", 6},  // the cursor after the c, not after the y
      {nullptr, L"日本語のテキスト", L"x日本語のテキストy", 9},
  };
  for (const auto& c : cases) {
    auto edit = make();
    setText(*edit, L"xSELy", 4);
    edit->selectStart = 1;
    edit->selectEnd = 4;
    const std::wstring pattern = c.pattern ? c.pattern : L"";
    edit->inputPattern = c.pattern ? &pattern : nullptr;
    changes = 0;
    edit->onImeText(c.inserted);
    EXPECT_EQ(edit->text, c.result) << c.result.size();
    EXPECT_EQ(edit->cursor, c.cursor);
    EXPECT_FALSE(edit->hasSelection()) << "the selection is gone even when nothing was inserted";
    EXPECT_EQ(changes, 1);
  }
  auto edit = make();
  edit->insertText(L"x\r\ny");
  EXPECT_EQ(edit->text, L"x\ny") << "CR LF becomes one LF";
}

TEST_F(EditControlTest, WordThenLineSelectionAndShiftExtendsFromTheAnchor) {
  auto edit = make();
  setText(*edit, L"a = foo(bar)\nnext", 9);
  // Position 9 is the a of "bar", which covers 8 to 11. Asked again with that word selected, the
  // edit widens to 0 to 12, the line without its LF.
  edit->selectWord(9);
  EXPECT_EQ(edit->selectStart, 8);
  EXPECT_EQ(edit->selectEnd, 11) << "bar";
  edit->selectWord(9);
  EXPECT_EQ(edit->selectStart, 0);
  EXPECT_EQ(edit->selectEnd, 12) << "the second time the whole line";
  EXPECT_EQ(edit->cursor, 9) << "the cursor stays";
  // The selection is cleared first, since the result of selectWord depends on what is already
  // selected.
  edit->selectStart = edit->selectEnd = 0;
  edit->selectWord(0);
  EXPECT_EQ(edit->selectStart, 0);
  EXPECT_EQ(edit->selectEnd, 1);
  edit->selectWord(100);
  EXPECT_EQ(edit->selectEnd, edit->length()) << "past the end: up to the length";

  setText(*edit, L"abcd", 2);
  // Character 1 is Ctrl+A. It leaves cursor and anchor at 2, which is why Shift+Right afterwards
  // selects 2 to 3 and not something that begins at 0.
  edit->onChar(1);
  EXPECT_EQ(edit->selectStart, 0);
  EXPECT_EQ(edit->selectEnd, 4);
  EXPECT_EQ(changes, 0) << "select all is not an edit";
  hold({VK::Shift});
  edit->onKeyDown(VK::Right);
  EXPECT_EQ(edit->selectStart, 2) << "from the old anchor, not from the start";
  EXPECT_EQ(edit->selectEnd, 3);
  hold({});
  edit->onKeyDown(VK::Left);
  EXPECT_FALSE(edit->hasSelection());
}

TEST_F(EditControlTest, TabCyclesTheGroupSkippingWhatCannotTakeTheFocus) {
  auto members = std::make_shared<Control::EditFocusGroup::Members>();
  auto a = make(10, 10), b = make(10, 40), c = make(10, 70);
  // The three edits share one member list, in the order they join; Tab walks through that order.
  for (EditControl* e : {a.get(), b.get(), c.get()}) e->setGroup(members);
  b->enabled = false;
  a->setFocus(true);
  EXPECT_TRUE(a->onChar(9));
  EXPECT_TRUE(c->focused) << "the disabled member is skipped";
  EXPECT_FALSE(a->focused);
  EXPECT_EQ(mouse->focusTarget, c.get());
  hold({VK::Shift});
  EXPECT_TRUE(c->onChar(9));
  EXPECT_TRUE(a->focused) << "Shift+Tab goes backwards past the disabled one";
  hold({});
  EXPECT_EQ(a->text, L"") << "Tab typed nothing";

  auto alone = make(10, 100);
  alone->setGroup(std::make_shared<Control::EditFocusGroup::Members>());
  // False hands the key back to the caller. This differs from an edit with no group at all, where
  // Tab is typed as a character.
  EXPECT_FALSE(alone->onChar(9)) << "a group of one refuses Tab";
  EXPECT_EQ(alone->text, L"");
  b.reset();
  EXPECT_TRUE(members->empty()) << "a member leaving empties the whole group";
  // The edit still has its group, now an empty one, so Tab is refused again and not typed.
  EXPECT_FALSE(a->onChar(9));
}

TEST_F(EditControlTest, LosingTheFocusClearsTheSelectionAndStopsTheCaret) {
  auto edit = make();
  setText(*edit, L"hello", 5);
  edit->setFocus(true);
  EXPECT_TRUE(edit->caretTimer.isSet());
  edit->onChar(1);
  ASSERT_TRUE(edit->hasSelection());
  // The focus is taken away through the service, as happens when another control gets it, so the
  // test covers the notice to the edit and not just its own setter.
  mouse->releaseFocus(nullptr);
  EXPECT_FALSE(edit->focused);
  EXPECT_FALSE(edit->hasSelection());
  EXPECT_FALSE(edit->caretTimer.isSet());
  EXPECT_EQ(edit->text, L"hello");
}

TEST_F(EditControlTest, LayoutNumbersAndCentringOfA100By20Control) {
  auto edit = make(10, 10, 100, 20);
  const EditControl::Frame f = edit->frame();
  const auto line = static_cast<int32_t>(std::ceil(edit->lineHeight()));
  // A precondition of the margins below: with a smaller font the expected 5 would not have to
  // hold.
  ASSERT_GT(line, 5);
  // The frame takes 4 pixels on each side: 100 - 8 = 92 and 20 - 8 = 12.
  EXPECT_EQ(f.innerW, 92);
  EXPECT_EQ(f.innerH, 12);
  EXPECT_EQ(f.marginX, std::min(25, 2 * line));
  EXPECT_EQ(f.marginY, 5);

  edit->centerX = true;
  edit->updateScroll();
  // A centred text narrower than the control gives a negative scroll, so scrollX must not be
  // clamped at 0 in this mode.
  EXPECT_EQ(edit->scrollX, -46) << "(0 - 92) / 2: the caret in the middle";
  for (wchar_t c : std::wstring(L"12")) edit->onChar(c);
  EXPECT_EQ(edit->scrollX, (edit->textWidth - 92) / 2) << "still centred";

  auto low = make(10, 40, 100, 8);
  // 8 - 8 leaves no inner height, so a page would be no lines at all; the key must still move by
  // one. From d at 6 that leads to c at 4.
  EXPECT_EQ(low->frame().innerH, 0);
  setText(*low, L"a\nb\nc\nd", 6);
  low->onKeyDown(VK::Prior);
  EXPECT_EQ(low->cursor, 4) << "Page Up in a control of height 8 moves one line";
}

TEST_F(EditControlTest, UpAndDownMoveByLinesFromTheCaretsLeftEdge) {
  auto edit = make(10, 10, 200, 100);
  // The lines start at 0, 7 and 10. The end of "ab" is 9, and the same distance into the last line
  // is 10 + 2 = 12.
  setText(*edit, L"abcdef\nab\nabcdef", 5);
  edit->onKeyDown(VK::Up);
  EXPECT_EQ(edit->cursor, 5) << "nothing above the first line";
  edit->onKeyDown(VK::Down);
  EXPECT_EQ(edit->cursor, 9) << "the end of the short line";
  edit->onKeyDown(VK::Down);
  EXPECT_EQ(edit->cursor, 12) << "the column is lost: under the short line's end";
  edit->onKeyDown(VK::Down);
  EXPECT_EQ(edit->cursor, 12) << "nothing below the last line";
  edit->onKeyDown(VK::Next);
  EXPECT_EQ(edit->cursor, 12);
  setText(*edit, L"one line", 3);
  edit->onKeyDown(VK::Down);
  edit->onKeyDown(VK::Prior);
  EXPECT_EQ(edit->cursor, 3) << "a text without LF keeps the cursor";
}

TEST_F(EditControlTest, LongTextsScrollToKeepTheCaretInViewAndDragsScrollOutside) {
  auto edit = make(10, 10, 100, 20);
  setText(*edit, std::wstring(60, L'm'), 60);
  const EditControl::Frame f = edit->frame();
  // The maximum is read after the text is set, because it depends on the width of the text.
  EXPECT_EQ(edit->scrollX, f.maxScrollX) << "the end is shown";
  const int32_t x = caretX(*edit, 60);
  EXPECT_GE(x, 10 + 4);
  EXPECT_LE(x, 10 + 4 + f.innerW);
  edit->onKeyDown(VK::Home);
  EXPECT_EQ(edit->scrollX, 0);

  // From 25, a pointer 40 pixels left of the control scrolls by 40 / 4 = 10: 15, 5, then 0. Four
  // calls give three notices, as the last one changes nothing.
  edit->scrollX = 25;
  std::vector<int32_t> seen;
  edit->scrollCallback = [&](EditControl& e) { seen.push_back(e.scrollX); };
  edit->dragScroll(50, 10);
  EXPECT_TRUE(seen.empty()) << "a drag inside does not scroll";
  for (int i = 0; i < 4; ++i) edit->dragScroll(-40, 10);
  EXPECT_EQ(seen, (std::vector<int32_t>{15, 5, 0})) << "10 per message, not below 0";
  edit->dragScroll(100 + 4 + 40, 10);
  EXPECT_EQ(seen.back(), 11) << "right of the control: (144 - 100) / 4";
}

TEST_F(EditControlTest, AClickPutsTheCaretAtTheCharacterAndADoubleClickSelectsTheWord) {
  auto edit = make(10, 10, 200, 20);
  setText(*edit, L"foo(bar) baz", 0);
  // The middle of the character at 5. One pixel to its left is still the leading half, where a
  // click must choose position 5 and not 6.
  const int32_t between = (caretX(*edit, 5) + caretX(*edit, 6)) / 2;
  down(between - 1, 20);
  up(between - 1, 20);
  EXPECT_TRUE(edit->focused);
  EXPECT_EQ(mouse->focusTarget, edit.get());
  EXPECT_EQ(edit->cursor, 5) << "the leading half of the character";
  EXPECT_FALSE(edit->hasSelection());
  ASSERT_FALSE(desktop->ime.empty());
  EXPECT_TRUE(desktop->ime.back().second) << "the input method is on for the edit";
  ASSERT_FALSE(desktop->imeAreas.empty());
  EXPECT_EQ(desktop->imeAreas.back().left, caretX(*edit, 5)) << "the composition goes to the caret";
  // Lets the clock pass the double-click time, so that the next press begins a new series and is
  // not paired with the click above.
  later();
  // Two presses with no time between them make the double click. The first puts cursor and anchor
  // at 6, the second selects "bar", 4 to 7.
  for (int i = 0; i < 2; ++i) {
    down(caretX(*edit, 6) + 2, 20);
    up(caretX(*edit, 6) + 2, 20);
  }
  EXPECT_EQ(edit->selectStart, 4);
  EXPECT_EQ(edit->selectEnd, 7);
  later();
  hold({VK::Shift});
  down(caretX(*edit, 1), 20);
  up(caretX(*edit, 1), 20);
  hold({});
  EXPECT_EQ(edit->cursor, 1);
  // The anchor is still 6 although the word selection ended at 7, so the range is 1 to 6.
  EXPECT_EQ(edit->selectStart, 1);
  EXPECT_EQ(edit->selectEnd, 6) << "Shift+click selects from the anchor (the double click's first press)";
}

TEST_F(EditControlTest, PaintShowsTheFocusBorderTheSelectionAndTheCaret) {
  auto edit = make(10, 10, 100, 20);
  setText(*edit, L"WWWW", 4);
  edit->paint();
  expectPixel(10, 15, kBorder, "unfocused border");
  edit->setFocus(true);
  // No paint() call comes between: taking the focus has to repaint the edit itself.
  expectPixel(10, 15, kBorderFocus, "focused border");
  // y 12 is in the 4 pixels between the edge and the text, so no letter can cover the point.
  expectPixel(50, 12, kBackground, "background");
  hold({VK::Shift});
  // Moves the cursor from 4 to 3 with Shift held, which selects the last W.
  edit->onKeyDown(VK::Left);
  hold({});
  const int32_t x0 = caretX(*edit, 3), x1 = caretX(*edit, 4);
  // A cell of the selected glyph: somewhere in it the selection colour shows behind the text.
  bool selected = false;
  for (int32_t x = x0 + 1; x < x1 && !selected; ++x) {
    for (int32_t y = 14; y < 26 && !selected; ++y) {
      const Color c = at(x, y);
      // Comparing red and blue is enough here: the background and the text colour are both far
      // from TextSelect in at least one of them.
      selected = std::fabs(c.r - rgb(kTextSelect).r) < 0.01f && std::fabs(c.b - rgb(kTextSelect).b) < 0.01f;
    }
  }
  EXPECT_TRUE(selected) << "TextSelect behind the selected W";
  // The caret column: on at the cursor, restored to the background when blinking off.
  const int32_t caret = caretX(*edit, 3);
  const int presents = window.presents;
  // Drawn by a direct call and not by the blink timer, so the check does not depend on time.
  edit->drawCursor(true);
  EXPECT_EQ(window.presents, presents + 1) << "the caret strip is presented at once";
  expectPixel(caret, 18, kText, "caret on");
  // End puts the caret after the last letter and drops the selection, so the column checked next
  // has plain background behind it.
  edit->onKeyDown(VK::End);
  edit->drawCursor(false);
  expectPixel(caretX(*edit, 4), 18, kBackground, "caret off");
}

TEST_F(EditControlTest, TheInputMethodFollowsTheCaretAndKeepsTheFont) {
  auto edit = make(10, 10, 200, 20);
  edit->setFocus(true);
  ASSERT_TRUE(mouse->imeState.associated);
  mouse->dispatchMessage(kWindow, Platform::Message::ImeStartComposition, 0, 0);
  EXPECT_TRUE(mouse->imeState.associated) << "the edit takes the composition";
  // A negative height is the Windows font convention for character height without the internal
  // leading.
  const auto height = -static_cast<int32_t>(std::ceil(edit->textFormat->get()->getFontSize()));
  EXPECT_EQ(mouse->imeState.compositionFont.height, height);
  // The face name in a Windows font description has 32 places including the terminator, so a
  // longer name is cut to 31.
  EXPECT_EQ(mouse->imeState.compositionFont.faceName, edit->textFormat->getName().substr(0, 31));
  desktop->imeText = L"変換後";
  changes = 0;
  mouse->dispatchMessage(kWindow, Platform::Message::ImeComposition, 0, Platform::ImeResultString);
  EXPECT_EQ(edit->text, L"変換後");
  // Three characters arrive as one insertion, so an owner hears of one change and not of three.
  EXPECT_EQ(changes, 1) << "the whole result at once";
  const size_t areas = desktop->imeAreas.size();
  edit->onKeyDown(VK::Left);
  ASSERT_EQ(desktop->imeAreas.size(), areas + 1) << "a move moves the composition window";
  const Platform::Rect& r = desktop->imeAreas.back();
  EXPECT_EQ(r.left, caretX(*edit, 2));
  // The control's top is 10 and the frame adds 4; the fifth pixel is the one below the caret's
  // top.
  EXPECT_EQ(r.top, 10 + 5) << "one pixel below the caret's top";

  edit->takesIme = false;
  // The focus is given up and taken again because the change to takesIme is seen when the edit
  // gains the focus.
  mouse->releaseFocus(nullptr);
  edit->takeFocus();
  EXPECT_FALSE(mouse->imeState.associated) << "a numeric edit turns the input method off";
}

TEST_F(EditControlTest, TheBoundScrollBarFollowsTheTextAndScrollsIt) {
  auto edit = make(10, 10, 100, 60);
  // The bar registers itself with the edit. Declared after it, it is also destroyed first, while
  // the edit it refers to still exists.
  Control::EditScrollBarControl bar(list, *edit, 110, 16);
  EXPECT_EQ(edit->scrollBar, &bar);
  const int32_t empty = bar.maximum;
  setText(*edit, L"1\n2\n3\n4\n5\n6\n7\n8\n9", 0);
  EXPECT_GT(bar.maximum, empty) << "the range grows with the lines";
  EXPECT_EQ(bar.maximum, edit->textHeight + edit->frame().marginY);
  bar.scrollTo(30);
  // The furthest start is the maximum less the length of the view, so 30 is cut down where the
  // text is too short for it.
  EXPECT_EQ(edit->scrollY, std::min(30, bar.maximum - (bar.viewEnd - bar.viewStart)));
  EXPECT_EQ(edit->cursor, 0) << "scrolling by the bar leaves the cursor";
  edit->setFocus(true);
  EXPECT_TRUE(edit->wantsWheel);
  const int32_t before = bar.viewStart;
  edit->onWheel(5, 5, 120);
  // A positive delta turns the wheel up, towards the start, and the result stops at 0.
  EXPECT_EQ(edit->scrollY, std::max(0, before - bar.step)) << "the wheel goes through the bar";
}

// A caret cell of the edit's layout: the box of the cursor position.
Platform::Draw::HitTestMetrics cellOf(const EditControl& edit, int32_t position) {
  // The box is in layout coordinates, before scroll and frame are applied. Two edits at different
  // places can therefore be compared directly.
  float x = 0, y = 0;
  return edit.textLayout->hitTestTextPosition(static_cast<uint32_t>(position), false, x, y);
}

TEST_F(EditControlTest, EditsAcrossLinesPaintAndMeasureAsTheSameTextLaidOutAfresh) {
  // Side by side: one edit takes the keys, a new one beside it is given each result.
  auto edited = make(10, 10, 140, 110);
  const std::wstring start =
      L"line zero\nline one is longer\n\nline three\nfour\nfive five five\nsix\nseven\neight\nnine";
  setText(*edited, start, 0);
  struct Step {
    const char* name;
    int32_t cursor, selectStart, selectEnd;
    bool ctrl;
    wchar_t character;
    std::wstring inserted;  // through the input method, as a paste inserts, when not empty
  };
  // The steps build on one another, so a cursor counts in the text the steps before it left: Enter
  // at 15 puts an LF there, and Backspace at 16 removes that same LF. Inserting or removing a step
  // changes the meaning of the numbers after it.
  const Step steps[] = {
      {"a letter in a middle line", 13, 0, 0, false, L'x', L""},
      {"Enter splits the line", 15, 0, 0, false, 13, L""},
      {"Backspace at a line's start joins it to the one above", 16, 0, 0, false, 8, L""},
      {"Delete at a line's end joins the next line", 9, 0, 0, false, 127, L""},
      {"typing over a selection across three lines", 5, 5, 32, false, L'Y', L""},
      {"many lines inserted at once", 3, 0, 0, false, 0, L"one\ntwo\n\nthree\r\nfour\n"},
      {"a selection across lines deleted", 0, 2, 40, false, 8, L""},
      {"Ctrl+Delete to the end of the first line", 0, 0, 0, true, 127, L""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    edited->cursor = edited->anchor = step.cursor;
    edited->selectStart = step.selectStart;
    edited->selectEnd = step.selectEnd;
    if (step.ctrl) hold({VK::Control});
    // A step with an inserted text ignores its character.
    if (!step.inserted.empty()) {
      edited->onImeText(step.inserted);
    } else {
      edited->onChar(step.character);
    }
    hold({});
    // The same size 160 pixels further right; both edits fit side by side in the 320 pixels of the
    // window.
    auto fresh = make(170, 10, 140, 110);
    setText(*fresh, edited->text, edited->cursor);
    EXPECT_EQ(edited->textWidth, fresh->textWidth);
    EXPECT_EQ(edited->textHeight, fresh->textHeight);
    // Compared along with the sizes because a value left over from the text before the edit would
    // show here.
    EXPECT_EQ(edited->hitTestCapacity, fresh->hitTestCapacity);
    // Includes the position after the last character, where the caret can also stand.
    for (int32_t p = 0; p <= edited->length(); ++p) {
      const auto a = cellOf(*edited, p), b = cellOf(*fresh, p);
      EXPECT_EQ(a.top, b.top) << p;
      EXPECT_EQ(a.left, b.left) << p;
    }
    // A selection over the same lines in both, painted at the same scroll.
    for (EditControl* e : {edited.get(), fresh.get()}) {
      e->selectStart = 1;
      e->selectEnd = std::min(e->length(), 30);
      // The scroll is copied because the edit that took the keys may have scrolled differently on
      // its way to the same text.
      e->scrollX = edited->scrollX;
      e->scrollY = edited->scrollY;
      e->paint();
    }
    int32_t differing = 0;
    for (int32_t y = 10; y < 120; ++y) {
      for (int32_t x = 0; x < 140; ++x) {
        const Color a = at(10 + x, y), b = at(170 + x, y);
        // The sum over three channels may differ by two steps of 1/255, about 0.008; a third step
        // counts as a difference.
        if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.01f) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from the text laid out afresh";
    // And the lines in view are drawn: each line with letters shows ink in its row.
    const auto isInk = [&](const Color& c) {
      // Ink is whatever is neither background nor selection, so a selected but empty stretch does
      // not pass for text.
      for (uint32_t plain : {kBackground, kTextSelect}) {
        const Color p = rgb(plain);
        if (std::fabs(c.r - p.r) + std::fabs(c.g - p.g) + std::fabs(c.b - p.b) < 0.01f) return false;
      }
      return true;
    };
    const EditControl::Frame f = edited->frame();
    for (const auto& p : edited->textLayout->paragraphs()) {
      // The top is rounded up and the bottom down, so the rows scanned belong to this line and a
      // neighbour's letters do not count. Empty lines and lines partly out of view are skipped.
      const auto top = static_cast<int32_t>(std::ceil(p.top)) - edited->scrollY;
      const auto bottom = static_cast<int32_t>(p.top + p.metrics.height) - edited->scrollY;
      if (p.length == 0 || top < 0 || bottom > f.innerH) continue;
      bool ink = false;
      for (int32_t y = 14 + top; y < 14 + bottom && !ink; ++y) {
        for (int32_t x = 14; x < 14 + f.innerW && !ink; ++x) ink = isInk(at(x, y));
      }
      // Two edits that both drew nothing would agree in every pixel; this check catches that.
      EXPECT_TRUE(ink) << "the line at " << p.start;
    }
    edited->selectStart = edited->selectEnd = 0;
  }
  // Anchors the whole chain: the comparisons above would also hold if a step had produced the
  // wrong text.
  EXPECT_EQ(edited->text, L"\nsix\nseven\neight\nnine");
}

TEST_F(EditControlTest, UpDownAndScrollingFollowLinesThatEditsAddAndRemove) {
  auto edit = make(10, 10, 200, 100);
  setText(*edit, L"aaaaaa\naa\naaaaaa", 3);
  // Enter at 3 splits the first line. The lines now start at 0, 4, 8 and 11, and the cursor is at
  // 4, the start of the second.
  edit->onChar(13);
  ASSERT_EQ(edit->text, L"aaa\naaa\naa\naaaaaa");
  struct Move {
    uint32_t key;
    int32_t cursor;
  };
  // Columns of one letter are one width: a move keeps the column where the line reaches it.
  for (const Move& m : {Move{VK::Up, 0},
                        {VK::Down, 4},
                        {VK::Down, 8},
                        {VK::End, 10},
                        {VK::Up, 6},
                        {VK::Down, 10},
                        {VK::Down, 13},
                        {VK::Home, 11}}) {
    edit->onKeyDown(m.key);
    EXPECT_EQ(edit->cursor, m.cursor) << "after the split, key " << m.key;
  }
  edit->cursor = edit->anchor = 8;
  // Removes the LF at 7. The cursor is then in column 3 of a line that starts at 4, so Down leads
  // to 10 + 3 = 13, and the second Up stays at 3 for want of a line above.
  edit->onChar(8);
  ASSERT_EQ(edit->text, L"aaa\naaaaa\naaaaaa");
  ASSERT_EQ(edit->cursor, 7);
  for (const Move& m : {Move{VK::Down, 13}, {VK::Up, 7}, {VK::Up, 3}, {VK::Up, 3}}) {
    edit->onKeyDown(m.key);
    EXPECT_EQ(edit->cursor, m.cursor) << "after the join, key " << m.key;
  }

  // A low edit scrolls down with every line Enter adds and back up when the lines go.
  auto low = make(10, 120, 120, 60);
  setText(*low, L"a\nb\nc", 5);
  // The caret's box must lie within the inner height after the scroll is taken off, and the scroll
  // itself must not exceed its maximum, which shrinks when lines are removed.
  const auto inView = [&](const char* when) {
    const auto cell = cellOf(*low, low->cursor);
    const EditControl::Frame f = low->frame();
    EXPECT_GE(cell.top - static_cast<float>(low->scrollY), 0.0f) << when;
    EXPECT_LE(cell.top + cell.height - static_cast<float>(low->scrollY), static_cast<float>(f.innerH)) << when;
    EXPECT_LE(low->scrollY, f.maxScrollY) << when;
  };
  const float line = low->lineHeight();
  for (int i = 0; i < 8; ++i) {
    const int32_t height = low->textHeight;
    low->onChar(13);
    // The height is a whole number while the line height is not, hence the tolerance of one pixel.
    EXPECT_NEAR(low->textHeight, height + line, 1.0f) << "one line more";
    inView("Enter at the end");
  }
  EXPECT_GT(low->scrollY, 0);
  // As many Backspaces as there were Enters, so the text must come back to the one set at the
  // start.
  for (int i = 0; i < 8; ++i) {
    low->onChar(8);
    inView("Backspace at the end");
  }
  EXPECT_EQ(low->text, L"a\nb\nc");
  hold({VK::Control});
  low->onKeyDown(VK::Home);
  hold({});
  EXPECT_EQ(low->scrollY, 0);
  inView("Ctrl+Home");
}

}  // namespace
