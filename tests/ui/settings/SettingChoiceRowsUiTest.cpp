// The file, folder, media-file, combo-file, select, select-button, font, mask and scene rows of the
// settings panel, docked in a real window under Xvfb: what they show, their menus and pickers, the
// values they write and to which objects, and the panel rebuild the mask's fit check asks for.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/FileName.h"
#include "foundation/Timer.h"
#include "platform/window/FileChooser.h"
#include "platform/window/Menu.h"
#include "plugin/InputService.h"
#include "tests/ui/settings/SettingRowTestSupport.h"
#include "ui/settings/EffectItemComboFileControl.h"
#include "ui/settings/EffectItemFileControl.h"
#include "ui/settings/EffectItemFontSelectControl.h"
#include "ui/settings/EffectItemMaskSelectControl.h"
#include "ui/settings/EffectItemMediaFileControl.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/settings/EffectItemSceneControl.h"
#include "ui/settings/EffectItemSelectButtonControl.h"
#include "ui/settings/EffectItemSelectControl.h"
#include "ui/window/ListBox.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace SettingTest;

// Beta is the default and sits at index 1, not 0, so a fall-back to the default family can be told
// apart from a fall-back to the first entry of the list.
Effect::EffectItemFontSelect::FontSource testFonts() { return {{L"Alpha", L"Beta", L"Gamma"}, L"Beta"}; }

// One entry of a menu as a test reads it: its text (separators are empty) and its flags.
struct MenuEntry {
  std::wstring text;
  bool checked = false;
  bool greyed = false;
  // Lets a whole menu be compared as one vector, so a test checks the texts, the marks, the count
  // and the order of the entries together.
  bool operator==(const MenuEntry&) const = default;
};
// GoogleTest picks this up to print entries when a comparison fails. A flag is written only when
// it is set, so plain entries stay short in the message.
std::ostream& operator<<(std::ostream& out, const MenuEntry& e) {
  return out << std::string(e.text.begin(), e.text.end()) << (e.checked ? " (checked)" : "")
             << (e.greyed ? " (greyed)" : "");
}
// Reads one level of a menu. A sub-menu counts as a single entry here; to see inside it, pass its
// own handle, as the media test does with getSubMenu.
std::vector<MenuEntry> entries(Platform::MenuHandle menu) {
  std::vector<MenuEntry> list;
  for (int32_t i = 0; i < Platform::getMenuItemCount(menu); ++i) {
    MenuEntry e;
    // Items are read by position rather than by command id, because separators and sub-menu heads
    // must turn up in the list too.
    Platform::getMenuItemTextByPosition(menu, i, e.text);
    const int32_t state = Platform::getMenuItemStateByPosition(menu, i);
    // The state is a set of bits, so each flag is masked out on its own and an entry could be both
    // checked and greyed.
    e.checked = (state & Platform::MenuChecked) != 0;
    e.greyed = (state & Platform::MenuGrayed) != 0;
    list.push_back(e);
  }
  return list;
}
// Runs the command of the entry of a menu (or its sub-menus) with the text.
void choose(Window::PopupMenu& root, const std::wstring& text) {
  for (const auto& [id, command] : root.commands) {
    std::wstring shown;
    if (Platform::getMenuItemText(root.menu(), static_cast<uint32_t>(id), shown) && shown == text) {
      // The function returns straight after the command has run, so the loop does not go on over a
      // map the command might have touched.
      root.runCommand(id);
      return;
    }
  }
  // Records a failure without stopping the test, so the expectations after the call still run and
  // report as well.
  ADD_FAILURE() << "no entry " << std::string(text.begin(), text.end());
}

