/*
 * Runs the movement preset loader against real .params files and checks the names, values, order
 * and error messages that come out. Each test first writes files below the shipped or the user
 * folder, then calls loadMovementParams, then looks at the manager's list and at the messages the
 * fixture collected. Nothing is read before that call, so a file changed later only counts after
 * another load. Saving is tested the other way round, by reading the written bytes and loading
 * them again.
 */
#include "effect/MovementParamsManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/effect/RegistryTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace RegistryTest;

class MovementParamsTest : public FolderFixture {
 protected:
  fs::path userFile(const std::string& name) const { return folder(L"%Default%") / name; }
  std::vector<std::wstring> names() {
    std::vector<std::wstring> list;
    for (const auto* d : manager.getMovementParamsList()) list.push_back(d->getName());
    return list;
  }
  const std::vector<double>* valuesOf(const wchar_t* name) {
    const auto* preset = manager.findMovementParams(name);
    return preset ? &preset->values : nullptr;
  }

  // Declared before the manager, so it is constructed first and destroyed last and the manager
  // never outlives the settings object.
  System::Singleton<Setting::UserSettingFile> userSettings;
  Effect::MovementParamsManager manager;
};

TEST_F(MovementParamsTest, OneEntryNamesThePresetAfterItsFile) {
  writeFile(userFile("slow.params"), "params=0.25,0.1,0.25,1\r\n");
  manager.loadMovementParams();
  EXPECT_EQ(names(), std::vector<std::wstring>{L"slow"});
  EXPECT_EQ(*valuesOf(L"slow"), (std::vector<double>{0.25, 0.1, 0.25, 1}));
}

// Entries of the shipped file keep their bare key, while a user file with several entries adds its
// own name, so both files can define a and b without clashing. The order index runs on across
// files: a is 0, b is 1, a@ease is 2 and b@ease is 3.
TEST_F(MovementParamsTest, SeveralEntriesAreNamedByKeyAndInUserFilesByFileToo) {
  writeFile(install / "preset.params", "; shipped\na=1,2\nb=3\n");
  writeFile(userFile("ease.params"), "a=1,2\nb=3\n");
  manager.loadMovementParams();
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"a", L"b", L"a@ease", L"b@ease"}));
  EXPECT_EQ(*valuesOf(L"b@ease"), std::vector<double>{3});
  EXPECT_EQ(manager.findMovementParams(L"a")->order, 0);
  EXPECT_EQ(manager.findMovementParams(L"b@ease")->order, 3);
}

TEST_F(MovementParamsTest, MissingFilesHoldNoPresetsAndLogNoError) {
  std::filesystem::remove(install / "preset.params");
  TestSupport::LogCapture log;
  manager.loadMovementParams();
  EXPECT_TRUE(names().empty());
  for (const TestSupport::LogCapture::Line& line : log.lines()) EXPECT_NE(line.type, "ERROR") << line.text;
  EXPECT_TRUE(messages.errors.empty());
}

TEST_F(MovementParamsTest, LinesThatAreNoEntryAreSkipped) {
  // Two equals signs (x=1=2) or none (nothing) make a line no entry. An empty value is an entry
  // with no numbers, and text after a number is dropped, so "2.5e0 tail" reads as 2.5. Two entries
  // remain, which is why both names carry @mixed.
  writeFile(userFile("mixed.params"), "; comment\n\nx=1=2\nnothing\nfirst=\r\nsecond= 2.5e0 tail, -1\n");
  manager.loadMovementParams();
  EXPECT_EQ(*valuesOf(L"first@mixed"), std::vector<double>{});
  EXPECT_EQ(*valuesOf(L"second@mixed"), (std::vector<double>{2.5, -1}));
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(MovementParamsTest, DuplicatesAndBadNumbersAreReportedAndLoadingGoesOn) {
  writeFile(install / "preset.params", "slow=1\nfast=2\n");
  writeFile(userFile("bad.params"), "one=1\ntwo=x\nthree=3\n");
  writeFile(userFile("slow.params"), "params=9\n");
  writeFile(userFile("z.params"), "params=4\n");
  manager.loadMovementParams();
  // The entry three is absent because reading bad.params stops at two=x, yet one, read before it,
  // stays and keeps its file suffix.
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"slow", L"fast", L"one@bad", L"z"}));
  EXPECT_EQ(*valuesOf(L"slow"), std::vector<double>{1});
  ASSERT_EQ(messages.errors.size(), 2u);
  EXPECT_TRUE(messages.errors[0].starts_with(L"Failed to register movement params. [" +
                                             System::toWide(userFile("bad.params").string()) +
                                             L"]\n\ninvalid stod argument"))
      << System::toNarrow(messages.errors[0]);
  EXPECT_EQ(messages.errors[1],
            L"Failed to register movement params. [slow]\n\nDuplicate params with the same key exist.");
  // Every preset handed to registration took an index, the refused duplicate too (the entry that
  // did not read never got that far).
  EXPECT_EQ(manager.findMovementParams(L"z")->order, 4);
}

