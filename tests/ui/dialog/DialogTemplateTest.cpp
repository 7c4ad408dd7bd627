// The parts of the dialogs that need no window: the checks of the fields, the layout's rules for
// the OK button and Enter, the placement, key capture and the frame length fields.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/dialog/FrameLengthDialog.h"
#include "ui/window/ShortcutManager.h"

namespace {

using Dialog::DialogItem;

TEST(DialogChecksTest, IntegerTextsReadLikeTheStandardConversion) {
  struct Case {
    const wchar_t* text;
    bool read;
    int32_t value;
  };
  // Reading stops at the first character that is no digit, so "12abc" gives 12, but at least one
  // digit is needed, so "-" fails. 2147483647 is the largest int32_t; one more is refused rather
  // than clamped or wrapped.
  const Case cases[] = {{L"", false, 0},
                        {L"abc", false, 0},
                        {L"101", true, 101},
                        {L"12abc", true, 12},
                        {L"  -5", true, -5},
                        {L"+7", true, 7},
                        {L"2147483647", true, 2147483647},
                        {L"2147483648", false, 0},
                        {L"-", false, 0}};
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(Dialog::parseIntegerText(c.text, value), c.read) << testing::PrintToString(std::wstring(c.text));
    // The value is compared only after a successful read; what a failed read leaves in it is not
    // part of the check.
    if (c.read) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(DialogChecksTest, NumberTextsAreTrimmedAndNeedADigit) {
  double value = 0;
  EXPECT_TRUE(Dialog::parseNumberText(L" 29.97 ", value));
  EXPECT_DOUBLE_EQ(value, 29.97);
  EXPECT_TRUE(Dialog::parseNumberText(L"1e3", value));
  EXPECT_DOUBLE_EQ(value, 1000);
  EXPECT_FALSE(Dialog::parseNumberText(L"   ", value));
  // Not read as 0: a word is no number.
  EXPECT_FALSE(Dialog::parseNumberText(L"abc", value));

  // 30000 / 1001 is 29.970029..., which rounds to 29.97003 at five decimals. The texts below show
  // that trailing zeros go, and the point with them: 45.0 gives "45".
  EXPECT_EQ(Dialog::numberText(30000.0 / 1001), L"29.97003");
  EXPECT_EQ(Dialog::numberText(1.5), L"1.5");
  EXPECT_EQ(Dialog::numberText(45.0), L"45");
  EXPECT_EQ(Dialog::numberText(0.0), L"0");
}

TEST(DialogChecksTest, NamesAndFoldersRefuseTheirCharacters) {
  for (const wchar_t* good : {L"", L"name", L"名前 1"}) EXPECT_TRUE(DialogItem::checkName(good, nullptr)) << good;
  for (const wchar_t* bad : {L"a.b", L"a\\b", L"a/b", L"a:b", L"a*b", L"a?b", L"a\"b", L"a'b", L"a<b", L"a>b", L"a|b",
                             L"a%b", L"a=b", L"a,b"}) {
    EXPECT_FALSE(DialogItem::checkName(bad, nullptr)) << testing::PrintToString(std::wstring(bad));
  }
  using Folder = Dialog::DialogItemNameFolderComboBox;
  for (const wchar_t* good : {L"", L"a", L"a\\b", L"効果\\色"}) EXPECT_TRUE(Folder::checkFolderName(good, nullptr));
  // A backslash is allowed here, unlike in a plain name, but only between two non-empty parts.
  // Doubled, leading and trailing ones each leave an empty part and are refused, while the wholly
  // empty text passes.
  for (const wchar_t* bad : {L"a\\\\b", L"\\a", L"a\\", L"a/b", L"a.b"}) {
    EXPECT_FALSE(Folder::checkFolderName(bad, nullptr)) << testing::PrintToString(std::wstring(bad));
  }
}

TEST(DialogChecksTest, MoveFramesAndColoursKeepTheirForms) {
  using Move = Dialog::DialogItemMoveFrameText;
  // A fraction needs digits on both sides of the point, and the f suffix goes only with a whole
  // number: "15f" passes, "1.5f" does not.
  for (const wchar_t* good : {L"10", L"1.5", L"15f"}) EXPECT_TRUE(Move::isValidText(good)) << good;
  for (const wchar_t* bad : {L"1.", L".5", L"f", L"1.5f", L""}) EXPECT_FALSE(Move::isValidText(bad)) << bad;

  using Color = Dialog::DialogItemColor;
  std::array<float, 4> c{};
  // Two hex digits make each channel, divided by 255: 80 is 128, so green is 128 / 255. The text
  // has no alpha, which is set to 1.
  ASSERT_TRUE(Color::parseColorText(L"ff8000", c));
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[1], 128.0f / 255);
  EXPECT_FLOAT_EQ(c[2], 0.0f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
  EXPECT_EQ(Color::colorText(c), L"ff8000");
  // The empty text is a valid colour with all four channels 0. Alpha 0 sets it apart from black,
  // "000000", whose alpha is 1, and so it can turn back into the empty text.
  ASSERT_TRUE(Color::parseColorText(L"", c));
  EXPECT_EQ(c, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Color::colorText(c), L"");
  for (const wchar_t* bad : {L"ff80", L"gg0000", L"ff80000"}) EXPECT_FALSE(Color::parseColorText(bad, c)) << bad;
}

// The layout measures with the control font of the style settings.
class DialogLayoutTest : public testing::Test {
 protected:
  // Members are built in the order they are declared and destroyed in reverse, so the settings
  // exist before direct2D and outlive it.
  System::Singleton<Setting::SettingService> settings;
  System::Singleton<Media::Direct2DService> direct2D;
};

TEST_F(DialogLayoutTest, TheOkButtonAndEnterFollowTheItems) {
  struct Case {
    const char* name;
    int32_t items;   // one-line integer items
    int32_t margin;  // a margin item of this height after them (0: none)
    int32_t okMode;
    int32_t enterSubmit;
    bool showOk, centered, ignoreEnter;
  };
  // With okMode 0 the button is left out for a single one-line item, and a second item or one with
  // a height brings it back. okMode 1 forces it on, and 2 and 3 leave it out, but 3 still centres
  // and ignores Enter even with enterSubmit at 1.
  const Case cases[] = {
      {"one one-line item", 1, 0, 0, 0, false, false, false},
      {"two items", 2, 0, 0, 0, true, true, true},
      {"two items, Enter submits", 2, 0, 0, 1, true, true, false},
      {"one item with a height", 0, 20, 0, 0, true, true, true},
      {"okMode 1", 1, 0, 1, 0, true, true, true},
      {"okMode 2", 2, 0, 2, 0, false, false, false},
      {"okMode 3", 2, 0, 3, 1, false, true, true},
  };
  for (const Case& c : cases) {
    // The settings object is shared by the whole loop, so each case writes its own value;
    // otherwise the 1 of the third case would carry over into the fourth.
    settings->EnableEnterSubmit = c.enterSubmit;
    Dialog::DialogTemplate dialog(L"t");
    dialog.okMode = c.okMode;
    for (int32_t i = 0; i < c.items; ++i) dialog.addInteger(L"数", 0, 0, 10);
    if (c.margin) dialog.addMargin(c.margin);
    const Dialog::DialogMeasure measure;
    // The call returns the layout and also sets showOk, centered and ignoreEnter on the dialog, so
    // those fields are read only after it.
    const auto layout = dialog.computeLayout(measure);
    EXPECT_EQ(dialog.showOk, c.showOk) << c.name;
    EXPECT_EQ(dialog.centered, c.centered) << c.name;
    EXPECT_EQ(dialog.ignoreEnter, c.ignoreEnter) << c.name;
    EXPECT_EQ(layout.buttonRow, c.showOk) << c.name;
    EXPECT_GT(dialog.lineHeight(), 0) << c.name;
  }
}

TEST_F(DialogLayoutTest, TheLongestLabelWidensTheLabelColumnAndTheSizeIsWrittenBack) {
  Dialog::DialogTemplate shortLabels(L"t");
  shortLabels.addInteger(L"幅", 0, 0, 10);
  shortLabels.addInteger(L"高", 0, 0, 10);
  Dialog::DialogTemplate longLabel(L"t");
  longLabel.addInteger(L"幅", 0, 0, 10);
  longLabel.addInteger(L"とても長いラベルの項目", 0, 0, 10);
  const Dialog::DialogMeasure measure;
  const auto a = shortLabels.computeLayout(measure);
  const auto b = longLabel.computeLayout(measure);
  EXPECT_GT(b.labelWidth, a.labelWidth);
  EXPECT_EQ(longLabel.width, b.clientWidth);
  EXPECT_EQ(longLabel.height, b.clientHeight);
  // 300 for the controls, 24 of margins, the label column.
  EXPECT_EQ(b.clientWidth, b.labelWidth + 324);
  const int32_t lh = longLabel.lineHeight();
  // Two items take a line height plus 6 each. With a line height of 20 the sum is 18 + 52 + 12 +
  // 20 = 102.
  EXPECT_EQ(b.clientHeight, 18 + 2 * (lh + 6) + 12 + lh);

  Dialog::DialogTemplate wide(L"t");
  wide.addStaticWide(L"x");
  // A width set beforehand that exceeds what the items need is kept, and a second layout of the
  // same dialog gives it again.
  wide.width = 900;
  EXPECT_EQ(wide.computeLayout(measure).clientWidth, 900);
  EXPECT_EQ(wide.computeLayout(measure).labelWidth, 0);
}

TEST(DialogPlacementTest, ADialogAtTheCursorStaysInsideTheWorkArea) {
  const Platform::Rect owner{100, 100, 1100, 800};
  const Platform::Rect work{0, 0, 1920, 1080};
  struct Case {
    Platform::Point cursor;
    Platform::Point expected;
  };
  // The dialog is 400 by 300, so the owner's right and bottom edges allow at most 1100 - 400 = 700
  // and 800 - 300 = 500. To the left and above, the limit is the work area's 0, 0 and not the
  // owner's 100, 100.
  const Case cases[] = {
      {{300, 200}, {300, 200}},   // room enough
      {{1050, 780}, {700, 500}},  // kept inside the owner's right and bottom
      {{-500, -300}, {0, 0}},     // the left and top edges hold too
      {{1900, 1070}, {700, 500}},
  };
  for (const Case& c : cases) {
    const Platform::Point p = Dialog::DialogTemplate::placeWindow(false, owner, c.cursor, 400, 300, work);
    EXPECT_EQ(p.x, c.expected.x) << c.cursor.x;
    EXPECT_EQ(p.y, c.expected.y) << c.cursor.y;
  }
  // A work area right of the owner's edge wins over the owner.
  const Platform::Point right =
      Dialog::DialogTemplate::placeWindow(false, owner, {10, 10}, 400, 300, {200, 50, 1920, 1080});
  EXPECT_EQ(right.x, 200);
  EXPECT_EQ(right.y, 50);
  const Platform::Point centred = Dialog::DialogTemplate::placeWindow(true, owner, {0, 0}, 400, 300, work);
  // Centring ignores the cursor: 100 + (1000 - 400) / 2 = 400 across and 100 + (700 - 300) / 2 =
  // 300 down.
  EXPECT_EQ(centred.x, 400);
  EXPECT_EQ(centred.y, 300);
}

TEST(DialogKeyCodeTest, PressedKeysBecomeCodesWithTheirModifiers) {
  // The last step below relies on 0x07 having no name, so both assumptions are checked first.
  ASSERT_FALSE(Window::ShortcutManager::keyName('S').empty());
  ASSERT_TRUE(Window::ShortcutManager::keyName(0x07).empty());
  Dialog::DialogItemKeyCode item;
  item.setKey('S', true, true, false);
  // The low byte is the key, 0x53 for S, and the first two flags together add 0x6000. The third
  // flag adds 0x1000, as in 0x1041 for A.
  EXPECT_EQ(item.code, 0x6053);
  item.setKey(0x10, false, true, false);  // Shift alone
  EXPECT_EQ(item.code, 0x6053);
  item.setKey(0x11, true, false, false);  // Ctrl alone
  EXPECT_EQ(item.code, 0x6053);
  item.setKey(1, false, false, false);  // the left button only ends the capture
  EXPECT_EQ(item.code, 0x6053);
  item.setKey('A', false, false, true);
  EXPECT_EQ(item.code, 0x1041);
  item.setKey(2, false, false, false);  // the right button clears
  EXPECT_EQ(item.code, 0);
  item.setKey('B', false, false, false);
  EXPECT_EQ(item.code, 'B');
  item.setKey(0x07, true, false, false);  // a key without a name
  EXPECT_EQ(item.code, 0);
}

TEST(FrameLengthSyncTest, EachFieldFollowsTheOtherAtTheSceneRate) {
  struct Step {
    const wchar_t* frames;
    const wchar_t* seconds;
    // Tells which copy the call wrote: 1 means expected is compared with framesCopy, 2 with
    // secondsCopy.
    int32_t set;  // 0 none, 1 frames, 2 seconds
    const wchar_t* expected;
  };
  struct Case {
    int32_t rate, scale;
    std::vector<Step> steps;
  };
  // At 30 / 1, 90 frames are 3 seconds and 1.5 seconds are 45 frames. At 30000 / 1001, one second
  // is 29.97 frames, cut down to 29, and 30 frames are 30 * 1001 / 30000 = 1.001 seconds.
  const Case cases[] = {
      {30,
       1,
       {{L"90", L"0", 2, L"3"},     // the opening: the seconds of the frame count
        {L"90", L"3", 0, nullptr},  // the change it made itself
        {L"90", L"1.5", 1, L"45"},
        {L"45", L"1.5", 0, nullptr},
        {L"45", L"abc", 1, L""},  // a non-number empties the other
        {L"", L"abc", 0, nullptr},
        {L"45", L"abc", 2, L"1.5"},
        {L"x", L"1.5", 2, L""}}},
      {30000, 1001, {{L"0", L"0", 2, L"0"}, {L"0", L"1", 1, L"29"}, {L"30", L"1", 2, L"1.001"}}},
  };
  for (const Case& c : cases) {
    // The copies live across the steps of a case, since a change is told by comparing a field with
    // its copy. The steps therefore depend on their order. In the first one both texts differ from
    // the empty copies, and the frames win.
    std::wstring framesCopy, secondsCopy;
    for (const Step& s : c.steps) {
      const int32_t set =
          Dialog::FrameLengthDialog::syncTexts(s.frames, s.seconds, framesCopy, secondsCopy, c.rate, c.scale);
      EXPECT_EQ(set, s.set) << c.rate << " " << testing::PrintToString(std::wstring(s.frames) + L"|" + s.seconds);
      // Steps with set 0 have a null expected text, which must not reach a string comparison.
      if (set == 1) {
        EXPECT_EQ(framesCopy, s.expected);
      }
      if (set == 2) {
        EXPECT_EQ(secondsCopy, s.expected);
      }
    }
  }
}

TEST(DialogTemplateTest, TheBaseItemAndAnUnfinishedKindThrow) {
  class Bare : public DialogItem {};
  Bare bare;
  EXPECT_THROW(bare.submit(), std::exception);
  EXPECT_THROW(bare.update(), std::exception);
  Dialog::DialogItemListBox list;
  EXPECT_THROW(list.update(), std::exception);
  list.addItem(L"しない");
  list.addItem(L"する");
  list.selectItem(L"する");
  EXPECT_EQ(list.selected, 1);
  list.selectItem(L"ない");
  // The whole text has to match: "ない" is only the end of the first entry, so the selection stays
  // at 1.
  EXPECT_EQ(list.selected, 1);
}

}  // namespace