class ChoiceRowsUiTest : public RowsFixture<ChoiceRowsEffect> {
 protected:
  // The names and fonts are installed before the base fixture is set up and before the first
  // object is placed, so no row is built without them. The input service comes after the base
  // set-up and leaves before the base teardown.
  void SetUp() override {
    figures.add(0, L"円");
    figures.add(1, L"四角形");
    figures.add(2, L"三角形");
    // Only a pointer to the fixture's member is handed over, so it has to be withdrawn before the
    // fixture dies; TearDown does that.
    Effect::EffectItemFigureSelect::installFigureNames(&figures);
    Effect::EffectItemFontSelect::installFontSource(&testFonts);
    RowsFixture::SetUp();
    input.emplace();
    (*input)->updateExtTypeList();
    o = placeWith(0);
    focus(o);
    // A fatal failure in SetUp makes GoogleTest skip the test body. Without the object as the
    // panel's target, the row lookups in the tests would have nothing to find.
    ASSERT_EQ(panel().targetObject, o);
  }
  // Undoes SetUp from the inside out: open choosers first, then the input service, then the base
  // fixture. The figure names go last, so they are still installed while the base fixture is torn
  // down. The font source is a free function with no tie to the fixture and stays installed.
  void TearDown() override {
    Platform::FileChooser::closeAll();
    input.reset();
    RowsFixture::TearDown();
    Effect::EffectItemFigureSelect::installFigureNames(nullptr);
  }
  ChoiceRowsEffect& shown() { return effectOf(*o); }
  // Scenes are added to the project directly, not through the panel. An id that is already in use
  // gives the existing scene, which is then renamed.
  std::shared_ptr<Edit::Scene> addScene(int32_t id, const wchar_t* name) {
    std::shared_ptr<Edit::Scene> s = (*edit)->project.findOrCreateScene(id);
    s->name = name;
    return s;
  }
  // Runs what opens a file picker and answers it from inside its loop with a path (none: cancels).
  // The chooser as it showed is kept in opened.
  void answerPicker(const std::function<void()>& openPicker, const std::optional<std::wstring>& path) {
    bool answered = false;
    int passes = 0;
    System::Timer tick;
    tick.set(20, [&] {
      const auto open = Platform::FileChooser::openChoosers();
      if (answered || open.empty()) return;
      // The chooser shows its folder once it has loaded it.
      if (open.back().folder.empty() && ++passes < 250) return;
      // Set before the chooser is answered, so that a further tick while it is closing does not
      // answer a second time.
      answered = true;
      // Copied before the answer, since the chooser is no longer in the open list once it has
      // closed. The tests read its mode and folder from here afterwards.
      opened = open.back();
      if (path) {
        Platform::FileChooser::acceptPath(*path);
      } else {
        Platform::FileChooser::cancel();
      }
    });
    openPicker();
    // The callback holds references to the locals above, so the timer is stopped as soon as the
    // picker is done.
    tick.clear();
    EXPECT_TRUE(answered) << "no picker opened";
  }

  Effect::EffectItemSelect::SharedList figures;
  // Held in an optional so that the service's lifetime can start and end inside SetUp and TearDown
  // instead of spanning the whole fixture.
  std::optional<System::Singleton<Plugin::InputService>> input;
  ProjectScenes scenes;
  // Empty until the first answerPicker call, and overwritten by each later one that finds a
  // chooser.
  std::optional<Platform::FileChooser::OpenChooser> opened;
  std::shared_ptr<Edit::Object> o;
};

TEST(ChoiceRowTextTest, FileNamesAreThePartAfterTheLastSeparator) {
  struct Case {
    const wchar_t* path;
    const wchar_t* emptyText;
    const wchar_t* shown;
  };
  // Both kinds of slash separate, and the last one of either kind counts: in "/a\b/c.d\e.png" that
  // is the backslash before "e.png". The empty text is used only for an empty path, and 未選択 stands
  // in when that text is empty as well.
  for (const Case& c : {Case{L"", L"", L"未選択"},
                        {L"", L"現在のシーンの音声", L"現在のシーンの音声"},
                        {L"/a/b/c.txt", L"", L"c.txt"},
                        {L"C:\\x\\y.wav", L"ignored", L"y.wav"},
                        {L"/a\\b/c.d\\e.png", L"", L"e.png"},
                        {L"plain.txt", L"", L"plain.txt"}}) {
    EXPECT_EQ(Component::shownFileName(c.path, c.emptyText), c.shown);
  }
}

