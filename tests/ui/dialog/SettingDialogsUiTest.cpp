// The preset, input plug-in, general and language pages on a real X server, driven by XTest: ticks
// change the caller's list at once, switching the range refills the list, bad names and amounts are
// refused under their fields, edited extensions and a new order reach the readers, the plug-in
// settings entry is greyed for a reader without settings, and a language chosen is loaded at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "effect/EffectPresetManager.h"
#include "foundation/FileName.h"
#include "foundation/TranslateService.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/UndoService.h"
#include "render/CacheService.h"
#include "tests/effect/RegistryTestSupport.h"
#include "tests/support/RiffBuilder.h"
#include "tests/support/SyntheticTyping.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/EffectPresetDialog.h"
#include "ui/dialog/InputPluginDialog.h"
#include "ui/dialog/SettingPages.h"
#include "ui/menu/EffectMenus.h"
#include "ui/window/PopupMenu.h"

namespace {

using namespace DialogTest;
namespace fs = std::filesystem;

// The screen point of a cell of a list view (line counted from the top line shown).
Platform::Point cellPoint(const Dialog::DialogItemListViewBase& list, int32_t line, int32_t x) {
  const Window::MouseRect& r = list.hwnd->controlRect;
  const int32_t rh = list.rowHeight();
  return Platform::clientToScreen(
      list.hwnd->window, {r.left + x, r.top + (list.showHeader ? rh : 0) + (line - list.topLine()) * rh + rh / 2});
}

// Buttons are numbered as in X: 1 is the left one, 3 the right one that opens context menus.
void pressAt(Platform::Point p, int button) {
  Input::movePointer(p.x, p.y);
  Input::button(button, true);
  Input::button(button, false);
}

// A step that clicks the entry at position of the popup menu being tracked.
std::function<bool()> choosePopupEntry(int32_t position) {
  return [position] {
    Platform::Rect r;
    // Answers false while no menu is tracked or the entry has no rectangle yet, so the step is
    // tried again until the menu is really up.
    if (!Window::popupMenuTracked || !Platform::getMenuItemRectByPosition(Window::popupMenuTracked, position, r)) {
      return false;
    }
    pressAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
    return true;
  };
}

// ---- the preset dialog ----

using PresetList = Dialog::EffectPresetDialog::ListView;

// The members are the caller's variables for the dialog. Steps look at targets while the dialog is
// open, and the tests compare all of them after it has closed.
class EffectPresetDialogUiTest : public PopupTest::PopupFixture {
 protected:
  // Indexes of the dialog's rows, as item<> takes them.
  static constexpr size_t kName = 0, kRange = 2, kList = 3;

  void SetUp() override {
    PopupFixture::SetUp();
    // The effect itself with two items, a filter after it with two.
    targets.targets = {{L"ぼかし", true, {{L"範囲", true}, {L"縦横比", true}}},
                       {L"縁取り", false, {{L"サイズ", true}, {L"色", true}}}};
  }
  bool run(std::vector<std::function<bool()>> steps) {
    return drive(
        [&] {
          // The dialog is built inside the driven command and lives for one showing. show returns
          // when it closes, so result is set after the steps have done their work.
          Dialog::EffectPresetDialog dialog(L"プリセットを作成 - ぼかし");
          result = dialog.show(name, label, includeFollowing, targets, {L"柔らか", L"強め"});
        },
        std::move(steps), {}, &reached);
  }
  static PresetList& list() { return item<PresetList>(kList); }
  static std::function<bool()> lines(int32_t count) {
    // A step to wait with: a change of range refills the list, and lines must not be read or
    // clicked before the new count is there.
    return [count] { return list().lineCount() == count; };
  }
  // The check box of a line.
  static std::function<bool()> tick(int32_t line) {
    // Half a row height from the left edge falls inside the check box. The point is worked out
    // when the step runs, since the list does not exist while the steps are being put together.
    return act([line] { pressAt(cellPoint(list(), line, list().rowHeight() / 2), 1); });
  }

