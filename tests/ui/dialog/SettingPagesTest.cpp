// The settings pages' rules that need no window: the grid lists and the cache limits.
#include <gtest/gtest.h>

#include "ui/dialog/SettingPages.h"

namespace {

TEST(GridDialogTest, AGridTextIsAListOfIntegersOrRefused) {
  struct Case {
    const wchar_t* text;
    bool accepted;
    std::vector<int32_t> list;
  };
  // A space before a number or a comma is allowed. An empty piece is refused between commas and
  // after the last one, yet a wholly empty text is accepted as an empty list. 99999999999 is
  // refused because it exceeds 2147483647, the largest int32_t.
  const Case cases[] = {
      {L"16,-16", true, {16, -16}}, {L"", true, {}},
      {L" 8 , 4", true, {8, 4}},    {L"16,-16,x,32", false, {}},  // refused, not cut at the bad piece
      {L"1,,2", false, {}},         {L"1,", false, {}},
      {L"3.5", false, {}},          {L"99999999999", false, {}},
  };
  for (const Case& c : cases) {
    // The 7 is there to be replaced: for the empty text the expected list is empty, so a parser
    // that only appended, or left the list alone, would fail.
    std::vector<int32_t> list{7};
    EXPECT_EQ(Dialog::GridDialog::parseGridText(c.text, list), c.accepted)
        << testing::PrintToString(std::wstring(c.text));
    if (c.accepted) {
      EXPECT_EQ(list, c.list);
    }
  }
}

TEST(CacheSizeDialogTest, TheCachesMayTakeAtMostTheInstalledMemory) {
  EXPECT_EQ(Dialog::CacheSizeDialog::memoryLimit(8192), 8192);
  EXPECT_EQ(Dialog::CacheSizeDialog::memoryLimit(65536), 65536);
  EXPECT_EQ(Dialog::CacheSizeDialog::memoryLimit(0), 16384);  // not measured
  // The result does not go below 4096 here: 2048 gives 4096, while 12288 comes back unchanged.
  EXPECT_EQ(Dialog::CacheSizeDialog::gpuMemoryLimit(2048), 4096);
  EXPECT_EQ(Dialog::CacheSizeDialog::gpuMemoryLimit(12288), 12288);
}

}  // namespace

namespace {

TEST(LanguageDialogTest, DefaultAndChoicesOutsideTheListStoreAnEmptyLanguage) {
  const std::vector<std::wstring> list{L"Default", L"English", L"Test"};
  EXPECT_EQ(Dialog::LanguageDialog::chosenLanguage(list, 0), L"");
  EXPECT_EQ(Dialog::LanguageDialog::chosenLanguage(list, 2), L"Test");
  // Index 3 is one past the last of the three entries.
  EXPECT_EQ(Dialog::LanguageDialog::chosenLanguage(list, 3), L"");
  EXPECT_EQ(Dialog::LanguageDialog::chosenLanguage({L"Default"}, 0), L"");
}

TEST(OutputFileSettingDialogTest, AColourSpaceNotInTheTableShowsAutomaticAndAutomaticStoresNothing) {
  // BT.601 is in the table twice, and the lookup must return the first match, 1 and not 3.
  const std::vector<std::wstring> names{L"BT.601", L"BT.709", L"BT.601"};
  struct Case {
    const wchar_t* setting;
    int32_t index;
  };
  // The first element names its type because the element type of the braced list is deduced from
  // it.
  for (const Case& c : {Case{L"", 0}, {L"BT.601", 1}, {L"BT.709", 2}, {L"bt.709", 0}, {L"BT.2020", 0}}) {
    EXPECT_EQ(Dialog::OutputFileSettingDialog::findColorSpaceIndex(names, c.setting), c.index)
        << testing::PrintToString(std::wstring(c.setting));
  }
  EXPECT_EQ(Dialog::OutputFileSettingDialog::findColorSpaceIndex({}, L"BT.709"), 0);
  // Index 0 stands for automatic, so index n means names[n - 1]. Of the three names 1 to 3 are
  // valid; 4 and -1 give an empty name instead of reading outside the table.
  EXPECT_EQ(Dialog::OutputFileSettingDialog::colorSpaceName(names, 0), L"");
  EXPECT_EQ(Dialog::OutputFileSettingDialog::colorSpaceName(names, 2), L"BT.709");
  EXPECT_EQ(Dialog::OutputFileSettingDialog::colorSpaceName(names, 4), L"");
  EXPECT_EQ(Dialog::OutputFileSettingDialog::colorSpaceName(names, -1), L"");
}

}  // namespace