TEST(ChoiceRowTextTest, CtrlWheelStepsThroughTheChoicesAndStopsAtTheEnds) {
  // The list holds the values 0, 2 and 5 at positions 0, 1 and 2. The gaps keep a value from being
  // mistaken for a position.
  const auto& list = *choiceList();
  struct Case {
    int32_t current, delta;
    std::optional<int32_t> chosen;
  };
  // A backward turn (negative) goes to the next choice, a forward one to the previous.
  for (const Case& c : {Case{2, 120, 0},
                        {2, -120, 5},
                        {3, 120, 0},
                        {3, -120, 0},
                        {5, -120, std::nullopt},
                        {0, 120, std::nullopt},
                        {0, -240, 2},
                        {9, -120, 0}}) {
    // From 2 at position 1, a forward turn gives position 0 with value 0, and a backward turn
    // gives position 2 with value 5. The values 3 and 9 are not in the list, so the first choice
    // is taken whatever the direction. A delta of -240 from 0 still moves one place, to 2. At
    // either end the result is nullopt, so nothing is written.
    EXPECT_EQ(Component::wheelChoice(list, c.current, c.delta), c.chosen) << c.current << " " << c.delta;
  }
  Effect::EffectItemSelect::SharedList empty;
  // With no entries there is no first choice to fall back on, so the result is nullopt rather than
  // 0.
  EXPECT_EQ(Component::wheelChoice(empty, 0, -120), std::nullopt);
  EXPECT_EQ(Component::choiceOrFirst(list, 5), 5);
  // 4 lies between two valid values but is not one itself. It is replaced by the first choice, not
  // by the nearest.
  EXPECT_EQ(Component::choiceOrFirst(list, 4), 0);
  EXPECT_EQ(Component::choiceName(list, 2), L"乙");
  EXPECT_EQ(Component::choiceName(list, 4), L"");
}

TEST_F(ChoiceRowsUiTest, FileRowsShowTheirNamesAndTheClearMarkStoresAnEmptyPath) {
  auto a = placeWith(1);
  // A second object is selected along with the focused one, so that a value wrongly carried to the
  // selection would show up in it.
  select({o, a});
  auto& file = row<Component::EffectItemFileControl>(shown().file);
  EXPECT_EQ(file.nameField.text, L"未選択");
  EXPECT_EQ(row<Component::EffectItemFileControl>(shown().wave).nameField.text, L"現在のシーンの音声");
  EXPECT_EQ(row<Component::EffectItemFolderControl>(shown().folder).nameField.text, L"未選択");
  file.updateFile(L"/data/notes.txt");
  EXPECT_EQ(file.nameField.text, L"notes.txt");
  EXPECT_TRUE(effectOf(*a).file.path.empty()) << "a file is not carried to the selection";
  const size_t steps = undoSteps();
  // The mark shows at the field's right end while the pointer is over it.
  const Window::MouseRect& r = file.nameField.visibleRect;
  // The pointer first enters the field and then moves on to the mark, 4 pixels in from the right
  // edge. The assertion on clearHover makes sure the click below lands on the mark and not on the
  // plain field.
  moveTo(r.left + 10, r.top + r.height / 2);
  moveTo(r.left + r.width - 4, r.top + r.height / 2);
  ASSERT_TRUE(file.nameField.clearHover);
  Input::button(1, true);
  settle();
  Input::button(1, false);
  settle();
  EXPECT_TRUE(shown().file.path.empty());
  EXPECT_EQ(file.nameField.text, L"未選択");
  // The count was taken after updateFile, so the single extra step belongs to the clear alone.
  EXPECT_EQ(undoSteps(), steps + 1);
  // Two entries for the same item: one from updateFile and one from the clear mark, each telling
  // the effect once.
  EXPECT_EQ(shown().changedItems, (std::vector<Effect::EffectItem*>{&shown().file, &shown().file}));
}

