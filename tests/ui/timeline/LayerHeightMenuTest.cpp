// The layer-height choice from the style's "LayerHeightMenu" entries and the steps through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "tests/support/LogCapture.h"
#include "ui/timeline/LayerHeightMenu.h"

namespace {

// The ini object ends with this call while the menu is returned by value, so the menu must stay
// usable without it.
Component::LayerHeightMenu load(const char* layout, int32_t defaultHeight = 32) {
  System::IniFile ini;
  ini.loadMemory(layout);
  return Component::LayerHeightMenu::load(ini.getSection("Layout"), defaultHeight);
}

std::vector<int32_t> heights(const Component::LayerHeightMenu& menu) {
  std::vector<int32_t> out;
  for (const auto& e : menu.entries) out.push_back(e.height);
  return out;
}

// An entry needs a label, one comma and a height of at least 1. A missing number, no comma, a
// second comma, text for the height, zero or a negative height ends the list, and valid entries
// behind it are ignored.
TEST(LayerHeightMenuTest, TheListEndsAtTheFirstEntryItCannotUse) {
  struct Case {
    const char* layout;
    std::vector<int32_t> heights;
    // The bounds include the default height as well as the entries: 16 alone gives 16..32, 40
    // alone gives 32..40, and an empty menu gives 32..32.
    int32_t smallest, largest;
  };
  const Case cases[] = {
      {"[Layout]\nLayerHeightMenu0=小,24\nLayerHeightMenu1=中,32\nLayerHeightMenu2=大,48\n", {24, 32, 48}, 24, 48},
      {"[Layout]\nLayerHeightMenu1=中,32\n", {}, 32, 32},  // no entry 0: an empty menu
      {"[Layout]\nLayerHeightMenu0=a,16\nLayerHeightMenu1=no comma\nLayerHeightMenu2=b,64\n", {16}, 16, 32},
      {"[Layout]\nLayerHeightMenu0=a,16\nLayerHeightMenu1=b,x\nLayerHeightMenu2=c,64\n", {16}, 16, 32},
      {"[Layout]\nLayerHeightMenu0=a,16\nLayerHeightMenu1=a,b,c\n", {16}, 16, 32},
      {"[Layout]\nLayerHeightMenu0=a,40\nLayerHeightMenu1=b,0\nLayerHeightMenu2=c,64\n", {40}, 32, 40},
      {"[Layout]\nLayerHeightMenu0=a,-3\n", {}, 32, 32},
      {"[Layout]\n", {}, 32, 32},
  };
  for (const Case& c : cases) {
    TestSupport::LogCapture log;
    const Component::LayerHeightMenu menu = load(c.layout);
    EXPECT_EQ(heights(menu), c.heights) << c.layout;
    EXPECT_EQ(menu.smallest, c.smallest) << c.layout;
    EXPECT_EQ(menu.largest, c.largest) << c.layout;
    EXPECT_EQ(menu.defaultHeight, 32);
  }
  const Component::LayerHeightMenu labelled = load("[Layout]\nLayerHeightMenu0=特大,64\n");
  ASSERT_EQ(labelled.entries.size(), 1u);
  EXPECT_EQ(labelled.entries[0].label, L"特大");
}

TEST(LayerHeightMenuTest, AHeightBelowOneIsReportedWhereTheListEnds) {
  // The capture has to exist before load runs, or the warning would be missed.
  TestSupport::LogCapture log;
  load("[Layout]\nLayerHeightMenu0=a,24\nLayerHeightMenu1=zero,0\n");
  const std::vector<TestSupport::LogCapture::Line> lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].type, "WARN");
  EXPECT_NE(lines[0].text.find("LayerHeightMenu1=zero,0"), std::string::npos) << lines[0].text;
}

TEST(LayerHeightMenuTest, StepsWalkTheMenuInFileOrder) {
  const Component::LayerHeightMenu sorted = load(
      "[Layout]\nLayerHeightMenu0=a,24\nLayerHeightMenu1=b,32\n"
      "LayerHeightMenu2=c,48\nLayerHeightMenu3=d,64\n");
  struct Case {
    int32_t current, steps;
    int32_t expected;
  };
  // A height not in the menu counts from its neighbours: 40 goes up to 48 or down to 32, and two
  // steps up reach 64. Steps past either end stay on the last or first entry, as 24 with 10 steps
  // gives 64.
  for (const Case& c : {Case{32, 1, 48},
                        {32, -1, 24},
                        {40, 1, 48},
                        {40, -1, 32},
                        {64, 1, 64},
                        {24, -1, 24},
                        {10, 1, 24},
                        {10, -1, 24},
                        {100, -1, 64},
                        {100, 1, 64},
                        {24, 10, 64},
                        {40, 2, 64}}) {
    // step returns an optional, so this comparison also fails when no height comes back.
    EXPECT_EQ(sorted.step(c.current, c.steps), c.expected) << c.current << " " << c.steps;
  }
  // Unsorted: by position in the file, not by size.
  const Component::LayerHeightMenu unsorted =
      load("[Layout]\nLayerHeightMenu0=a,24\nLayerHeightMenu1=b,64\nLayerHeightMenu2=c,48\n");
  // The expected values match a search for the first entry not below the current height. For 48
  // that is 64 at position 1, not the 48 behind it: a step up lands on 64, a step down on 24. From
  // 64, found exactly, a step up moves on to 48.
  EXPECT_EQ(unsorted.step(48, 1), 64);
  EXPECT_EQ(unsorted.step(48, -1), 24);
  EXPECT_EQ(unsorted.step(64, 1), 48);
  EXPECT_EQ(unsorted.step(30, 1), 64);
  EXPECT_EQ(unsorted.step(30, -1), 24);
  // An empty menu has no height to offer, so the result is empty rather than the default.
  EXPECT_FALSE(load("[Layout]\n").step(32, 1).has_value());
  // Clamping never gives less than one pixel.
  EXPECT_EQ(sorted.clamp(1000), 64);
  EXPECT_EQ(sorted.clamp(2), 24);
}

}  // namespace
