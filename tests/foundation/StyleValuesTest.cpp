/*
 * Checks that a style value registered during static initialisation is cleared at once and filled
 * from the settings file when a service is built. The definitions at namespace scope rely on
 * running from top to bottom: the targets get recognisable values, the registrations clear them,
 * and the constants after that record the result before any test runs.
 */
#include "foundation/StyleValues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/FileName.h"
#include "foundation/SettingService.h"
#include "tests/support/TestSupport.h"

namespace {

// Registered from this source file during static initialisation, like any window's own style value.
int32_t g_testGap = 77;
// Must stand above the registrations: its constructor would otherwise run after them and undo the
// clearing.
std::wstring g_testLabel = L"before";
std::vector<int> g_order;
[[maybe_unused]] const bool g_registered[] = {
    Setting::registerStyleInt(g_testGap,
                              [](Setting::SettingService& s) { return s.layoutSection.get("TestGap").toInt(3); }),
    Setting::registerStyleText(
        g_testLabel, [](Setting::SettingService& s) { return s.formatSection.get("TestLabel").toString(L"none"); }),
};
const int32_t g_gapAtStart = g_testGap;
const bool g_labelEmptyAtStart = g_testLabel.empty();

TEST(StyleValuesTest, RegistrationClearsTheTarget) {
  EXPECT_EQ(g_gapAtStart, 0);
  EXPECT_TRUE(g_labelEmptyAtStart);
}

TEST(StyleValuesTest, ValuesOfAnySourceFileAreEvaluatedInRegistrationOrder) {
  const auto install = TestSupport::makeScratchFolder("style/install");
  std::filesystem::create_directories(install / "data");
  std::ofstream(install / "style.conf")
      << "[Layout]\nSettingItemHeight=18\nExplorerHeaderHeight=28\nListItemHeight=24\nTestGap=9\n"
         "[Format]\nTestLabel=gap\n";
  System::FileName::initializeVariableList(install.wstring());
  Setting::SettingService::setDesktopQuery([] { return Platform::DesktopMetrics::Metrics{}; });

  // Remembered so that the two readers pushed next can be cut off again.
  const size_t before = Setting::styleRegistry.size();
  Setting::pushStyleReader([](Setting::SettingService&) { g_order.push_back(1); });
  Setting::pushStyleReader([](Setting::SettingService&) { g_order.push_back(2); });
  ASSERT_EQ(Setting::styleRegistry.size(), before + 2);
  {
    System::Singleton<Setting::SettingService> service;
    // The file's 9 wins over the reader's default of 3.
    EXPECT_EQ(g_testGap, 9);
    EXPECT_EQ(g_testLabel, L"gap");
    EXPECT_EQ(g_order, (std::vector<int>{1, 2}));
    // The nine values of the foundation are registered ahead of the two pushed here.
    EXPECT_EQ(Setting::Style::SettingItemRowHeight, 20);
  }
  // Without this, every service built later in the same process would run the two readers and
  // append to g_order.
  Setting::styleRegistry.resize(before);
  Setting::SettingService::setDesktopQuery(nullptr);
  System::FileName::resetVariableList();
}

}  // namespace