TEST_F(ChoiceRowsUiTest, AGivenPathHasItsLeadingPathVariableExpanded) {
  auto& file = row<Component::EffectItemFileControl>(shown().file);
  auto& folder = row<Component::EffectItemFolderControl>(shown().folder);
  // The expected folder is asked of the same function the program uses, so the test does not
  // depend on where the variable points on this machine.
  const std::wstring appData = System::FileName::getVariable(L"%AppData%");
  ASSERT_FALSE(appData.empty());
  file.updateFile(L"%AppData%/fonts/list.txt");
  EXPECT_EQ(shown().file.path, appData + L"/fonts/list.txt");
  folder.updateFile(L"%AppData%/out");
  EXPECT_EQ(shown().folder.path, appData + L"/out");
  // An unknown variable is no error: the path is stored exactly as given, percent signs included.
  file.updateFile(L"%NoSuchFolder%/list.txt");
  EXPECT_EQ(shown().file.path, L"%NoSuchFolder%/list.txt");
}

TEST_F(ChoiceRowsUiTest, TheFileLabelOpensThePickerAtTheFileAndTakesWhatIsConfirmed) {
  const std::wstring start = (folder / "start.txt").wstring(), chosen = (folder / "chosen.txt").wstring();
  std::ofstream(folder / "start.txt") << "start";
  // The path is set behind the row's back, so the panel is built again to show it. The row is
  // fetched only after that, since a rebuild makes new rows.
  shown().file.path = start;
  panel().requestRebuild();
  panel().runPendingRebuild();
  auto& file = row<Component::EffectItemFileControl>(shown().file);
  answerPicker([&] { file.label.onClick(file.label); }, std::nullopt);
  EXPECT_EQ(shown().file.path, start) << "a cancelled picker changes nothing";
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->mode, Platform::FileChooser::Mode::Open);
  EXPECT_EQ(opened->folder, folder.wstring());
  // chosen.txt is not created on disk, unlike start.txt. The path is taken as confirmed, without
  // the file having to exist.
  answerPicker([&] { file.label.onClick(file.label); }, chosen);
  EXPECT_EQ(shown().file.path, chosen);
  EXPECT_EQ(file.nameField.text, L"chosen.txt");
}

TEST_F(ChoiceRowsUiTest, TheMediaMenuMarksTheKindOfItsSource) {
  auto& media = row<Component::EffectItemMediaFileControl>(shown().media);
  EXPECT_EQ(media.label.toolTipText, L"ファイル・シーンから選択");
  addScene(3, L"終");
  addScene(1, L"始");
  const MenuEntry separator{L"", false, false};
  struct Case {
    const wchar_t* path;
    int32_t scene;
    std::vector<MenuEntry> menu;
    const wchar_t* shown;
  };
  // The mark follows from the stored values: the file extension decides between image and video
  // whatever its case (".PNG" counts as an image), "*tempbuffer" marks the virtual buffer, and an
  // empty path with a scene id marks the scene entry. An empty path with scene -1 marks nothing
  // and shows 未選択.
  for (const Case& c : {
           Case{L"/m/clip.avi",
                -1,
                {{L"画像ファイルから選択"},
                 {L"動画ファイルから選択", true},
                 separator,
                 {L"シーン"},
                 separator,
                 {L"仮想バッファ"}},
                L"clip.avi"},
           Case{L"/m/Still.PNG",
                -1,
                {{L"画像ファイルから選択", true},
                 {L"動画ファイルから選択"},
                 separator,
                 {L"シーン"},
                 separator,
                 {L"仮想バッファ"}},
                L"Still.PNG"},
           Case{L"*tempbuffer",
                -1,
                {{L"画像ファイルから選択"},
                 {L"動画ファイルから選択"},
                 separator,
                 {L"シーン"},
                 separator,
                 {L"仮想バッファ", true}},
                L"仮想バッファ"},
           Case{L"",
                3,
                {{L"画像ファイルから選択"},
                 {L"動画ファイルから選択"},
                 separator,
                 {L"シーン", true},
                 separator,
                 {L"仮想バッファ"}},
                L"終"},
           Case{L"",
                -1,
                {{L"画像ファイルから選択"},
                 {L"動画ファイルから選択"},
                 separator,
                 {L"シーン"},
                 separator,
                 {L"仮想バッファ"}},
                L"未選択"},
       }) {
    shown().media.path = c.path;
    shown().media.scene = c.scene;
    // The fields were written directly, so the row has to be told to read them again before its
    // text can be checked.
    media.reloadValue();
    EXPECT_EQ(media.nameField.text, c.shown);
    // A new menu for each case, since the marks are set while the menu is built.
    Window::PopupMenu menu;
    media.buildSourceMenu(menu);
    EXPECT_EQ(entries(menu.menu()), c.menu) << std::string(c.path, c.path + wcslen(c.path));
  }
  // The scene sub-menu: by ascending id, without the root, the chosen one checked.
  shown().media.scene = 3;
  Window::PopupMenu menu;
  media.buildSourceMenu(menu);
  // Position 3 counts the separator: image 0, video 1, separator 2, scene 3.
  const Platform::MenuHandle sub = Platform::getSubMenu(menu.menu(), 3);
  EXPECT_EQ(entries(sub), (std::vector<MenuEntry>{{L"始"}, {L"終", true}}));
  shown().changedItems.clear();
  choose(menu, L"始");
  // The scene command sits in the sub-menu, yet it is run through the root menu's command table.
  // The scenes were added as 3 and then 1 but are listed as 1 and then 3.
  EXPECT_EQ(shown().media.scene, 1);
  EXPECT_TRUE(shown().media.path.empty());
  EXPECT_EQ(media.nameField.text, L"始");
  EXPECT_EQ(shown().changedItems, std::vector<Effect::EffectItem*>{&shown().media});
  choose(menu, L"仮想バッファ");
  EXPECT_EQ(shown().media.path, L"*tempbuffer");
  // A source replaces the one before it: picking the virtual buffer resets the scene to -1, just
  // as picking a scene leaves the path empty.
  EXPECT_EQ(shown().media.scene, -1);
}

