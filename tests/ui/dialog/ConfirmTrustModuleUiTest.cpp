// The trust confirmations on a real X server: their rows, the warning sign on the screen, the
// keys and buttons that end them, and a package fixture asked through the module service.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "plugin/ModuleService.h"
#include "plugin/ModuleServicePackage.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/ConfirmTrustModule.h"
#include "ui/dialog/DialogItems.h"

namespace {

using namespace DialogTest;
using Dialog::ConfirmTrustModule;
using State = Plugin::PackageFileEntry::State;
namespace fs = std::filesystem;

// Both titles serve twice: the dialog is constructed with them, and the tests compare the title
// shown or find the window by it.
constexpr const wchar_t* kInstallTitle = L"プラグイン・スクリプトのインストール";
constexpr const wchar_t* kUninstallTitle = L"プラグイン・スクリプトのアンインストール";

// The rows of the running dialog, one text each: kind, flags and text.
std::vector<std::wstring> describeRows() {
  // The first cast that fits decides a row's text. A kind that none of them fits still adds
  // "other", so the row count and the indexes stay those of the dialog.
  std::vector<std::wstring> rows;
  for (const auto& item : current().items) {
    if (const auto* s = dynamic_cast<const Dialog::DialogItemStatic*>(item.get())) {
      std::wstring row = s->label ? L"static" : L"wide";
      // Any scale other than 1 is written as x2.25; the real size is measured in the test of the
      // warning sign.
      if (s->icon == Dialog::DialogItemStatic::Icon::Warning)
        row += s->iconScale == 1.0f ? L" icon x1" : L" icon x2.25";
      if (s->bordered) row += L" border";
      if (s->bold) row += L" bold";
      rows.push_back(row + L": " + s->text);
    } else if (dynamic_cast<const Dialog::DialogItemMargin*>(item.get())) {
      rows.push_back(L"margin " + std::to_wstring(item->height));
    } else if (const auto* t = dynamic_cast<const Dialog::DialogItemStaticText*>(item.get())) {
      rows.push_back(std::wstring(t->label ? L"labelled " : L"") + L"text " + std::to_wstring(t->height) + L": " +
                     t->text);
    } else if (const auto* l = dynamic_cast<const Dialog::DialogItemListViewBase*>(item.get())) {
      std::wstring row = L"list " + std::to_wstring(l->height) + L" columns " + std::to_wstring(l->columns.size());
      for (const auto& column : l->columns)
        row += L" [" + std::wstring(column.title) + L" " + std::to_wstring(column.width) + L"]";
      // Flags add text only when set, so an expected row without these words also demands that
      // they are off.
      if (l->showHeader) row += L" header";
      if (l->dragReorder) row += L" drag";
      if (l->checkBoxes) row += L" checks";
      if (l->hasSearch) row += L" search";
      rows.push_back(row);
    } else if (const auto* c = dynamic_cast<const Dialog::DialogItemConfirmButton*>(item.get())) {
      rows.push_back(std::wstring(L"buttons: ") + c->okText + L" / " + c->cancelText);
    } else {
      rows.push_back(L"other");
    }
  }
  return rows;
}

// The lines of the running dialog's file list, in the order shown.
std::vector<std::wstring> listedFiles() {
  std::vector<std::wstring> lines;
  // The reference cast throws if the running dialog is of another type. Questions about a single
  // file have no list, and the empty result stands for that.
  const auto& dialog = dynamic_cast<ConfirmTrustModule&>(current());
  if (!dialog.fileList) return lines;
  for (ConfirmTrustModule::PackageFileView* row : dialog.fileList->getItemList()) lines.push_back(row->getText(0));
  return lines;
}

// Relies on the button row being the last item; the cast throws if something else comes after it.
Dialog::DialogItemConfirmButton& confirmRow() {
  return dynamic_cast<Dialog::DialogItemConfirmButton&>(*current().items.back());
}
// The row's own control is the accepting button.
void clickAccept() { click(*confirmRow().hwnd); }
// The refusing button lies at the row's right end, buttonWidth wide.
void clickRefuse() {
  const Dialog::DialogItemConfirmButton& row = confirmRow();
  const Window::MouseRect& r = row.hwnd->controlRect;
  // The refusing button starts one buttonWidth to the right of the accepting one. With left 10,
  // width 200 and buttonWidth 80 it covers 290 to 370, and the click goes to 10 + 200 + 80 + 40 =
  // 330, its middle.
  const Platform::Point p = Platform::clientToScreen(
      row.hwnd->window, {r.left + r.width + row.buttonWidth + row.buttonWidth / 2, r.top + r.height / 2});
  Input::movePointer(p.x, p.y);
  Input::button(1, true);
  Input::button(1, false);
}

// Shared by the install questions and the start-up question; the uninstall question does not show
// them.
const std::vector<std::wstring> kWarnings = {
    L"static: プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります",
    L"static: 信頼できる開発元から提供されていることを確認して使用してください"};

// Appends the groups in the order given, so cases can share their common rows.
std::vector<std::wstring> join(std::initializer_list<std::vector<std::wstring>> parts) {
  std::vector<std::wstring> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ConfirmTrustModuleUiTest : public PopupTest::PopupFixture {
 protected:
  // Runs the question and works through the steps while its dialog is open. A step is polled until
  // it returns true, and the result is false if the steps were not completed. Clearing the answer
  // first keeps the previous case's answer from passing for this one.
  bool drive(const std::function<bool()>& ask, std::vector<std::function<bool()>> steps) {
    answered.reset();
    return DialogTest::drive([&] { answered = ask(); }, std::move(steps));
  }

  // Empty until the question has returned, which tells a refusal from a dialog that gave no
  // answer.
  std::optional<bool> answered;
};

// One file for each state, the first also in conflict with another package, so a single list shows
// the different remarks.
const std::vector<Plugin::PackageFileEntry> kFiles = {{L"Plugin/a.knf2", State::Replaces, true},
                                                      {L"Plugin/b.knf2", State::Deleted, false},
                                                      {L"Script/c.anm2", State::New, false}};

TEST_F(ConfirmTrustModuleUiTest, EachQuestionLaysOutItsRowsAndTheAcceptingButtonAnswersYes) {
  // The seven rows that end the install questions, for a single file and for a package alike.
  const std::vector<std::wstring> installEnd =
      join({{L"margin 8"},
            kWarnings,
            {L"margin 4", L"static bold: ※インストール後にアプリケーションを再起動します", L"margin 8",
             L"buttons: このプラグイン・スクリプトを信頼して使用する / インストールしない"}});
  const std::wstring installHeading = L"static icon x1: 下記のプラグインまたはスクリプトのファイルをインストールします";
  const std::wstring packageHeading =
      L"static icon x2.25: 下記のプラグインまたはスクリプトのファイルをインストールします";
  // One column with an empty title and width 0, hence the blank inside the brackets; no header,
  // dragging, check boxes or search.
  const std::wstring list = L"list 128 columns 1 [ 0]";
  // An empty name, information or text leaves its row out, as the two install package cases show:
  // thirteen rows with them, ten without. Uninstalling lists the same files without the overwrite
  // and delete remarks.
  struct Case {
    const char* name;
    const wchar_t* title;
    std::function<bool(ConfirmTrustModule&)> ask;
    std::vector<std::wstring> rows;
    std::vector<std::wstring> files;
  } cases[] = {
      {"file over an existing one",
       kInstallTitle,
       [](ConfirmTrustModule& d) { return d.confirmInstallFile(L"fx\\s.anm2", true); },
       join({{installHeading, L"margin 4", L"static border bold: fx\\s.anm2 (上書き)"}, installEnd}),
       {}},
      {"new file",
       kInstallTitle,
       [](ConfirmTrustModule& d) { return d.confirmInstallFile(L"x.knf2", false); },
       join({{installHeading, L"margin 4", L"static border bold: x.knf2"}, installEnd}),
       {}},
      {"start-up question",
       ConfirmTrustModule::kTrustTitle,
       [](ConfirmTrustModule& d) { return d.confirmTrustModule(L"sub\\x.knf2"); },
       join({{L"static icon x1: 下記のプラグインまたはスクリプトのファイルが追加されています", L"margin 4",
              L"static border bold: sub\\x.knf2", L"margin 8"},
             kWarnings,
             {L"margin 4", L"static bold: ※使用しない場合はファイルを削除してください", L"margin 8",
              L"buttons: このプラグイン・スクリプトを信頼して使用する / 使用しない"}}),
       {}},
      {"package with every row",
       kInstallTitle,
       [](ConfirmTrustModule& d) { return d.confirmInstallPackage(kFiles, L"Demo", L"two filters", L"read me"); },
       join({{packageHeading, L"margin 4", L"wide bold: Demo", L"wide: two filters", L"text 128: read me", list},
             installEnd}),
       {L"Plugin/a.knf2 (上書き) (パッケージの競合)", L"Plugin/b.knf2 (削除)", L"Script/c.anm2"}},
      {"package without name, information and text",
       kInstallTitle,
       [](ConfirmTrustModule& d) { return d.confirmInstallPackage(kFiles, L"", L"", L""); },
       join({{packageHeading, L"margin 4", list}, installEnd}),
       {L"Plugin/a.knf2 (上書き) (パッケージの競合)", L"Plugin/b.knf2 (削除)", L"Script/c.anm2"}},
      {"uninstall",
       kUninstallTitle,
       [this](ConfirmTrustModule& d) { return d.confirmUninstallPackage(window, kFiles, L"Demo", L"two filters"); },
       {L"static icon x2.25: 下記のプラグインまたはスクリプトのファイルをアンインストールします", L"margin 4",
        L"wide bold: Demo", L"wide: two filters", list, L"margin 8",
        L"static bold: ※アンインストール後にアプリケーションを再起動します", L"margin 8",
        L"buttons: このプラグイン・スクリプトをアンインストールする / アンインストールしない"},
       {L"Plugin/a.knf2 (パッケージの競合)", L"Plugin/b.knf2", L"Script/c.anm2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ran = drive(
        [&] {
          // Built inside the question, so the dialog exists only while it is being asked and each
          // case starts with a new one.
          ConfirmTrustModule dialog(c.title);
          return c.ask(dialog);
        },
        {settle(),
         [&] {
           // These checks are EXPECT because ASSERT returns without a value, which a step that
           // returns bool cannot do.
           EXPECT_EQ(describeRows(), c.rows);
           EXPECT_EQ(listedFiles(), c.files);
           EXPECT_STREQ(current().title, c.title);
           // There is no OK button for Enter to press; the next test tries the key itself.
           EXPECT_EQ(current().okButton(), nullptr);
           EXPECT_TRUE(current().centered);
           return true;
         },
         act(clickAccept)});
    EXPECT_TRUE(ran);
    // Comparing with a filled optional also fails when no answer was stored.
    EXPECT_EQ(answered, std::optional<bool>(true));
  }
}

TEST_F(ConfirmTrustModuleUiTest, EnterDoesNothingEscTheCloseBoxAndTheRefusingButtonAnswerNo) {
  // The ways to refuse, spread over the different questions; each of them must answer no.
  enum class Way { Escape, CloseBox, Refuse };
  struct Case {
    const char* name;
    const wchar_t* title;
    std::function<bool(ConfirmTrustModule&)> ask;
    Way way;
  } cases[] = {
      {"install file, Esc", kInstallTitle, [](ConfirmTrustModule& d) { return d.confirmInstallFile(L"x.knf2", false); },
       Way::Escape},
      {"install file, close box", kInstallTitle,
       [](ConfirmTrustModule& d) { return d.confirmInstallFile(L"x.knf2", false); }, Way::CloseBox},
      {"start-up question, refusing button", ConfirmTrustModule::kTrustTitle,
       [](ConfirmTrustModule& d) { return d.confirmTrustModule(L"x.knf2"); }, Way::Refuse},
      {"start-up question, close box", ConfirmTrustModule::kTrustTitle,
       [](ConfirmTrustModule& d) { return d.confirmTrustModule(L"x.knf2"); }, Way::CloseBox},
      {"package, Esc", kInstallTitle,
       [](ConfirmTrustModule& d) { return d.confirmInstallPackage(kFiles, L"Demo", L"", L"text"); }, Way::Escape},
      {"uninstall, close box", kUninstallTitle,
       [](ConfirmTrustModule& d) { return d.confirmUninstallPackage(nullptr, kFiles, L"Demo", L""); }, Way::CloseBox},
      {"uninstall, refusing button", kUninstallTitle,
       [](ConfirmTrustModule& d) { return d.confirmUninstallPackage(nullptr, kFiles, L"", L""); }, Way::Refuse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts the polls of the step that follows Enter. That step is done when the count passes 8,
    // so a dialog that stays open leaves exactly 9, and one closed by Enter leaves fewer.
    int afterEnter = 0;
    const bool ran = drive(
        [&] {
          ConfirmTrustModule dialog(c.title);
          return c.ask(dialog);
        },
        {settle(), act([] { tap(kReturn); }),
         // Still open a while after Enter.
         [&] { return ++afterEnter > 8; }, act([&] {
           switch (c.way) {
             case Way::Escape: tap(kEscape); break;
             case Way::CloseBox:
               // The search takes the process id as well as the title, so a window of another
               // program with the same title is not closed.
               EXPECT_TRUE(Input::requestClose(Input::findWindow(System::toNarrow(c.title), ::getpid(), nullptr)));
               break;
             case Way::Refuse: clickRefuse(); break;
           }
         })});
    EXPECT_TRUE(ran);
    EXPECT_EQ(afterEnter, 9) << "Enter ended the dialog";
    // The dialog has to be ended by the chosen way and answer no; a missing answer fails too.
    EXPECT_EQ(answered, std::optional<bool>(false));
  }
}

TEST_F(ConfirmTrustModuleUiTest, TheWarningSignIsDrawnBeforeTheHeading) {
  struct Case {
    const char* name;
    std::function<bool(ConfirmTrustModule&)> ask;
    float scale;
  } cases[] = {
      {"one line", [](ConfirmTrustModule& d) { return d.confirmTrustModule(L"x.knf2"); }, 1.0f},
      {"two and a quarter lines",
       [](ConfirmTrustModule& d) { return d.confirmUninstallPackage(nullptr, kFiles, L"", L""); }, 2.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ran = drive(
        [&] {
          ConfirmTrustModule dialog(L"trust");
          return c.ask(dialog);
        },
        {settle(),
         [&] {
           const auto& heading = dynamic_cast<const Dialog::DialogItemStatic&>(*current().items.front());
           const int32_t lineHeight = Dialog::DialogMeasure().textHeight(heading.text);
           // The sign is the heading's line height times the scale, rounded: a line of 20 gives 20
           // for one line and 45 for two and a quarter.
           const auto size = static_cast<int32_t>(std::lround(static_cast<float>(lineHeight) * c.scale));
           EXPECT_EQ(heading.iconSize, size);
           // The row must be at least as high as the sign, or the larger one would reach into the
           // row below.
           EXPECT_GE(heading.height, size);
           // The sign's square ends 6 pixels before the text, at the row's top.
           const Window::MouseRect& text = heading.hwnd->controlRect;
           // With a size of 45 the square runs from 51 to 6 pixels left of the text.
           const Platform::Point corner =
               Platform::clientToScreen(current().window(), {text.left - 6 - size, text.top});
           // Takes a point as fractions of the square, so the same three probes fit both sizes.
           const auto at = [&](float fx, float fy) {
             return screenPixel(corner.x + static_cast<int32_t>(fx * static_cast<float>(size)),
                                corner.y + static_cast<int32_t>(fy * static_cast<float>(size)));
           };
           // The sign is a triangle: the first point lies low inside its left half, the second on
           // the mark in the middle, and the third in the upper left corner, outside the slanted
           // edge.
           const uint32_t body = at(0.25f, 0.85f), mark = at(0.5f, 0.5f), outside = at(0.08f, 0.12f);
           const auto channel = [](uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; };
           // Ranges instead of exact values leave room for smoothed edges and small shade
           // differences.
           const bool amber = channel(body, 16) >= 0xE0 && channel(body, 8) >= 0xA0 && channel(body, 8) <= 0xE0 &&
                              channel(body, 0) <= 0x40;
           const bool dark = channel(mark, 16) <= 0x40 && channel(mark, 8) <= 0x40 && channel(mark, 0) <= 0x40;
           // Returning false has the step polled again, so a sign that is not painted yet gets
           // more time. The corner must show the plain background, which a filled square would
           // fail.
           if (!amber || !dark || outside != PopupTest::kBackground) return false;
           return true;
         },
         act([] { tap(kEscape); })});
    EXPECT_TRUE(ran) << "the sign was not on the screen";
  }
}

// The module service with the dialogs in its question slot, over a data folder of its own.
class TrustDialogServiceUiTest : public ConfirmTrustModuleUiTest {
 protected:
  void SetUp() override {
    // The folder carries the test's name, which keeps the files of different tests apart.
    root = TestSupport::makeScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    const fs::path install = root / "install";
    data = install / "data";
    fs::create_directories(data);
    // The variables set below make the scratch folder the program's folder, so the configuration
    // files have to be there too. A file absent from the source folder is skipped.
    for (const char* file : {"style.conf", "effect.conf", "system.conf"}) {
      const fs::path source = fs::path(KINELO_SOURCE_DATA_DIR) / file;
      if (fs::exists(source)) fs::copy_file(source, install / file, fs::copy_options::overwrite_existing);
    }
    // Done before the base set-up and the module service, so that both resolve their paths in the
    // scratch folder and not in a real installation.
    System::FileName::resetVariableList();
    System::FileName::initializeVariableList(install.wstring());
    ConfirmTrustModuleUiTest::SetUp();
    modules.emplace();
    (*modules)->setTrustQuestions(std::make_unique<Dialog::TrustQuestionDialogs>());
    (*modules)->restartApplication = [this] {
      // Stands in for the real restart: the call is counted and reported as successful, and the
      // test process goes on.
      ++restarts;
      return true;
    };
  }
  void TearDown() override {
    // The reverse of SetUp: the service goes first, then the base fixture, and the path variables
    // last.
    modules.reset();
    ConfirmTrustModuleUiTest::TearDown();
    System::FileName::resetVariableList();
  }

  fs::path root, data;
  std::optional<System::Singleton<Plugin::ModuleService>> modules;
  int restarts = 0;
};

TEST_F(TrustDialogServiceUiTest, APackageShowsEveryRemarkAndUninstallingAsksFirst) {
  using PluginTest::writeText;
  // The installed version of the package, and another package that shares two of its files.
  writeText(data / "Package/y.kn2pkg.ini",
            "[package]\r\nname=y\r\nfile=y.kn2pkg.zip\r\n[files]\r\n0=Plugin\\a.knf2\r\n1=Plugin\\gone.knf2\r\n");
  writeText(
      data / "Package/other.ini",
      "[package]\r\nname=other\r\ninformation=shares a and b\r\n[files]\r\n0=Plugin\\a.knf2\r\n1=Plugin\\b.knf2\r\n");
  // Of the files in the archive only this one is already on disk, so it alone gets the overwrite
  // remark.
  writeText(data / "Plugin/a.knf2", "old a");
  writeText(data / "Plugin/gone.knf2", "old gone");
  TestSupport::ZipWriter zip;
  zip.add("package.ini", "[package]\r\nname=Demo\r\ninformation=two filters and a script\r\n");
  zip.add("package.txt", "Read me first.");
  zip.add("Plugin/a.knf2", "new a");
  zip.add("Plugin/b.knf2", "new b");
  zip.add("Script/s.anm2", "new s");
  // The name matches the file entry of the installed record, which makes the archive a new version
  // of package y and not a separate package.
  const fs::path archive = root / "y.kn2pkg.zip";
  zip.write(archive);

  EXPECT_TRUE(drive(
      [&] {
        (*modules)->requestInstallPluginScriptFile({archive.wstring()});
        return true;
      },
      {settle(),
       [] {
         EXPECT_STREQ(current().title, kInstallTitle);
         const std::vector<std::wstring> rows = describeRows();
         // Six rows for the package and the seven common ones that end an install question.
         EXPECT_EQ(rows.size(), 13u);
         // A failed EXPECT does not leave the step, so the size is tested again before the rows
         // are indexed.
         if (rows.size() >= 5) {
           EXPECT_EQ(rows[2], L"wide bold: Demo");
           EXPECT_EQ(rows[3], L"wide: two filters and a script");
           EXPECT_EQ(rows[4], L"text 128: Read me first.");
         }
         // a.knf2 exists and is shared; b.knf2 is new but shared with the other package; s.anm2 is
         // new and free. gone.knf2 is in the old record but not in the archive, so it is listed
         // last, for deletion.
         EXPECT_EQ(listedFiles(), (std::vector<std::wstring>{L"Plugin/a.knf2 (上書き) (パッケージの競合)",
                                                             L"Plugin/b.knf2 (パッケージの競合)", L"Script/s.anm2",
                                                             L"Plugin/gone.knf2 (削除)"}));
         return true;
       },
       act(clickAccept)}));
  // Accepted: every plug-in and script of the package is trusted before the restart.
  EXPECT_EQ(restarts, 1);
  // The searched text holds the section line and the trust line together, so a trust entry in
  // another section does not count.
  const std::string trust = PluginTest::readText(data / "module.ini");
  for (const char* key : {"[a.knf2]\r\ntrust=1\r\n", "[b.knf2]\r\ntrust=1\r\n", "[s.anm2]\r\ntrust=1\r\n"}) {
    EXPECT_NE(trust.find(key), std::string::npos) << key << trust;
  }

  // Uninstalling the other package asks first; refused, nothing is queued and no restart comes.
  std::wstring other;
  // Uninstalling takes the path of the package's record, so it is looked up here by the name.
  for (const auto& package : (*modules)->getInstalledPackageList()) {
    if (package.name() == L"other") other = package.recordPath();
  }
  ASSERT_FALSE(other.empty());
  // Refusing comes first, because it must leave the package in place for the second question.
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "refused");
    EXPECT_TRUE(drive(
        [&] {
          (*modules)->requestUninstallPackage(window, {other});
          return true;
        },
        {settle(),
         [] {
           EXPECT_STREQ(current().title, kUninstallTitle);
           const std::vector<std::wstring> rows = describeRows();
           // The uninstall question has nine rows: it shows no text and no malware warnings.
           EXPECT_EQ(rows.size(), 9u);
           if (rows.size() >= 4) {
             EXPECT_EQ(rows[2], L"wide bold: other");
             EXPECT_EQ(rows[3], L"wide: shares a and b");
           }
           // Only the conflict with the installed version of the first package is remarked.
           EXPECT_EQ(listedFiles(), (std::vector<std::wstring>{L"Plugin/a.knf2 (パッケージの競合)", L"Plugin/b.knf2"}));
           return true;
         },
         act(accept ? clickAccept : clickRefuse)}));
    // The accepted install already counted one restart, so refusing leaves 1 and accepting makes
    // it 2.
    EXPECT_EQ(restarts, accept ? 2 : 1);
  }
}

}  // namespace
