// The file lines of the package confirmations: which remarks a file gets, in which order, and in
// the language of the "Dialog" table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/FileName.h"
#include "foundation/SettingService.h"
#include "foundation/TranslateService.h"
#include "tests/support/TestSupport.h"
#include "ui/dialog/ConfirmTrustModule.h"

namespace {

using Dialog::ConfirmTrustModule;
using State = Plugin::PackageFileEntry::State;

// The cases pair the three states with and without the conflict flag. Passing true writes the
// state's remark and then the conflict; passing false drops the state, so a replaced and shared
// file keeps only its conflict remark.
TEST(PackageFileLinesTest, InstallShowsStateAndConflictUninstallOnlyTheConflict) {
  struct Case {
    State state;
    bool shared;
    const wchar_t* install;
    const wchar_t* uninstall;
  } cases[] = {
      {State::New, false, L"Plugin/a.knf2", L"Plugin/a.knf2"},
      {State::New, true, L"Plugin/a.knf2 (パッケージの競合)", L"Plugin/a.knf2 (パッケージの競合)"},
      {State::Replaces, false, L"Plugin/a.knf2 (上書き)", L"Plugin/a.knf2"},
      {State::Replaces, true, L"Plugin/a.knf2 (上書き) (パッケージの競合)", L"Plugin/a.knf2 (パッケージの競合)"},
      {State::Deleted, false, L"Plugin/a.knf2 (削除)", L"Plugin/a.knf2"},
      {State::Deleted, true, L"Plugin/a.knf2 (削除) (パッケージの競合)", L"Plugin/a.knf2 (パッケージの競合)"},
  };
  std::vector<Plugin::PackageFileEntry> files;
  for (const Case& c : cases) files.push_back({L"Plugin/a.knf2", c.state, c.shared});
  const std::vector<std::wstring> install = ConfirmTrustModule::packageFileLines(files, true);
  const std::vector<std::wstring> uninstall = ConfirmTrustModule::packageFileLines(files, false);
  // The sizes must match before the loop uses one index for the cases and both results.
  ASSERT_EQ(install.size(), std::size(cases));
  ASSERT_EQ(uninstall.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(install[i], cases[i].install) << i;
    EXPECT_EQ(uninstall[i], cases[i].uninstall) << i;
  }
  // The vector's order is the list's; nothing is sorted or merged.
  const std::vector<std::wstring> lines = ConfirmTrustModule::packageFileLines(
      {{L"Script/z.anm2", State::New, false}, {L"Plugin/a.knf2", State::New, false}}, true);
  // Sorting by path would have put the Plugin line first.
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"Script/z.anm2", L"Plugin/a.knf2"}));
  EXPECT_TRUE(ConfirmTrustModule::packageFileLines({}, true).empty());
}

TEST(PackageFileLinesTest, TheRemarksAreTranslatedThePathsAreNot) {
  namespace fs = std::filesystem;
  const fs::path install = TestSupport::makeScratchFolder("trust-lines/install");
  fs::create_directories(install / "data" / "Language");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // service is created. The entry for "Plugin" is a trap: a file of that name would come out as
  // "Wrong" if paths went through the table.
  std::ofstream(install / "data" / "Language" / "English.knl2", std::ios::binary)
      << "[Dialog]\n上書き=overwrite\n削除=delete\nパッケージの競合=conflict\nPlugin=Wrong\n";
  // The variable list is shared by the process, so it is cleared before it is pointed at the
  // scratch folder and cleared again at the end.
  System::FileName::resetVariableList();
  System::FileName::initializeVariableList(install.wstring());
  {
    // The language is set before the translate service is created. The inner block destroys both
    // singletons before the variables are reset.
    System::Singleton<Setting::UserSettingFile> user;
    user->getOrAddValue("Translate", "Language").text = "English";
    System::Singleton<Translate::TranslateService> translate;
    ASSERT_TRUE(Translate::TranslateService::isActive());
    const std::vector<std::wstring> lines = ConfirmTrustModule::packageFileLines(
        {{L"Plugin", State::Replaces, true}, {L"Plugin/b.knf2", State::Deleted, false}}, true);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Plugin (overwrite) (conflict)", L"Plugin/b.knf2 (delete)"}));
  }
  System::FileName::resetVariableList();
}

}  // namespace