TEST_F(ChoiceRowsUiTest, TheSceneEntryIsGreyedWithOnlyTheRootAndTheVirtualBufferPicksFromNothing) {
  auto& media = row<Component::EffectItemMediaFileControl>(shown().media);
  Window::PopupMenu menu;
  media.buildSourceMenu(menu);
  // The project has only its root scene here, and the root is not offered, so the sub-menu would
  // be empty.
  EXPECT_TRUE(entries(menu.menu()).at(3).greyed);
  // A picker opened from a virtual buffer starts without a file; one opened from a file at it.
  EXPECT_EQ(Component::pickerStartPath(L"*tempbuffer"), L"");
  EXPECT_EQ(Component::pickerStartPath(L"/m/a.png"), L"/m/a.png");
  std::ofstream(folder / "pattern.png") << "png";
  media.updateFile((folder / "pattern.png").wstring());
  // The filter is made of pairs of a description and a pattern, each ended by a null, with one
  // more null closing the list. The nulls inside the literal are therefore part of the value.
  answerPicker([&] { media.selectFile(L"ImageFile (*.png)\0*.png\0\0"); }, (folder / "other.png").wstring());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->folder, folder.wstring());
  EXPECT_EQ(shown().media.path, (folder / "other.png").wstring());
  // The clear mark drops a scene as well.
  addScene(2, L"中");
  media.selectScene(2);
  EXPECT_EQ(shown().media.scene, 2);
  // On this row an empty path is a real value that clears the source. The combo-file and mask rows
  // ignore an empty path instead.
  media.updateFile(L"");
  EXPECT_EQ(shown().media.scene, -1);
  EXPECT_EQ(media.nameField.text, L"未選択");
}

