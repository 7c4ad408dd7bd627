// The one-line and multi-line text rows of the settings panel under Xvfb: typing through XTest with
// one undo step per change, the undo and redo keys of the text box (also reassigned), the characters
// each box refuses, and a change made elsewhere reaching the box.
#include <gtest/gtest.h>

#include <optional>

#include "tests/ui/settings/SettingRowTestSupport.h"
#include "ui/settings/EffectItemTextControl.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace SettingTest;
using Component::EffectItemStringControl;
using Component::EffectItemTextControl;

// These codes serve as the default keys in SetUp, and kUndo is also how the reassignment test
// finds the undo command again.
constexpr int32_t kUndo = Window::KeyCode::Ctrl | 'Z', kRedo = Window::KeyCode::Ctrl | Window::KeyCode::Shift | 'Z';

class TextRowUiTest : public SettingRowFixture {
 protected:
  void SetUp() override {
    // The macro leaves SetUp when the fixture's own setup fails, so no shortcut is registered on a
    // half-built fixture.
    ASSERT_NO_FATAL_FAILURE(SettingRowFixture::SetUp());
    shortcuts.emplace();
    (*shortcuts)
        ->registerShortcut(
            L"編集:元に戻す", L"元に戻す", kUndo, [this] { (*undo)->undo(); }, nullptr, 0);
    (*shortcuts)
        ->registerShortcut(
            L"編集:やり直す", L"やり直す", kRedo, [this] { (*undo)->redo(); }, nullptr, 0);
  }
  void TearDown() override {
    // The registered callbacks capture this and call into undo, so the manager goes before the
    // fixture is torn down. After a failed SetUp the optional is empty and the reset does nothing.
    shortcuts.reset();
    SettingRowFixture::TearDown();
  }
  // A failed ASSERT here returns from this helper only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void focusBox(Control::EditControl& edit) {
    click(centre(edit));
    ASSERT_TRUE(runUntil([&] { return edit.focused; }));
  }
  void chord(std::initializer_list<uint32_t> keys) {
    for (uint32_t k : keys) Input::key(k, true);
    // Released in reverse order, the modifiers stay down until the letter is up again: Ctrl,
    // Shift, z goes up as z, Shift, Ctrl.
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) Input::key(*it, false);
    settle();
  }

  std::optional<System::Singleton<Window::ShortcutManager>> shortcuts;
};

TEST_F(TextRowUiTest, FiveCharactersTypedIntoEitherBoxAreFiveUndoSteps) {
  auto o = placeRows();
  focus(o);
  auto* name = row<EffectItemStringControl>(L"名前");
  auto* text = row<EffectItemTextControl>(L"テキスト");
  ASSERT_TRUE(name && text);
  EXPECT_EQ(name->label.text, L"名前");
  EXPECT_EQ(text->anchorH, 4 * Component::EffectItemBaseControl::rowHeight()) << "four rows high";
  struct Case {
    Control::EditControl* box;
    const std::wstring* stored;
  };
  for (const Case& c : {Case{&name->edit, &rowEffect(*o).title.text}, {&text->edit, &rowEffect(*o).text.text}}) {
    ASSERT_NO_FATAL_FAILURE(focusBox(*c.box));
    // Counted after the focusing click and afresh for each box, so only the five typed characters
    // can make up the difference.
    const size_t before = undoSteps();
    type("abcde");
    EXPECT_EQ(*c.stored, L"abcde");
    EXPECT_EQ(undoSteps(), before + 5);
  }
  EXPECT_EQ(rowEffect(*o).title.text, L"abcde") << "the second box left the first one's text alone";
}

// The order of steps is a, b, the count change, c, d, e. Three undos take back e, d and c; the
// fourth meets the count change on top and must leave both it and "ab" alone.
TEST_F(TextRowUiTest, TheUndoKeyInTheTextBoxTakesBackItsChangesOneByOneUntilAnotherChangeCameBetween) {
  auto o = placeRows();
  focus(o);
  auto* text = row<EffectItemTextControl>(L"テキスト");
  ASSERT_NE(text, nullptr);
  std::wstring& stored = rowEffect(*o).text.text;
  ASSERT_NO_FATAL_FAILURE(focusBox(text->edit));
  type("ab");
  // A change of another item in between: the box's undo stops there.
  {
    // The section lives in its own block so that it is closed before typing resumes. The effect is
    // pushed while count still holds its old value, and the new one is written afterwards.
    Edit::UpdateSection scope = (*edit)->beginEdit();
    scope.beginUndo();
    (*undo)->pushEffectUpdate(o->effects[2]);
    rowEffect(*o).count.value = 7;
  }
  type("cde");
  ASSERT_EQ(stored, L"abcde");
  // Four presses for three steps: the repeated "ab" is the press that must have no effect.
  for (const wchar_t* expected : {L"abcd", L"abc", L"ab", L"ab"}) {
    chord({kControl, 'z'});
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(text->edit.text, expected) << "the box shows what was restored";
  }
  EXPECT_EQ(rowEffect(*o).count.value, 7) << "the other change stays";
  // One redo brings back only the c, the last change undone.
  chord({kControl, kShift, 'z'});
  EXPECT_EQ(stored, L"abc");
  // Replacing the text from outside the typing path must not leave the caret past its end.
  EXPECT_LE(text->edit.cursor, text->edit.length());

  // Reassigned, the undo command's new key undoes in the box and Ctrl+Z types nothing.
  for (Window::Shortcut& s : (*shortcuts)->shortcuts()) {
    // The command is looked up by defaultCode, which stays as registered; only code, the key in
    // force, changes.
    if (s.defaultCode == kUndo) s.code = Window::KeyCode::Ctrl | 'Y';
  }
  chord({kControl, 'y'});
  EXPECT_EQ(stored, L"ab");
  chord({kControl, 'z'});
  EXPECT_EQ(stored, L"ab") << "no longer the undo key";
}