  Effect::EffectPresetTargetList targets;
  std::wstring name, label;
  bool includeFollowing = false;
  bool result = false;
  size_t reached = 0;  // the step a drive stopped at
};

TEST_F(EffectPresetDialogUiTest, TheRangeRefillsTheListAndOnlyAValidNameIsTaken) {
  // The whole tooltip, message and refused characters together. The full stop among them is what
  // "a.b" breaks.
  const std::wstring refused = L"使用できない文字が含まれています   \\ / :*? \"'<>|%=,.";
  // The range starts at the effect alone, as includeFollowing is false, which gives two lines.
  // Further on OK is pressed three times: an empty name and "a.b" are each refused with a tooltip
  // and leave the dialog open, and "soft" closes it.
  const bool ran = run(
      {settle(), lines(2),
       [] {
         // Column 0 holds the item's name and column 1 the effect it belongs to.
         EXPECT_EQ(list().getItem(1)->getText(0), L"縦横比");
         EXPECT_EQ(list().getItem(1)->getText(1), L"ぼかし");
         EXPECT_TRUE(list().getItem(1)->isChecked());
         return true;
       },
       tick(1), [&] { return !targets.targets[0].items[1].chosen; },
       // Both effects' items, the following one's below; and back again.
       pickFromList(kRange, 1), lines(4),
       [] {
         EXPECT_EQ(list().getItem(2)->getText(0), L"サイズ");
         EXPECT_EQ(list().getItem(3)->getText(1), L"縁取り");
         EXPECT_FALSE(list().getItem(1)->isChecked()) << "the refilled line shows the list's tick";
         return true;
       },
       pickFromList(kRange, 0), lines(2), pickFromList(kRange, 1), lines(4), pressOk(), tooltipSays(L"必須項目です"),
       act([] { replace(*item<Dialog::DialogItemNameText>(kName).edit(), "a.b"); }), pressOk(), tooltipSays(refused),
       act([] { replace(*item<Dialog::DialogItemNameText>(kName).edit(), "soft"); }),
       [] { return item<Dialog::DialogItemNameText>(kName).edit()->text == L"soft"; }, pressOk()});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_TRUE(result);
  EXPECT_EQ(name, L"soft");
  EXPECT_EQ(label, L"");
  // The range was left at choice 1, the one that takes in the following effects.
  EXPECT_TRUE(includeFollowing);
  // The item unticked at the start is still out after three refills and two refusals, because the
  // tick lives in the caller's list and not in the lines.
  EXPECT_EQ(targets.targets[0].chosenLabels(), std::vector<std::wstring>{L"範囲"});
  EXPECT_EQ(targets.targets[1].chosenLabels(), (std::vector<std::wstring>{L"サイズ", L"色"}));
}

TEST_F(EffectPresetDialogUiTest, TicksStayInTheListAfterCancel) {
  name = L"前回";
  includeFollowing = true;
  const bool ran = run(
      {settle(), lines(4), tick(3), [&] { return !targets.targets[1].items[1].chosen; }, act([] { tap(kEscape); })});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_FALSE(result);
  // Name and range are written back by OK alone, while the tick below went into the caller's list
  // the moment it was clicked.
  EXPECT_EQ(name, L"前回");
  EXPECT_TRUE(includeFollowing);
  EXPECT_EQ(targets.targets[1].chosenLabels(), std::vector<std::wstring>{L"サイズ"});
}

// ---- the pages over the services ----

class ServicePagesUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    // The folder, its settings files and the file-name variables are prepared before the base
    // set-up, so that it already runs with this folder as the program's own.
    install = TestSupport::makeScratchFolder("setting-dialogs");
    fs::create_directories(install / "data" / "Language");
    for (const char* file : {"style.conf", "effect.conf", "system.conf"}) {
      // Without overwrite_existing, copy_file would throw if an earlier run had left the file
      // there.
      fs::copy_file(fs::path(KINELO_SOURCE_DATA_DIR) / file, install / file, fs::copy_options::overwrite_existing);
    }
    System::FileName::initializeVariableList(install.wstring());
    PopupFixture::SetUp();
    undo.emplace();
    edit.emplace();
  }
  void TearDown() override {
    // Input and translate are created by the tests that need them; resetting an empty optional
    // does nothing, so this holds for every test.
    input.reset();
    translate.reset();
    edit.reset();
    undo.reset();
    PopupFixture::TearDown();
    // Comes last, mirroring SetUp, so the file-name variables stay valid while the services and
    // the base fixture shut down.
    System::FileName::resetVariableList();
  }
  template <class Page>
  bool run(std::vector<std::function<bool()>> steps, const wchar_t* title = L"ページ") {
    // The page is a temporary that lives for one showing, so each run starts with a new page that
    // shows the values stored by then.
    return drive([&] { result = Page(title).show(); }, std::move(steps), {}, &reached);
  }

  fs::path install;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Translate::TranslateService>> translate;
  std::optional<System::Singleton<Plugin::InputService>> input;
  bool result = false;
  size_t reached = 0;  // the step a drive stopped at
};