TEST_F(ChoiceRowsUiTest, AComboListChoiceClearsTheFileAndAFileClearsTheChoice) {
  auto a = placeWith(1);
  select({o, a});
  auto& combo = row<Component::EffectItemComboFileControl>(shown().combo);
  EXPECT_EQ(combo.choiceButton.text, L"乙");
  EXPECT_EQ(combo.label.toolTipText, L"ファイルから選択");
  combo.updateFile(L"/shapes/star.svg");
  // The index goes to -1 because the file and the list choice exclude each other; the button then
  // shows the file's name in place of a choice.
  EXPECT_EQ(shown().combo.index, -1);
  EXPECT_EQ(combo.choiceButton.text, L"star.svg");
  EXPECT_EQ(effectOf(*a).combo.index, 2) << "a file is not carried";
  combo.updateFile(L"");
  EXPECT_EQ(shown().combo.path, L"/shapes/star.svg") << "an empty path changes nothing";
  combo.selectValue(5);
  EXPECT_TRUE(shown().combo.path.empty());
  EXPECT_EQ(shown().combo.index, 5);
  EXPECT_EQ(effectOf(*a).combo.index, 5);
  // 4 is not among 0, 2 and 5, so the first value is stored.
  combo.selectValue(4);
  EXPECT_EQ(shown().combo.index, 0) << "not a choice: the first";
  EXPECT_EQ(combo.choiceButton.text, L"甲");
}

TEST_F(ChoiceRowsUiTest, ASelectChoiceFollowsTheValueRuleOnEverySelectedObjectInOneStep) {
  auto a = placeWith(1), b = placeWith(2);
  select({o, a, b});
  auto& select = row<Component::EffectItemSelectControl>(shown().select);
  EXPECT_EQ(select.label.text, L"種類");
  EXPECT_EQ(select.choiceButton.text, L"乙");
  const size_t steps = undoSteps();
  // 7 is not in the list, so 0 is written to all three objects. Only the focused object's effect
  // is looked at for the change notice, and it gets one.
  select.selectValue(7);
  for (const auto& s : {o, a, b}) EXPECT_EQ(effectOf(*s).select.value, 0);
  EXPECT_EQ(select.choiceButton.text, L"甲");
  EXPECT_EQ(shown().changedItems, std::vector<Effect::EffectItem*>{&shown().select});
  EXPECT_EQ(undoSteps(), steps + 1);
  // A single undo must bring back the value 2 on every object, which shows that the copies to the
  // selection share the step of the original write.
  undoStep();
  for (const auto& s : {o, a, b}) EXPECT_EQ(effectOf(*s).select.value, 2);
  // The choice button's list: every choice by value, the current one selected; a chosen entry
  // applies its value.
  auto& shownAgain = row<Component::EffectItemSelectControl>(shown().select);
  EXPECT_EQ(shownAgain.choiceButton.text, L"乙");
  const Window::MouseRect& r = shownAgain.choiceButton.visibleRect;
  moveTo(r.left + r.width / 2, r.top + r.height / 2);
  Input::button(1, true);
  settle();
  Input::button(1, false);
  ASSERT_TRUE(runUntil([] { return Window::ListBox::isOpen(); }));
  EXPECT_EQ(Window::ListBox::count(), 3);
  EXPECT_EQ(Window::ListBox::owner(), &shownAgain.choiceButton);
  // The list counts positions while the item stores values: the value 2 is at position 1.
  EXPECT_EQ(Window::ListBox::selectedIndex(), 1);
  EXPECT_TRUE(shownAgain.choiceButton.acceptsWheel()) << "the open list takes the wheel";
  // Moving the selection writes at once, while the list is still open: position 2 holds the value
  // 5, and it reaches the other selected object too.
  Window::ListBox::moveSelection(1);
  EXPECT_EQ(shown().select.value, 5);
  EXPECT_EQ(effectOf(*a).select.value, 5);
  Window::ListBox::close();
  EXPECT_FALSE(shownAgain.choiceButton.acceptsWheel()) << "without Ctrl the panel scrolls";
}