TEST_F(TextRowUiTest, TheStringBoxRefusesLineBreaksAndTheTextBoxVariationSelectors) {
  auto o = placeRows();
  focus(o);
  auto* name = row<EffectItemStringControl>(L"名前");
  auto* text = row<EffectItemTextControl>(L"テキスト");
  ASSERT_TRUE(name && text);
  struct Case {
    Control::EditControl* box;
    wchar_t character;
    const std::wstring* stored;
    const wchar_t* expected;
  };
  // A refused character leaves just the x typed before it. The last two rows show what is let
  // through: the text box stores a carriage return as a line feed, and the string box keeps the
  // variation selector that the text box drops.
  for (const Case& c : {Case{&name->edit, L'\r', &rowEffect(*o).title.text, L"x"},
                        {&name->edit, L'\n', &rowEffect(*o).title.text, L"x"},
                        {&text->edit, 0xFE0F, &rowEffect(*o).text.text, L"x"},
                        {&text->edit, 0xFE00, &rowEffect(*o).text.text, L"x"},
                        {&text->edit, L'\r', &rowEffect(*o).text.text, L"x\n"},
                        {&name->edit, 0xFE0F, &rowEffect(*o).title.text, L"x\uFE0F"}}) {
    // Text and caret are reset together, as a caret left at 1 would lie outside the emptied text.
    c.box->text.clear();
    c.box->cursor = 0;
    c.box->onChar(L'x');
    c.box->onChar(c.character);
    // Printed as a number because these characters are invisible in a failure message.
    EXPECT_EQ(*c.stored, c.expected) << static_cast<int>(c.character);
  }
}

TEST_F(TextRowUiTest, AChangeOfTheSameLengthMadeElsewhereReachesTheBoxBeforeTheNextKeystroke) {
  auto o = placeRows();
  // Stored before the item gets the focus, so the row already shows this text when it is looked
  // up.
  rowEffect(*o).text.text = L"abcde";
  focus(o);
  auto* text = row<EffectItemTextControl>(L"テキスト");
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->edit.text, L"abcde");
  ASSERT_NO_FATAL_FAILURE(focusBox(text->edit));
  tap(0xff57);  // End
  // The text window replaces one character: same length, and it asks for no rebuild of the panel.
  {
    Edit::UpdateSection scope = (*edit)->beginEdit();
    scope.notifyObjectChanged = true;
    scope.target = o;
    rowEffect(*o).text.text = L"abXde";
  }
  EXPECT_EQ(text->edit.text, L"abXde") << "the panel's repaint took the item's text";
  // The caret stands at the end, so f is appended. A box still holding "abcde" would store
  // "abcdef" and lose the X.
  type("f");
  EXPECT_EQ(rowEffect(*o).text.text, L"abXdef") << "the keystroke did not write the old text back";

  // A shorter text reloaded keeps the caret inside it; so does the one-line box.
  rowEffect(*o).text.text = L"ab";
  rowEffect(*o).title.text = L"";
  auto* name = row<EffectItemStringControl>(L"名前");
  ASSERT_NE(name, nullptr);
  // Text and caret are set directly in the box, with the caret at the end of nine characters, so
  // reloading the empty title has to bring it from 9 to 0.
  name->edit.text = L"long text";
  name->edit.cursor = 9;
  // The strings above were written without an edit section, so the rows are told to reload by
  // hand.
  text->reloadValue();
  name->reloadValue();
  EXPECT_EQ(text->edit.text, L"ab");
  EXPECT_EQ(text->edit.cursor, 2);
  EXPECT_EQ(name->edit.text, L"");
  EXPECT_EQ(name->edit.cursor, 0);
}

TEST_F(TextRowUiTest, TheTextBoxShowsItsLabelAsAHintBelowThePointerWithoutATimeLimit) {
  auto o = placeRows();
  focus(o);
  auto* text = row<EffectItemTextControl>(L"テキスト");
  ASSERT_NE(text, nullptr);
  const Platform::Point at = centre(text->edit);
  moveTo(at.x, at.y);
  // Called directly, so the test does not wait for a hover delay; the pointer has to be over the
  // box first.
  text->edit.onHover();
  EXPECT_TRUE(Window::ToolTips::isShown());
  EXPECT_EQ(Window::ToolTips::text(), L"テキスト");
  EXPECT_EQ(Window::ToolTips::storedTimeout(), 0);
  // ToolTips is reached through static calls, so a hint left showing could carry over into a later
  // test.
  Window::ToolTips::hide();
}

}  // namespace
