// The text window under Xvfb: which objects it edits, the tag keys, the word menu and its file,
// inserted words, dropped text files and the text-only undo, through the editor and through XTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "foundation/FileName.h"
#include "platform/window/KeyTranslation.h"
#include "project/UpdateSection.h"
#include "tests/support/MenuTexts.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/ui/tools/ToolSettingTestSupport.h"
#include "ui/menu/EffectMenus.h"
#include "ui/menu/MainMenus.h"
#include "ui/window/DropTarget.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace ToolSettingTest;

// Drives a text-editing window two ways: by direct calls and window messages, and by key, pointer
// and drag input sent to the screen. A test places a text object and focuses it, which binds the
// editor to that object's text. It then edits, and compares the editor's text, the object's
// committed text and the number of undo steps. The focus has to come first, because without a
// focused text object the editor has no item and takes neither drops nor the Ctrl+Space chord.
// Real input is handled later than it is sent, so the helpers poll with runUntil or settle before
// a result is read.
class TextSettingUiTest : public ToolSettingFixture {
 protected:
  static constexpr uint32_t kSpace = 0x20, kEscape = 0xff1b;

  // A focused text object holding the text.
  std::shared_ptr<Edit::Object> placeFocused(const std::wstring& text) {
    // Placing comes first, since the focus is what binds the editor to the object's text.
    auto o = placeText(0, text);
    focus(o);
    return o;
  }
  // Writes the editor's fields directly, with no event and no range check, so both indices must
  // lie inside the current text and from must not exceed to. The result looks like a drag from
  // left to right: anchor at from, caret at to. Equal values give a bare caret with nothing
  // selected.
  void select(int32_t from, int32_t to) {
    textEditor().selectStart = from;
    textEditor().selectEnd = to;
    textEditor().anchor = from;
    textEditor().cursor = to;
  }
  std::wstring selected() {
    const auto& e = textEditor();
    // Needs selectStart <= selectEnd: a negative difference cast to size_t becomes a huge count,
    // and substr would run to the end of the text. With start 2 and end 8 in "<#ff0000>xyz<#>" it
    // gives "ff0000".
    return e.text.substr(static_cast<size_t>(e.selectStart), static_cast<size_t>(e.selectEnd - e.selectStart));
  }
  // Hands the messages straight to the mouse dispatcher, so no real drag takes place. The request
  // lives on this stack frame and travels as a pointer, so it is valid only during the dispatch
  // calls. The point arrives in client coordinates and is converted, because the request carries
  // screen coordinates.
  bool drop(const std::wstring& path, Platform::Point client) {
    Window::DropRequest request;
    request.files = {path};
    request.point = Platform::clientToScreen(window, client);
    (*mouse)->dispatchMessage(window, Window::DropTarget::DragOver, 0, reinterpret_cast<intptr_t>(&request));
    // Read between DragOver and Drop, so the result is the editor's answer to the hover. Drop is
    // sent even after a refusal, which lets a test check that a refused file leaves the text
    // alone.
    const bool accepted = request.accepted;
    (*mouse)->dispatchMessage(window, Window::DropTarget::Drop, 0, reinterpret_cast<intptr_t>(&request));
    (*mouse)->dispatchMessage(window, Window::DropTarget::DragLeave, 0, 0);
    return accepted;
  }
  // In client coordinates, as drop expects; a real drag has to convert it with screen first.
  Platform::Point editorCentre() {
    const Window::MouseRect& r = textEditor().visibleRect;
    return {r.left + r.width / 2, r.top + r.height / 2};
  }
  std::filesystem::path writeFile(const char* name, const std::string& bytes) {
    const std::filesystem::path path = folder / name;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test uses the path. Binary mode keeps a "\r\n" in the bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The user's word file ("%Default%/default.word") with the bytes.
  std::filesystem::path writeWordFile(const std::string& bytes) {
    std::wstring path = L"%Default%/default.word";
    // Expands the variable in place, so it must run before the path is split or opened.
    System::FileName::expandVariable(path);
    // An ofstream does not create directories, so without this the write below would silently
    // produce no file.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
    return path;
  }
  // A click right of the end of the first line: the editor takes the focus, the caret goes to
  // the line's end.
  void clickRightOfTheFirstLine() {
    const Window::MouseRect& r = textEditor().visibleRect;
    // Twenty pixels in from the right edge and ten below the top: this hits the first line beyond
    // its last letter only while that line is short.
    moveTo(r.left + r.width - 20, r.top + 10);
    Input::button(1, true);
    // Lets the press be handled on its own before the release follows.
    settle();
    Input::button(1, false);
    // A failed ASSERT only leaves this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_TRUE(runUntil([&] { return textEditor().focused; }));
  }
  // Ctrl+Space pressed on the keyboard: the texts of the popup menu it opens (empty when none
  // opens), which is then left by a click on the item of the text choose, or else by Esc. Ctrl is
  // let go once the menu is open, as a hand does: the menu takes no Esc while Ctrl is held.
  std::vector<std::wstring> ctrlSpaceMenu(const std::wstring& choose = L"") {
    Input::key(kControl, true);
    // Space is sent only once the program itself sees Ctrl as held; otherwise the chord could be
    // taken for a plain space.
    EXPECT_TRUE(runUntil([&] { return (*mouse)->system().isKeyDown(Platform::VirtualKey::Control); }));
    Input::key(kSpace, true);
    Input::key(kSpace, false);
    std::vector<std::wstring> texts;
    bool read = false, clicked = false;
    int32_t passes = 0;
    // One predicate walks through three phases over many passes: wait for the menu, read it and
    // perhaps click an item, then wait for it to close. It yields true only in the last phase, so
    // closed means that the menu was both seen and left.
    const bool closed = runUntil([&] {
      const Platform::MenuHandle menu = Window::popupMenuTracked;
      Platform::Rect first{};
      if (!read) {
        // Waits for the first item's rectangle as well as the handle, so the menu is laid out
        // before it is read. Returning here also keeps a menu that is not open yet from being
        // taken for one already closed by the check further down.
        if (!menu || !Platform::getMenuItemRectByPosition(menu, 0, first)) return false;
        read = true;
        texts = TestSupport::menuTexts(menu);
        Input::key(kControl, false);
        // A text that is not in the menu gives end(), so no click is made and the menu is left by
        // Esc. The caller then sees the missing change instead of a hanging menu.
        const auto at = std::find(texts.begin(), texts.end(), choose);
        Platform::Rect item{};
        if (!choose.empty() && at != texts.end() &&
            Platform::getMenuItemRectByPosition(menu, static_cast<int32_t>(at - texts.begin()), item)) {
          Input::movePointer((item.left + item.right) / 2, (item.top + item.bottom) / 2);
          Input::button(1, true);
          Input::button(1, false);
          clicked = true;
          // The click still has to be handled, so closing is judged from the next pass on.
          return false;
        }
      }
      if (!Window::popupMenuOpen) return true;
      // Sends Esc on passes 1, 21, 41 and so on: it is repeated in case an early one is missed,
      // without flooding the queue. After a click no Esc is sent, as it could cancel the chosen
      // command.
      if (!clicked && ++passes % 20 == 1) {
        Input::key(kEscape, true);
        Input::key(kEscape, false);
      }
      return false;
    });
    EXPECT_TRUE(closed) << "the menu " << (read ? "stayed open" : "did not open");
    // Ctrl is otherwise released inside the predicate once the menu has been read. If no menu
    // came, it must be released here or it would stay down for the input that follows.
    if (!read) Input::key(kControl, false);
    return texts;
  }
  // A file dragged from another window of this process through the screen points in turn, and
  // let go over the last. At each point the drag moves by a pixel to and fro until the drop hint
  // is up or down as given; whether it got so comes back in reached. With drop the button waits
  // at the last point until the window under it has taken the drag.
  struct DragStep {
    // In screen coordinates, since it is passed to the pointer as it is.
    Platform::Point at;
    // The state of the hint to wait for: true for up, false for down.
    bool hint;
  };
  // Appends one entry to reached for each step, so a caller that reuses the vector clears it
  // first. If the source window does not appear, the ASSERTs return early and reached stays short,
  // which makes the caller's comparison fail too.
  void dragFile(const std::filesystem::path& file, const std::vector<DragStep>& steps, bool drop,
                std::vector<bool>& reached) {
    // Numbers the titles across calls, so findWindow looks for this drag's window and not for one
    // left from an earlier drag.
    static int32_t sources = 0;
    const std::string title = "text drag source " + std::to_string(++sources);
    // The middle of the source window opened below: (1500 + 1560) / 2 = 1530 and (700 + 760) / 2 =
    // 730, so the press lands on it.
    const Platform::Point from{1530, 730};
    const uintptr_t source = Input::openDragSource(title, {"file://" + file.string()}, {1500, 700, 1560, 760});
    ASSERT_NE(source, 0u);
    ASSERT_TRUE(runUntil([&] { return Input::findWindow(title, 0, nullptr) != 0; }));
    Input::movePointer(from.x, from.y);
    settle();
    Input::button(1, true);
    Platform::Point at = from;
    for (const DragStep& step : steps) {
      // Covers the distance in twenty moves, so the drag sees a path and not one jump. Multiplying
      // before dividing makes i = 20 land exactly on the step's point despite the integer
      // division.
      for (int i = 1; i <= 20; ++i) {
        Input::movePointer(at.x + (step.at.x - at.x) * i / 20, at.y + (step.at.y - at.y) * i / 20);
        runUntil([] { return true; });
      }
      at = step.at;
      int32_t wiggle = 0;
      // The pointer alternates between x + 1 and x, so there is fresh motion on every pass while
      // the hint is awaited. A wait that runs out records false and the drag goes on, so one wrong
      // step does not hide the later ones.
      reached.push_back(runUntil([&] {
        Input::movePointer(at.x + (++wiggle % 2), at.y);
        // A tip with another text counts as no hint, so a step that wants the hint down is also
        // met while some other tip is showing.
        return (Window::ToolTips::isShown() && Window::ToolTips::text() == L"テキストを追加") == step.hint;
      }));
    }
    if (drop) {
      int32_t wiggle = 0;
      // Letting go before the target has accepted would end the drag without a drop, so the button
      // stays down and the pointer keeps moving until the source reports acceptance.
      EXPECT_TRUE(runUntil([&] {
        Input::movePointer(at.x + (++wiggle % 2), at.y);
        return Input::dragSourceAccepted(source);
      })) << "the drag was not taken";
    }
    Input::button(1, false);
    // A drag let go where nothing takes it flies back to its window before it ends.
    int32_t passes = 0;
    // A plain wait of 201 passes and not a check, so its result is ignored. The source window is
    // closed only afterwards, because the drag may still need it.
    runUntil([&] { return ++passes > 200; });
    Input::closeDragSource(source);
  }
};

TEST_F(TextSettingUiTest, TheWindowEditsTheFocusedTextObjectOnly) {
  auto figure = place(1, {});
  auto text = placeFocused(L"abc");
  // Compares addresses: the editor is bound to the effect's own text and not to an equal copy.
  EXPECT_EQ(textEditor().item, &textEffect(*text).text);
  EXPECT_EQ(textEditor().text, L"abc");
  EXPECT_TRUE(textEditor().enabled);
  EXPECT_EQ(textWindow().caption.titleText.textBrush, Control::BrushSlot(Window::StyleBrushList::Text));
  // The edit menu's command reaches the window through its slot.
  const Menu::EditMenu::ObjectTextEditor& menu = Menu::EditMenu::textEditor();
  // Checked before the two calls below, which go through this slot.
  ASSERT_TRUE(menu.findTextItem);
  EXPECT_TRUE(menu.findTextItem(*text));
  EXPECT_FALSE(menu.findTextItem(*figure));

  // An object without text releases the editor completely: no item, empty text, disabled, and the
  // caption drawn with the disabled brush.
  focus(figure);
  EXPECT_EQ(textEditor().item, nullptr);
  EXPECT_EQ(textEditor().text, L"");
  EXPECT_FALSE(textEditor().enabled);
  EXPECT_EQ(textWindow().caption.titleText.textBrush, Control::BrushSlot(Window::StyleBrushList::TextDisable));

  // Hidden, it lets go; with the option a focused text object shows it again.
  focus(text);
  Control::hideClient(textWindow());
  EXPECT_EQ(textEditor().item, nullptr);
  // The focus goes away and returns so that focusing the text is a real change. With the option
  // still off, the window must stay hidden.
  focus(figure);
  focus(text);
  EXPECT_TRUE(textWindow().hidden());
  textWindow().ShowWindowFocusTextObject = 1;
  focus(figure);
  focus(text);
  EXPECT_FALSE(textWindow().hidden());
  EXPECT_EQ(textEditor().item, &textEffect(*text).text);
  // Puts the option back, so it does not act beyond this test.
  textWindow().ShowWindowFocusTextObject = 0;
}

// The first key puts a tag before the selection and its inverse after it; later keys change those
// tags in place. Two steps right give <p+2,+0> and <p-2,+0>, whose sum is zero, so text after the
// selection is not shifted.
TEST_F(TextSettingUiTest, TagKeysWrapTheSelectionAndMoveOnlyTheSignedFields) {
  struct Step {
    enum Kind { Position, Size } kind;
    // For Position these are the horizontal and vertical change; Size uses only a.
    int32_t a, b;
  };
  struct Case {
    const wchar_t* text;
    // The selection as indices into text. When tags are already there, it covers only "abc"
    // between them.
    int32_t from, to;
    std::vector<Step> steps;
    const wchar_t* expected;
  };
  // Only a field with a sign is relative and may be changed. In "<p10,+0>abc" the step (1, 1)
  // leaves 10 alone and turns +0 into +1; no closing tag exists, so <p-1,-1> is added with the
  // inverse of the whole step. In the step from +9 to +10 the tag grows by one character, so the
  // selection has to shift with it.
  const Case cases[] = {
      {L"abc", 0, 3, {{Step::Position, 1, 0}, {Step::Position, 1, 0}}, L"<p+2,+0>abc<p-2,+0>"},
      {L"abc", 0, 3, {{Step::Position, 1, 0}, {Step::Position, 1, 0}, {Step::Position, 0, -1}}, L"<p+2,-1>abc<p-2,+1>"},
      {L"x<p+1,+0>abc<p-1,+0>y", 9, 12, {{Step::Position, 1, 0}}, L"x<p+2,+0>abc<p-2,+0>y"},
      {L"<p10,+0>abc", 8, 11, {{Step::Position, 1, 1}}, L"<p10,+1>abc<p-1,-1>"},
      {L"<p+9,+0>abc<p-9,+0>", 8, 11, {{Step::Position, 1, 0}}, L"<p+10,+0>abc<p-10,+0>"},
      {L"<pa,+0>abc", 7, 10, {{Step::Position, -1, 0}}, L"<pa,+0>abc<p+1,+0>"},
      {L"abc", 0, 3, {{Step::Size, 1, 0}}, L"<s+1>abc<s-1>"},
      {L"abc", 0, 3, {{Step::Size, 1, 0}, {Step::Size, -1, 0}}, L"<s+0>abc<s+0>"},
      {L"abc", 1, 1, {{Step::Position, 1, 0}, {Step::Size, 1, 0}}, L"abc"},  // no selection
  };
  auto o = placeFocused(L"");
  for (const Case& c : cases) {
    // Sets the object's text and the editor's copy together, behind the editor's back and without
    // an undo step, so each case starts with the two in agreement.
    textEditor().text = textEffect(*o).text.text = c.text;
    // The layout does not follow a direct assignment. The selection is set afterwards, as its
    // indices belong to the new text.
    textEditor().updateTextLayout();
    select(c.from, c.to);
    const size_t steps = undoSteps();
    for (const Step& s : c.steps) {
      if (s.kind == Step::Position) {
        textEditor().changePositionTag(s.a, s.b);
      } else {
        textEditor().changeSizeTag(s.a);
      }
    }
    EXPECT_EQ(textEditor().text, c.expected) << c.expected;
    // Without a selection the keys do nothing, so there is no "abc" selected and no undo step to
    // expect.
    if (c.from == c.to) continue;
    EXPECT_EQ(selected(), L"abc") << c.expected;
    EXPECT_EQ(textEffect(*o).text.text, c.expected) << "committed";
    // Each key press is an undo step of its own: three steps in a case add three.
    EXPECT_EQ(undoSteps(), steps + c.steps.size()) << c.expected;
  }
}

// When the part before is a whole tag, its value is selected, ready to be typed over: the "<" and
// the letter after it are skipped, and so is the ">". In "x<s+0>yz" that is 3 to 5, "+0". Any
// other word is selected as a whole.
TEST_F(TextSettingUiTest, AnInsertedWordSelectsTheInsideOfAWholeTagOrItself) {
  auto o = placeFocused(L"xyz");
  struct Case {
    int32_t from, to;
    const wchar_t* before;
    const wchar_t* after;
    const wchar_t* expected;
    const wchar_t* selection;
  };
  const Case cases[] = {
      {1, 1, L"<s+0>", L"", L"x<s+0>yz", L"+0"},
      {0, 3, L"<#ff0000>", L"<#>", L"<#ff0000>xyz<#>", L"ff0000"},
      {3, 3, L"hello", L"", L"xyzhello", L"hello"},
      {1, 2, L"[", L"]", L"x[y]z", L"["},
  };
  for (const Case& c : cases) {
    // Only the editor's text is reset. From the second case on the object still holds the previous
    // result, so the last check shows that insertWord itself commits.
    textEditor().text = L"xyz";
    textEditor().updateTextLayout();
    select(c.from, c.to);
    textEditor().insertWord(c.before, c.after);
    EXPECT_EQ(textEditor().text, c.expected);
    EXPECT_EQ(selected(), c.selection) << c.expected;
    EXPECT_EQ(textEffect(*o).text.text, c.expected);
  }
}

TEST_F(TextSettingUiTest, TheWordMenuComesFromTheWordFileReadOnce) {
  placeFocused(L"");
  // Has to exist before the first fillWordMenu, which is when the file is read.
  const std::filesystem::path path = writeWordFile("big|<s+10>\nred|<#ff0000>|<#>\n");
  Window::PopupMenu menu;
  textEditor().fillWordMenu(menu);
  ASSERT_EQ(Platform::getMenuItemCount(menu.menu()), 2);
  std::wstring shown;
  Platform::getMenuItemTextByPosition(menu.menu(), 1, shown);
  // The entry shows the label, a tab and the part before; the part after is not shown.
  EXPECT_EQ(shown, L"red\t<#ff0000>");
  // Command ids follow the order of the entries, so adding 1 picks "red".
  menu.runCommand(Window::PopupMenu::kFirstCommandId + 1);
  // Nothing was selected, so the closing "<#>" is left out.
  EXPECT_EQ(textEditor().text, L"<#ff0000>");

  // With the file gone, two entries in a fresh menu can only come from the list kept in memory.
  std::filesystem::remove(path);
  Window::PopupMenu again;
  textEditor().fillWordMenu(again);
  EXPECT_EQ(Platform::getMenuItemCount(again.menu()), 2) << "kept after the first reading";
}

TEST_F(TextSettingUiTest, OnlyATxtFileIsTakenByTheEditorAndItGoesInAtTheCaret) {
  auto o = placeFocused(L"abc");
  // A bare caret after "a", which decides where the dropped text goes.
  textEditor().cursor = textEditor().anchor = 1;
  const std::filesystem::path upper = writeFile("a.TXT", "one\r\ntwo");
  const std::filesystem::path other = writeFile("a.text", "no");
  EXPECT_FALSE(drop(other.wstring(), editorCentre()));
  EXPECT_EQ(textEffect(*o).text.text, L"abc");
  const size_t steps = undoSteps();
  EXPECT_TRUE(drop(upper.wstring(), editorCentre()));
  // The carriage return is dropped, so seven characters go in after "a" and the caret ends at 1 +
  // 7 = 8.
  EXPECT_EQ(textEffect(*o).text.text, L"aone\ntwobc");
  EXPECT_EQ(textEditor().cursor, 8);
  EXPECT_EQ(undoSteps(), steps + 1);

  // Must exist before the drop, so that the error box is recorded.
  TestSupport::MessageBoxRecorder boxes;
  // The hover judges the name alone, so a missing .txt file is accepted. The failure shows only on
  // reading, and the text stays as it was.
  EXPECT_TRUE(drop((folder / "missing.txt").wstring(), editorCentre()));
  EXPECT_EQ(textEffect(*o).text.text, L"aone\ntwobc");
  ASSERT_TRUE(runUntil([&] { return !boxes.requests.empty(); }));
  EXPECT_NE(boxes.requests.front().text.find("ファイルの読み込みに失敗しました"), std::string::npos);

  focus(nullptr);
  EXPECT_FALSE(drop(upper.wstring(), editorCentre())) << "nothing without a target";
}

TEST_F(TextSettingUiTest, TheTextUndoTakesBackOnlyGroupsThatChangedTheTextAlone) {
  auto o = placeFocused(L"abc");
  textEditor().text = L"abcd";
  // The field was assigned directly; commit is what carries it to the object and makes the undo
  // group.
  textEditor().commit();
  ASSERT_EQ(textEffect(*o).text.text, L"abcd");
  // A change of the colour of the same effect comes between.
  {
    // The braces end this section before any undo is asked for.
    Edit::UpdateSection scope = (*edit)->beginEdit();
    scope.beginUndo();
    (*undo)->pushEffectUpdate(o->effects[0]);
    // Changed only after the effect was pushed, so the undo group holds the old colour.
    textEffect(*o).color.red = 0;
    textEffect(*o).color.green = 255;
  }
  (*undo)->undoText(textEffect(*o).text);
  // The newest group changed the colour, so the text undo stops there. It does not reach past it
  // to the text change beneath.
  EXPECT_EQ(textEffect(*o).text.text, L"abcd");
  EXPECT_EQ(textEffect(*o).color.green, 255);
  (*undo)->undo();
  // The general undo removes the colour group, which leaves the text change on top for the next
  // text undo.
  EXPECT_EQ(textEffect(*o).color.red, 255);
  EXPECT_EQ(textEffect(*o).color.green, 0);
  (*undo)->undoText(textEffect(*o).text);
  EXPECT_EQ(textEffect(*o).text.text, L"abc");
  EXPECT_EQ(textEditor().text, L"abc") << "the window shows the restored text";
  (*undo)->redoText(textEffect(*o).text);
  EXPECT_EQ(textEffect(*o).text.text, L"abcd");
}

// Edits that change the number of lines have to bring height, width and paragraphs along when they
// are undone or redone, not just the characters.
TEST_F(TextSettingUiTest, LineEditsUndoneAndRedoneLayTheirTextOutAgain) {
  std::wstring lines;
  for (int i = 0; i < 30; ++i) lines += L"line " + std::to_wstring(i) + L"\n";
  auto o = placeFocused(lines);
  Component::EffectTextSettingControl& editor = textEditor();
  struct State {
    std::wstring text;
    int32_t height, width;
    size_t paragraphs;
  };
  // Copies the values, so later edits do not alter a recorded state.
  const auto state = [&] {
    return State{editor.text, editor.textHeight, editor.textWidth, editor.textLayout->paragraphs().size()};
  };
  struct Step {
    const char* name;
    int32_t cursor;
    std::wstring inserted;  // empty: the character
    wchar_t character;
  };
  const Step steps[] = {
      {"many lines pasted into a line", 9, L"a longer pasted line\nb\n\nc", 0},
      {"a line joined to the one above", 7, L"", 8},
      {"a line split", 40, L"", 13},
  };
  // states[0] is the start and states[i] follows steps[i - 1], so there is one state more than
  // there are steps.
  std::vector<State> states{state()};
  for (const Step& step : steps) {
    editor.cursor = editor.anchor = step.cursor;
    if (!step.inserted.empty()) {
      editor.onImeText(step.inserted);
    } else {
      editor.onChar(step.character);
    }
    ASSERT_EQ(textEffect(*o).text.text, editor.text) << step.name;
    states.push_back(state());
    // Makes sure that the paragraph count differs between neighbouring states; otherwise a layout
    // left stale by undo could pass unnoticed.
    EXPECT_NE(states.back().paragraphs, states[states.size() - 2].paragraphs) << step.name << " changes the lines";
  }
  const auto expectState = [&](const State& want, const std::string& when) {
    EXPECT_EQ(textEffect(*o).text.text, want.text) << when;
    EXPECT_EQ(editor.text, want.text) << when;
    EXPECT_EQ(editor.textHeight, want.height) << when;
    EXPECT_EQ(editor.textWidth, want.width) << when;
    // An ASSERT, because back() below needs at least one paragraph. It leaves only the lambda, so
    // the loop goes on.
    ASSERT_EQ(editor.textLayout->paragraphs().size(), want.paragraphs) << when;
    // The last paragraph must end where the text ends, which catches a layout of the right count
    // built from other text.
    EXPECT_EQ(editor.textLayout->paragraphs().back().end(), static_cast<uint32_t>(want.text.size())) << when;
  };
  // Stops at 1, since each undo is compared with states[i - 1]; the unsigned index never goes
  // below zero.
  for (size_t i = states.size() - 1; i > 0; --i) {
    (*undo)->undoText(textEffect(*o).text);
    expectState(states[i - 1], "undo of " + std::string(steps[i - 1].name));
  }
  for (size_t i = 1; i < states.size(); ++i) {
    (*undo)->redoText(textEffect(*o).text);
    expectState(states[i], "redo of " + std::string(steps[i - 1].name));
  }
}

// The walk-through: typing after the last letter, the undo key, and a dropped file.
TEST_F(TextSettingUiTest, TypingThroughXTestIsOneUndoStepAndCtrlZUndoesOnlyThat) {
  auto o = placeFocused(L"abc");
  // The baseline for the check after Ctrl+Z that the colour was left alone.
  ASSERT_EQ(textEffect(*o).color.red, 255);
  ASSERT_NO_FATAL_FAILURE(clickRightOfTheFirstLine());
  EXPECT_EQ(textEditor().cursor, 3);
  const size_t steps = undoSteps();
  tap('d');
  EXPECT_EQ(textEffect(*o).text.text, L"abcd");
  EXPECT_EQ(undoSteps(), steps + 1);

  Input::key(kControl, true);
  tap('z');
  Input::key(kControl, false);
  settle();
  EXPECT_EQ(textEffect(*o).text.text, L"abc");
  EXPECT_EQ(textEditor().text, L"abc");
  EXPECT_EQ(textEffect(*o).color.red, 255) << "nothing else undone";
  Input::key(kControl, true);
  tap('z');
  Input::key(kControl, false);
  settle();
  EXPECT_EQ(textEffect(*o).text.text, L"abc") << "no more steps of the text";

  const std::filesystem::path file = writeFile("add.txt", "XY");
  // Sets the caret anew, so the result does not depend on where the undo left it.
  textEditor().cursor = textEditor().anchor = 1;
  EXPECT_TRUE(drop(file.wstring(), editorCentre()));
  EXPECT_EQ(textEffect(*o).text.text, L"aXYbc");
}

// Ctrl+Space from the keyboard: the focused editor claims the chord ahead of the input method,
// and it opens the menu of the tag around the caret, or the word menu; a space alone is typed.
TEST_F(TextSettingUiTest, CtrlSpaceOnTheKeyboardOpensTheMenuAtTheCaretAndASpaceAloneIsTyped) {
  namespace VK = Platform::VirtualKey;
  using Platform::KeyTranslation::ModControl, Platform::KeyTranslation::ModShift;
  // Loaded before the colour menu is built; the check for "blue" below relies on it.
  Effect::EffectService::get().palettes().loadPalettes();
  writeWordFile("big|<s+10>\nred|<#ff0000>|<#>\n");
  // The tags lie at 0 to 8 and 12 to 18, with "abc" from 9 and "d" at 19; the carets below are
  // chosen by these numbers.
  const std::wstring text = L"<#ff0000>abc<@Sans>d";
  auto o = placeFocused(text);
  ASSERT_NO_FATAL_FAILURE(clickRightOfTheFirstLine());
  ASSERT_EQ((*mouse)->focusTarget, &textEditor());

  struct Claim {
    uint32_t key, modifiers;
    bool taken;
  };
  // Only Space with exactly Ctrl is claimed. A plain space must stay with the input method, and
  // adding Shift makes it another chord.
  for (const Claim& c : {Claim{VK::Space, ModControl, true},
                         {VK::Space, 0, false},
                         {VK::Space, ModControl | ModShift, false},
                         {VK::Left, ModControl, false}}) {
    EXPECT_EQ(textEditor().takesKeyBeforeInputMethod(c.key, c.modifiers), c.taken) << c.key << " " << c.modifiers;
  }

  // The menus as their builders make them.
  Window::PopupMenu colours, fonts, words;
  // Building the menus here gives the expected texts without fixing the list of installed fonts in
  // the test. The callbacks are empty because no command is run on these menus.
  Menu::buildPresetColorMenu(colours, [](Effect::PresetColorDefine&) {});
  Menu::buildFontMenu(
      fonts, [](Media::FontDefine&) {}, Setting::Style::DefaultFamily);
  textEditor().fillWordMenu(words);
  const std::vector<std::wstring> colourTexts = TestSupport::menuTexts(colours.menu()),
                                  fontTexts = TestSupport::menuTexts(fonts.menu()),
                                  wordTexts = TestSupport::menuTexts(words.menu());
  // These guards matter because ctrlSpaceMenu returns an empty list when nothing opens, and an
  // empty expected list would match that.
  ASSERT_NE(std::find(colourTexts.begin(), colourTexts.end(), L"blue"), colourTexts.end());
  ASSERT_FALSE(fontTexts.empty());
  ASSERT_EQ(wordTexts, (std::vector<std::wstring>{L"big\t<s+10>", L"red\t<#ff0000>"}));

  struct Case {
    int32_t caret;
    const std::vector<std::wstring>* menu;
    const wchar_t* field;  // selected while the menu is open
  };
  // Caret 4 is inside the colour and 14 inside the font name. Caret 0 stands before the tag and 10
  // between letters, so both get the word menu and an empty selection.
  const Case cases[] = {
      {4, &colourTexts, L"ff0000"},
      {14, &fontTexts, L"Sans"},
      {0, &wordTexts, L""},  // right before "<"
      {10, &wordTexts, L""},
  };
  for (const Case& c : cases) {
    // After a menu closes the editor must have the focus again, or the next chord would go
    // elsewhere.
    ASSERT_TRUE(textEditor().focused);
    select(c.caret, c.caret);
    const size_t steps = undoSteps();
    EXPECT_EQ(ctrlSpaceMenu(), *c.menu) << "at " << c.caret;
    EXPECT_EQ(selected(), c.field) << "at " << c.caret;
    EXPECT_EQ(textEditor().text, text) << "no space typed at " << c.caret;
    EXPECT_EQ(undoSteps(), steps);
  }

  // A colour chosen takes the place of the field; a word wraps the selection, which the menu
  // leaves as it was. Each is one undo step.
  struct Choice {
    int32_t from, to;
    const wchar_t* item;
    const std::vector<std::wstring>* menu;
    const wchar_t* text;
    const wchar_t* selection;
  };
  // These run in order on the same text. The new colour is as long as the old one, so "abc" is
  // still at 9 to 12 for the second choice. There the closing "<#>" is added too, since something
  // is selected.
  const Choice choices[] = {
      {4, 4, L"blue", &colourTexts, L"<#0000ff>abc<@Sans>d", L"0000ff"},
      {9, 12, L"red\t<#ff0000>", &wordTexts, L"<#0000ff><#ff0000>abc<#><@Sans>d", L"ff0000"},
  };
  for (const Choice& c : choices) {
    select(c.from, c.to);
    const size_t steps = undoSteps();
    EXPECT_EQ(ctrlSpaceMenu(c.item), *c.menu) << testing::PrintToString(c.item);
    EXPECT_EQ(textEffect(*o).text.text, c.text);
    EXPECT_EQ(selected(), c.selection);
    EXPECT_EQ(undoSteps(), steps + 1);
  }

  // The end of the text: 9 + 9 + 3 + 3 + 7 + 1 = 32.
  select(32, 32);
  const size_t steps = undoSteps();
  tap(kSpace);
  EXPECT_EQ(textEffect(*o).text.text, L"<#0000ff><#ff0000>abc<#><@Sans>d ");
  EXPECT_EQ(undoSteps(), steps + 1);

  focus(nullptr);
  EXPECT_FALSE(textEditor().takesKeyBeforeInputMethod(VK::Space, ModControl)) << "nothing to claim it for";
}

// A .txt file dragged over from another window: the hint is up only while the drag is over the
// editor, and the file's text goes in at the caret, not where it was let go, as one undo step.
TEST_F(TextSettingUiTest, ATextFileDraggedFromAnotherWindowHintsOnlyOverTheEditorAndGoesInAtTheCaret) {
  auto o = placeFocused(L"abc");
  // The caret is at 1 while the file is let go at the editor's centre, so the result tells which
  // of the two counts.
  textEditor().cursor = textEditor().anchor = 1;
  const std::filesystem::path file = writeFile("drag.txt", "XY");
  const Platform::Point editor = screen(editorCentre().x, editorCentre().y);
  const Window::MouseRect& p = panel().rect();
  // The middle of the panel, which is another control of the same window.
  const Platform::Point elsewhere = screen(p.left + p.width / 2, p.top + p.height / 2);
  const Platform::Point outside{1200, 400};  // the bare screen
  const size_t steps = undoSteps();

  std::vector<bool> reached;
  // The last point is outside and the button does not wait for acceptance, so letting go there
  // must change nothing.
  dragFile(file, {{editor, true}, {elsewhere, false}, {editor, true}, {outside, false}}, false, reached);
  EXPECT_EQ(reached, (std::vector<bool>{true, true, true, true})) << "over, another control, over, out of the window";
  EXPECT_EQ(textEffect(*o).text.text, L"abc");
  EXPECT_EQ(undoSteps(), steps);

  reached.clear();
  dragFile(file, {{editor, true}}, true, reached);
  EXPECT_EQ(reached, std::vector<bool>{true});
  // The file's text arrives some time after the button is let go, so it is waited for.
  EXPECT_TRUE(runUntil([&] { return textEffect(*o).text.text == L"aXYbc"; })) << textEffect(*o).text.text;
  // The caret moves behind the two inserted characters: 1 + 2 = 3.
  EXPECT_EQ(textEditor().cursor, 3);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_TRUE(runUntil([] { return !Window::ToolTips::isShown(); }));
  (*undo)->undo();
  EXPECT_EQ(textEffect(*o).text.text, L"abc");
}

}  // namespace