TEST_F(ChoiceRowsUiTest, TheSelectButtonMenuHoldsOneRadioItemPerChoice) {
  auto a = placeWith(1);
  select({o, a});
  auto& button = row<Component::EffectItemSelectButtonControl>(shown().selectButton);
  EXPECT_EQ(button.button.text, L"甲");
  EXPECT_EQ(button.button.controlRect.left, button.controlRect.left + button.marginWidth);
  Window::PopupMenu menu;
  button.buildChoiceMenu(menu);
  EXPECT_EQ(entries(menu.menu()), (std::vector<MenuEntry>{{L"甲", true}, {L"乙"}, {L"丙"}}));
  choose(menu, L"丙");
  EXPECT_EQ(shown().selectButton.value, 5);
  EXPECT_EQ(effectOf(*a).selectButton.value, 5);
  EXPECT_EQ(button.button.text, L"丙");
}

TEST_F(ChoiceRowsUiTest, AFontChosenByNameOrWithoutOneSetsItsListValue) {
  auto& font = row<Component::EffectItemFontSelectControl>(shown().font);
  EXPECT_EQ(font.choiceButton.text, L"Beta") << "the default family";
  // The item stores the index in the font list, so Gamma gives 2. Moving off the default first
  // means the empty name below has to bring the value back to 1.
  font.chooseFont(L"Gamma");
  EXPECT_EQ(shown().font.value, 2);
  font.chooseFont(L"");
  EXPECT_EQ(shown().font.value, 1);
  font.chooseFont(L"Missing");
  EXPECT_EQ(shown().font.value, 1);
  EXPECT_EQ(font.choiceButton.text, L"Beta");
}

TEST_F(ChoiceRowsUiTest, AMaskSceneAddsTheFitCheckRowThroughTheDeferredRebuildAndAFigureRemovesIt) {
  addScene(4, L"型");
  auto& mask = row<Component::EffectItemMaskSelectControl>(shown().mask);
  EXPECT_FALSE(shown().fitScene.hasControl) << "a figure mask hides the check";
  EXPECT_EQ(panel().findItemControl(block(), &shown().fitScene), nullptr);
  EXPECT_EQ(mask.choiceButton.text, L"四角形");
  EXPECT_EQ(mask.label.toolTipText, L"ファイル・シーンから選択");
  // Choosing a scene turns on the check's hasControl flag and asks for a rebuild. The row for it
  // appears only when the pending rebuild has run.
  mask.selectScene(4);
  EXPECT_EQ(shown().mask.scene, 4);
  EXPECT_TRUE(shown().fitScene.hasControl);
  EXPECT_EQ(mask.choiceButton.text, L"型");
  EXPECT_TRUE(shown().changedItems.empty()) << "a scene is not told to the effect";
  // The row asked the panel, which builds again only after the row's call: the row is still there.
  ASSERT_TRUE(panel().rebuildPending());
  EXPECT_EQ(mask.item, &shown().mask);
  panel().runPendingRebuild();
  EXPECT_NE(panel().findItemControl(block(), &shown().fitScene), nullptr);
  // The rebuild replaces the rows, so the earlier reference must not be used from here on.
  auto& rebuilt = row<Component::EffectItemMaskSelectControl>(shown().mask);
  rebuilt.selectValue(2);
  EXPECT_EQ(shown().mask.figure, 2);
  // Choosing a figure resets the scene to -1, which switches the check off again and calls for a
  // second rebuild.
  EXPECT_EQ(shown().mask.scene, -1);
  EXPECT_FALSE(shown().fitScene.hasControl);
  ASSERT_TRUE(panel().rebuildPending());
  panel().runPendingRebuild();
  EXPECT_EQ(panel().findItemControl(block(), &shown().fitScene), nullptr);
  // Another figure changes nothing the panel shows: no rebuild.
  row<Component::EffectItemMaskSelectControl>(shown().mask).selectValue(0);
  EXPECT_FALSE(panel().rebuildPending());
}