TEST_F(MovementParamsTest, NumbersThatAreNotFiniteDecimalsAreReported) {
  const struct {
    const char* value;
    const char* message;
  } cases[] = {
      {"nan", "invalid stod argument"},         {"1,inf", "invalid stod argument"},
      {"-inf", "invalid stod argument"},        {"0x1p3", "invalid stod argument"},
      {"1e-400", "stod argument out of range"}, {"1e999", "stod argument out of range"},
  };
  for (const auto& c : cases) {
    // The same file is overwritten for each case, so clearing the errors and loading again leaves
    // exactly one message per value.
    writeFile(userFile("odd.params"), std::string("odd=") + c.value + "\n");
    messages.errors.clear();
    manager.loadMovementParams();
    for (const std::wstring& name : names()) EXPECT_EQ(name.find(L"odd"), std::wstring::npos) << c.value;
    ASSERT_EQ(messages.errors.size(), 1u) << c.value;
    EXPECT_NE(System::toNarrow(messages.errors[0]).find(c.message), std::string::npos)
        << c.value << ": " << System::toNarrow(messages.errors[0]);
  }
}

TEST_F(MovementParamsTest, SavedFilesHoldOneTrimmedLine) {
  const std::wstring path = Effect::MovementParamsManager::getUserPresetPath(L"mine");
  Effect::MovementParamsDefine::saveMovementParamsFile(path, {0.5, 1});
  EXPECT_EQ(readFile(userFile("mine.params")), "params=0.5,1\r\n");
  // An empty list still writes the key, so the file loads as a preset without values instead of
  // vanishing.
  Effect::MovementParamsDefine::saveMovementParamsFile(path, {});
  EXPECT_EQ(readFile(userFile("mine.params")), "params=\r\n");
  manager.loadMovementParams();
  EXPECT_EQ(*valuesOf(L"mine"), std::vector<double>{});
  for (const wchar_t* bad : {L"a.b", L"..", L"x/y", L"x\\y", L""}) {
    EXPECT_THROW(Effect::MovementParamsManager::getUserPresetPath(bad), std::runtime_error) << System::toNarrow(bad);
  }
}

TEST_F(MovementParamsTest, ReloadingKeepsTheUsersMenuSettings) {
  writeFile(userFile("a.params"), "params=1\n");
  writeFile(userFile("b.params"), "params=2\n");
  manager.loadMovementParams();
  manager.findMovementParams(L"a")->label = L"遅い";
  // Any value above b's index of 1 moves a behind b, which shows that the list is sorted by the
  // kept order and not by file name.
  manager.findMovementParams(L"a")->order = 50;
  manager.findMovementParams(L"b")->label = L"速い";
  manager.loadMovementParams();
  EXPECT_EQ(manager.findMovementParams(L"a")->label, L"遅い");
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"b", L"a"}));
  EXPECT_EQ(manager.getMovementParamsLabels(), (std::vector<std::wstring>{L"速い", L"遅い"}));
}

}  // namespace