TEST_F(ServicePagesUiTest, TheGeneralPageRefusesBadAmountsAndWritesBothOwners) {
  // The page writes to two services: the amounts go to the edit service, the Enter setting and the
  // scroll ratio to the settings service.
  Edit::EditService& e = **edit;
  Setting::SettingService& s = **settings;
  // Rows that the test edits, by index. The row behind CustomMoveFrameD is left alone and has to
  // keep its 60.
  constexpr size_t kEnter = 1, kScroll = 3, kA = 9, kB = 10, kC = 11;
  const auto field = [](size_t index) -> Window::WindowControl& {
    // Looked up at each call, because the control exists only while the page is open. The steps
    // use it for the three amount rows.
    return *item<Dialog::DialogItemMoveFrameText>(index).edit();
  };
  const bool ran = run<Dialog::GeneralSettingDialog>(
      {settle(),
       [] {
         // The values before any edit. A is shown as "5f", so the suffix is part of the text.
         EXPECT_EQ(item<Dialog::DialogItemMoveFrameText>(kA).edit()->text, L"5f");
         EXPECT_EQ(item<Dialog::DialogItemInteger>(kScroll).edit()->text, L"50");
         return true;
       },
       act([&] { replace(field(kA), "45 f"); }),
       [] { return item<Dialog::DialogItemMoveFrameText>(kA).edit()->text == L"45 f"; }, pressOk(),
       tooltipSays(L"値が不正です"), act([&] {
         // "1.5" and "45f" are both good amounts, so the empty C is what OK stops at. C is typed
         // last, and once it reads empty the two before it are in as well.
         replace(field(kA), "1.5");
         replace(field(kB), "45f");
         replace(field(kC), "");
       }),
       [] { return item<Dialog::DialogItemMoveFrameText>(kC).edit()->text.empty(); }, pressOk(),
       tooltipSays(L"必須項目です"), act([&] {
         // Filling C clears the last refusal; the scroll ratio is typed after it and is therefore
         // the field to wait for.
         replace(field(kC), "90");
         replace(*item<Dialog::DialogItemInteger>(kScroll).edit(), "120");
       }),
       [] { return item<Dialog::DialogItemInteger>(kScroll).edit()->text == L"120"; }, pickFromList(kEnter, 1),
       shows(kEnter, 1), pressOk()});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_TRUE(result);
  // Amounts are stored as the text typed, with the "f" where there was one and none added to 90.
  EXPECT_EQ(e.CustomMoveFrameA, L"1.5");
  EXPECT_EQ(e.CustomMoveFrameB, L"45f");
  EXPECT_EQ(e.CustomMoveFrameC, L"90");
  EXPECT_EQ(e.CustomMoveFrameD, L"60");
  EXPECT_EQ(s.EnableEnterSubmit, 1);
  EXPECT_EQ(s.DragAutoScrollRatio, 120);
  EXPECT_EQ(e.MoveFrameSelectRangeMode, 1) << "untouched rows keep their values";
}