TEST_F(ChoiceRowsUiTest, TheMaskMenuMarksItsSourceAndFilesAreNotCarried) {
  auto a = placeWith(1);
  select({o, a});
  auto& mask = row<Component::EffectItemMaskSelectControl>(shown().mask);
  const MenuEntry separator{L"", false, false};
  Window::PopupMenu figureMenu;
  mask.buildSourceMenu(figureMenu);
  // There is one file entry here, where the media row has separate ones for images and videos.
  // Nothing is checked while a figure is the source, and the scene entry is greyed because only
  // the root scene exists.
  EXPECT_EQ(entries(figureMenu.menu()),
            (std::vector<MenuEntry>{
                {L"ファイルから選択"}, separator, {L"シーン", false, true}, separator, {L"仮想バッファ"}}));
  mask.updateFile(L"*tempbuffer");
  EXPECT_EQ(mask.choiceButton.text, L"仮想バッファ");
  // The other object keeps its first figure, 1: the virtual buffer is stored as a path, and paths
  // stay with the focused object.
  EXPECT_EQ(effectOf(*a).mask.figure, 1);
  Window::PopupMenu bufferMenu;
  mask.buildSourceMenu(bufferMenu);
  EXPECT_EQ(entries(bufferMenu.menu()).back(), (MenuEntry{L"仮想バッファ", true}));
  mask.updateFile(L"/masks/m.png");
  EXPECT_EQ(mask.choiceButton.text, L"m.png");
  Window::PopupMenu fileMenu;
  mask.buildSourceMenu(fileMenu);
  EXPECT_EQ(entries(fileMenu.menu()).front(), (MenuEntry{L"ファイルから選択", true}));
  mask.updateFile(L"");
  EXPECT_EQ(shown().mask.path, L"/masks/m.png") << "an empty path changes nothing";
  mask.selectValue(0);
  EXPECT_EQ(effectOf(*a).mask.figure, 0) << "a figure is carried";
  // The figure takes the place of the file, so the path is emptied in the same call.
  EXPECT_TRUE(shown().mask.path.empty());
}

TEST_F(ChoiceRowsUiTest, TheSceneRowNamesItsSceneAndHintsWhenThereIsNoSceneToChoose) {
  auto& sceneRow = row<Component::EffectItemSceneControl>(shown().scene);
  EXPECT_EQ(sceneRow.sceneName.text, L"未選択");
  // Hides a tip left from earlier, so that the one found after the click comes from the click.
  Window::ToolTips::hide();
  const Window::MouseRect& r = sceneRow.label.visibleRect;
  moveTo(r.left + r.width / 2, r.top + r.height / 2);
  Input::button(1, true);
  settle();
  Input::button(1, false);
  settle();
  EXPECT_TRUE(Window::ToolTips::isShown());
  EXPECT_EQ(Window::ToolTips::text(), L"シーンを追加すると表示されます");
  EXPECT_EQ(Window::ToolTips::storedTimeout(), 3000);
  // With no scene to offer, the click shows the hint instead of opening an empty menu.
  EXPECT_FALSE(Window::popupMenuOpen);
  addScene(5, L"");
  addScene(2, L"二");
  Window::PopupMenu menu;
  // The result tells whether there is anything to choose, which is now true with two scenes added.
  // They are listed by id, 2 before 5, although 5 was added first.
  ASSERT_TRUE(sceneRow.buildSceneMenu(menu));
  EXPECT_EQ(entries(menu.menu()), (std::vector<MenuEntry>{{L"二"}, {L""}}));
  choose(menu, L"");
  EXPECT_EQ(shown().scene.value, 5);
  // The menu shows the raw name, which is empty here, while the row asks the project for a display
  // name.
  EXPECT_EQ(sceneRow.sceneName.text, (*edit)->getSceneDisplayName(5)) << "an unnamed scene shows its default name";
  EXPECT_EQ(shown().changedItems, std::vector<Effect::EffectItem*>{&shown().scene});
  Window::PopupMenu again;
  sceneRow.buildSceneMenu(again);
  EXPECT_EQ(entries(again.menu()), (std::vector<MenuEntry>{{L"二"}, {L"", true}}));
  (*edit)->project.removeScene(5);
  // Removing the scene does not touch the row, so it is reloaded by hand. It looks the name up
  // from the id it was given, 5, even though that scene no longer exists.
  sceneRow.reloadValue();
  EXPECT_EQ(sceneRow.sceneName.text, (*edit)->getSceneDisplayName(5)) << "a deleted scene too";
}

}  // namespace
