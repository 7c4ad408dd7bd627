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
  const Case cases[] = {
      {L"16,-16", true, {16, -16}},
      {L"", true, {}},
      {L" 8 , 4", true, {8, 4}},
      {L"16,-16,x,32", false, {}},  // refused, not cut at the bad piece
      {L"1,,2", false, {}},
      {L"1,", false, {}},
      {L"3.5", false, {}},
      {L"99999999999", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> list{7};
    EXPECT_EQ(Dialog::GridDialog::parseGridText(c.text, list), c.accepted) << testing::PrintToString(std::wstring(c.text));
    if (c.accepted) {
      EXPECT_EQ(list, c.list);
    }
  }
}

TEST(CacheSizeDialogTest, TheCachesMayTakeAtMostTheInstalledMemory) {
  EXPECT_EQ(Dialog::CacheSizeDialog::memoryLimit(8192), 8192);
  EXPECT_EQ(Dialog::CacheSizeDialog::memoryLimit(65536), 65536);
  EXPECT_EQ(Dialog::CacheSizeDialog::memoryLimit(0), 16384);  // not measured
  EXPECT_EQ(Dialog::CacheSizeDialog::gpuMemoryLimit(2048), 4096);
  EXPECT_EQ(Dialog::CacheSizeDialog::gpuMemoryLimit(12288), 12288);
}

}  // namespace