TEST_F(ServicePagesUiTest, AnEmptiedSoundFieldStoresNoSoundAndEscapeKeepsThePath) {
  Edit::EditService& e = **edit;
  e.OutputCompleteSoundFile = L"/sounds/done.wav";
  // Fetches the field anew each time; the page of the first run is gone by the second.
  const auto field = [] { return item<Dialog::DialogItemFile>(0).edit(); };
  bool ran =
      run<Dialog::OutputFileSettingDialog>({settle(),
                                            [&] {
                                              EXPECT_EQ(field()->text, L"/sounds/done.wav");
                                              EXPECT_EQ(item<Dialog::DialogItemListBox>(2).shown, 0) << "自動";
                                              // The next step waits for this text, so Escape has a
                                              // real change to drop.
                                              replace(*field(), "/other.wav");
                                              return true;
                                            },
                                            [&] { return field()->text == L"/other.wav"; }, act([] { tap(kEscape); })});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_FALSE(result);
  EXPECT_EQ(e.OutputCompleteSoundFile, L"/sounds/done.wav");
  // Unlike the amounts of the general page, an empty field is accepted here and means no sound.
  ran = run<Dialog::OutputFileSettingDialog>(
      {settle(), act([&] { replace(*field(), ""); }), [&] { return field()->text.empty(); }, pressOk()});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_TRUE(result);
  EXPECT_EQ(e.OutputCompleteSoundFile, L"");
}

TEST_F(ServicePagesUiTest, TheLanguagePageListsTheFilesAndLoadsTheChoiceAtOnce) {
  // Created here and not in SetUp, as this is the one test that uses it. SetUp has made the
  // Language folder but put nothing in it.
  translate.emplace();
  Translate::TranslateService& t = **translate;
  // No language files, and a setting naming one that has gone: "Default" alone, selected.
  t.Language = L"Gone";
  bool ran = run<Dialog::LanguageDialog>({settle(),
                                          [] {
                                            EXPECT_EQ(item<Dialog::DialogItemListBox>(0).choices,
                                                      std::vector<std::wstring>{L"Default"});
                                            // The stored name matches no file, so the page falls
                                            // back to the first choice, and OK then replaces the
                                            // stale name.
                                            EXPECT_EQ(item<Dialog::DialogItemListBox>(0).shown, 0);
                                            return true;
                                          },
                                          pressOk()});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_TRUE(result);
  EXPECT_EQ(t.Language, L"");

  // Each stream is a temporary and closes at the end of its statement, so both files are complete
  // before the page looks for them. The two make a single choice, "Test": what follows the first
  // dot is no part of the language's name.
  std::ofstream(install / "data" / "Language" / "Test.knl2") << "[Menu]\nファイル=File\n";
  std::ofstream(install / "data" / "Language" / "Test.extra.knl2") << "[Menu]\n設定=Settings\n";
  // Stale again, so that the list starts at "Default" and picking "Test" is a real change.
  t.Language = L"Gone";
  ran = run<Dialog::LanguageDialog>(
      {settle(),
       [] {
         EXPECT_EQ(item<Dialog::DialogItemListBox>(0).choices, (std::vector<std::wstring>{L"Default", L"Test"}));
         EXPECT_EQ(item<Dialog::DialogItemListBox>(0).shown, 0);
         return true;
       },
       pickFromList(0, 1), shows(0, 1), pressOk()});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_TRUE(result);
  EXPECT_EQ(t.Language, L"Test");
  ASSERT_TRUE(Translate::TranslateService::isActive());
  // This word stands in Test.extra.knl2 alone, so its translation shows that the second file was
  // loaded along with the first.
  EXPECT_STREQ(t.translateText(Translate::TranslateService::Table::Menu, L"設定"), L"Settings");

  // Cancel changes nothing; OK on "Default" stores an empty setting and unloads the language.
  ran =
      run<Dialog::LanguageDialog>({settle(), shows(0, 1), pickFromList(0, 0), shows(0, 0), act([] { tap(kEscape); })});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_FALSE(result);
  // The first of these two runs picked "Default" and left with Escape, so the language is still
  // loaded for the second to unload.
  EXPECT_EQ(t.Language, L"Test");
  ran = run<Dialog::LanguageDialog>({settle(), pickFromList(0, 0), shows(0, 0), pressOk()});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_EQ(t.Language, L"");
  EXPECT_FALSE(Translate::TranslateService::isActive());
}

TEST_F(ServicePagesUiTest, EditedExtensionsAndANewOrderReachTheReaders) {
  input.emplace();
  Plugin::InputService& in = **input;
  // A copy of the order at the start. All later indexes into it mean the old places, whatever the
  // service's order has become.
  const std::vector<std::shared_ptr<Plugin::InputPlugin>> before = in.readers();
  // A sound file held open by the service: OK closes it, so that it is opened again.
  TestSupport::RiffBuilder riff;
  riff.begin("RIFF", "WAVE");
  // The first 16 bytes are all that a plain PCM format chunk needs.
  riff.chunk("fmt ", TestSupport::RiffBuilder::waveFormat(1, 1, 8000, 16).substr(0, 16));
  riff.chunk("data", std::string(1600, '\0'));
  riff.end();
  const fs::path sound = install / "sound.wav";
  std::ofstream(sound, std::ios::binary) << riff.bytes();
  in.updateExtTypeList();  // as start-up does once every reader is in
  const std::shared_ptr<Plugin::InputFile> opened = in.getFileHandle(sound.wstring(), Plugin::MediaKind::Audio);
  ASSERT_TRUE(opened);
  // The same object twice shows that the service keeps the file open. Without this check a
  // different object after OK would prove nothing.
  ASSERT_EQ(in.getFileHandle(sound.wstring(), Plugin::MediaKind::Audio), opened) << "kept open";
  // Noted before the page opens; OK has to raise it by exactly one.
  const uint32_t generation = Cache::mediaGeneration();
  ASSERT_GE(before.size(), 3u);
  using Row = Dialog::InputPluginDialog::InputPluginItem;
  using List = Dialog::InputPluginDialog::ListView;
  const auto list = [] { return &item<List>(0); };
  // The list hands out its lines as a general type; the cast reaches the plug-in pointer and the
  // extension text, and holds because this page's list is made of such rows.
  const auto line = [&](int32_t l) { return static_cast<Row*>(list()->getItem(l)); };
  const bool ran =
      run<Dialog::InputPluginDialog>({settle(),
                                      [&] {
                                        EXPECT_EQ(list()->lineCount(), static_cast<int32_t>(before.size()));
                                        EXPECT_EQ(line(0)->plugin, before[0].get()) << "lines in priority order";
                                        // The extension cell of line 0.
                                        pressAt(cellPoint(*list(), 0, 300 + 40), 1);
                                        return true;
                                      },
                                      [&] { return list()->editRow == 0; }, act([] {
                                        // End and then Shift+Home select the whole text, so the
                                        // typing replaces it. Shift is released before the typing,
                                        // which would otherwise be shifted too. Enter closes the
                                        // cell.
                                        tap(kEnd);
                                        Input::key(kShift, true);
                                        tap(kHome);
                                        Input::key(kShift, false);
                                        TestSupport::typeAscii(" .MP4, avi;mkv");
                                        tap(kReturn);
                                      }),
                                      [&] { return list()->editRow < 0; },
                                      [&] {
                                        // How " .MP4, avi;mkv" is cleaned: the spaces, the dot and
                                        // the semicolon are dropped, capitals become small and the
                                        // comma divides. With its semicolon gone, "avi;mkv" is one
                                        // extension, "avimkv".
                                        EXPECT_EQ(line(0)->extensions, L"mp4,avimkv");
                                        EXPECT_EQ(current().items.size(), 1u)
                                            << "Enter stored the cell and left the dialog open";
                                        pressAt(cellPoint(*list(), 2, 40), 3);
                                        return true;
                                      },
                                      choosePopupEntry(0),  // "先頭に移動"
                                      [&] { return line(0)->plugin == before[2].get(); }, pressOk()});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_TRUE(result);
  // Priorities are numbered anew from the lines: the old third reader gets 0, and the old first
  // and second move down to 1 and 2.
  EXPECT_EQ(before[2]->priority, 0);
  EXPECT_EQ(before[0]->priority, 1);
  EXPECT_EQ(before[1]->priority, 2);
  EXPECT_EQ(before[0]->ext, L"mp4,avimkv");
  EXPECT_EQ(in.readers().front(), before[2]) << "the service's order follows the priorities";
  const auto table = in.extTypeTable();
  const uint32_t flags = before[0]->flags;
  // Which reader comes first is not fixed by the test, so the table to search is chosen by its
  // flags: video if it has that flag, else audio, else image.
  const Plugin::InputService::ExtMap& map = (flags & Plugin::InputPlugin::Video)   ? table->video
                                            : (flags & Plugin::InputPlugin::Audio) ? table->audio
                                                                                   : table->image;
  ASSERT_TRUE(map.count(L"avimkv"));
  // Besides being stored in the reader, the edited extension has to lead to it in the service's
  // table.
  EXPECT_EQ(map.at(L"avimkv").front(), before[0]);
  // The old handle is still held in opened, so the new object can't have the same address by
  // chance.
  const std::shared_ptr<Plugin::InputFile> reopened = in.getFileHandle(sound.wstring(), Plugin::MediaKind::Audio);
  ASSERT_TRUE(reopened);
  EXPECT_NE(reopened, opened) << "the file is opened again";
  EXPECT_EQ(Cache::mediaGeneration(), generation + 1) << "media objects drop what they decoded";
}

// A reader that opens nothing and records the owner its settings dialog was given.
class SettingReader final : public Plugin::InputPlugin {
 public:
  SettingReader(const wchar_t* name, uint32_t flags)
      : InputPlugin(name, Plugin::makeFileFilter({name, L"*.xyz"}), flags) {}
  std::shared_ptr<Plugin::InputFile> open(const std::wstring&, uint32_t) override { return nullptr; }
  // Each call is kept, so the test can tell how often the settings were asked for as well as with
  // which window.
  void showSetting(void* parentWindow) override { owners.push_back(parentWindow); }
  std::vector<void*> owners;
};

TEST_F(ServicePagesUiTest, ThePlugInSettingEntryIsGreyedForAReaderWithoutSettings) {
  input.emplace();
  Plugin::InputService& in = **input;
  // The two readers differ in the HasSetting flag, and that flag decides whether the entry is
  // greyed.
  const auto plain = std::make_shared<SettingReader>(L"設定なし", Plugin::InputPlugin::Video);
  const auto withSetting =
      std::make_shared<SettingReader>(L"設定あり", Plugin::InputPlugin::Video | Plugin::InputPlugin::HasSetting);
  in.registerPlugin(plain);
  in.registerPlugin(withSetting);
  const int32_t plainLine = static_cast<int32_t>(in.readers().size()) - 2, settingLine = plainLine + 1;
  using List = Dialog::InputPluginDialog::ListView;
  constexpr int32_t kSettingEntry = 5;  // after two moves, a separator, the reset and a separator
  const auto list = [] { return &item<List>(0); };
  const auto openMenuAt = [&](int32_t line) {
    // A step that keeps its own state. The first call clicks and answers false; later calls just
    // wait for the menu. Without pressed, every retry would click again and disturb the menu it is
    // waiting for. The line is captured by value, as the step runs long after openMenuAt has
    // returned.
    return [&, line, pressed = false]() mutable {
      if (!pressed) {
        pressAt(cellPoint(*list(), line, 40), 3);
        pressed = true;
        return false;
      }
      return Window::popupMenuTracked != nullptr;
    };
  };
  const auto greyed = [] {
    // Needs a tracked menu, so it is used after an openMenuAt step has seen one.
    return (Platform::getMenuItemStateByPosition(Window::popupMenuTracked, kSettingEntry) & Platform::MenuGrayed) != 0;
  };
  const auto closed = [] { return Window::popupMenuTracked == nullptr; };
  void* owner = nullptr;
  const bool ran = run<Dialog::InputPluginDialog>(
      {settle(), [&] { return list()->lineCount() > settingLine; },
       // The reader with settings first: a greyed entry would stay greyed for it.
       openMenuAt(plainLine),
       [&] {
         EXPECT_TRUE(greyed()) << "no settings function";
         return true;
       },
       choosePopupEntry(kSettingEntry), act([] { tap(kEscape); }), closed, openMenuAt(settingLine),
       [&] {
         EXPECT_FALSE(greyed()) << "a settings function";
         // Noted while the page is open, to compare it with the window that the reader is given.
         owner = Platform::toolkitWindow(current().window());
         return true;
       },
       choosePopupEntry(kSettingEntry), closed, [&] { return !withSetting->owners.empty(); },
       // And greyed again for the reader without.
       openMenuAt(plainLine),
       [&] {
         EXPECT_TRUE(greyed());
         return true;
       },
       act([] { tap(kEscape); }), closed, act([] { tap(kEscape); })});
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  // The first two Escapes each close a popup; the last one closes the page itself, hence false.
  EXPECT_FALSE(result);
  EXPECT_TRUE(plain->owners.empty()) << "the greyed entry does nothing";
  ASSERT_EQ(withSetting->owners.size(), 1u);
  EXPECT_NE(owner, nullptr);
  EXPECT_EQ(withSetting->owners[0], owner) << "the page's own window owns the reader's dialog";
}

// The preset popup's creation item through the dialog to the file: only the ticked items of the
// effect are in it.
TEST_F(ServicePagesUiTest, ACreatedPresetHoldsOnlyTheTickedItems) {
  Effect::BuiltinEffectTable table;
  RegistryTest::provideBuiltins(table);
  // The effect service is built on the table, so the table is declared first and outlives it.
  Effect::EffectService effects(table);
  RegistryTest::RecordingMessages messages;
  auto chain = std::make_shared<RegistryTest::TestChain>();
  for (const wchar_t* name : {L"画像ファイル", L"標準描画", L"ぼかし"}) chain->chain.push_back(effects.getEffect(name));
  // A value of its own for the item, to be found again as 44 in the file. The cast to a reference
  // would throw if this were not a test effect.
  dynamic_cast<RegistryTest::TestEffect&>(*chain->chain[2]).strength.setValue(44, 0);
  Menu::EffectPresetPopup popup;
  Effect::EffectPresetManager presets(effects, popup);
  // The same rows as in the preset dialog's own fixture, whose constants are out of reach here.
  constexpr size_t kName = 0, kList = 3;
  // createPreset opens the dialog itself and returns after it has closed, so the file can be
  // checked as soon as the drive is over.
  const bool ran = drive([&] { presets.createPreset(*chain, *chain->chain[2], 0); },
                         {settle(),
                          [] {
                            EXPECT_EQ(current().title, std::wstring(L"プリセットを作成 - ぼかし"));
                            // Doubles as the wait: the step is repeated until the list has its
                            // three lines.
                            return item<PresetList>(kList).lineCount() == 3;  // 強さ, サイズ, 固定; no button
                          },
                          act([] { replace(*item<Dialog::DialogItemNameText>(kName).edit(), "soft"); }),
                          [] { return item<Dialog::DialogItemNameText>(kName).edit()->text == L"soft"; }, act([] {
                            const PresetList& list = item<PresetList>(kList);
                            pressAt(cellPoint(list, 1, list.rowHeight() / 2), 1);
                          }),
                          [] { return !item<PresetList>(kList).getItem(1)->isChecked(); }, pressOk()},
                         {}, &reached);
  ASSERT_TRUE(ran) << "stopped at step " << reached;
  EXPECT_TRUE(messages.errors.empty());
  // The file name is made of the effect's name, a dot and the name typed.
  const fs::path file = install / "data" / "Preset" / "ぼかし.soft.preset";
  ASSERT_TRUE(fs::exists(file));
  // The whole file is compared: the two ticked items with their values, no line for サイズ, and CR LF
  // at each line end.
  EXPECT_EQ(RegistryTest::readFile(file),
            "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=ぼかし\r\n強さ=44\r\n固定=0\r\n");
  // The unticked item is also remembered in the effect.
  EXPECT_EQ(effects.findEffect(L"ぼかし").presetExclude, L"サイズ") << "the choice is kept for the next preset";
}

}  // namespace
