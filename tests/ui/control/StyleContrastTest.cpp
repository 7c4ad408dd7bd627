// The colours of the style.conf that ships beside the program: every text colour against each fill
// the interface draws that text on reaches a contrast ratio of 4.5:1 (relative luminance of sRGB).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "foundation/ColorText.h"
#include "foundation/IniFile.h"

namespace {

double linear(float channel) {
  const double c = channel;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const System::ColorRGBA& c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(const System::ColorRGBA& a, const System::ColorRGBA& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(StyleContrastTest, TheReferenceFormulaGivesTheKnownRatios) {
  EXPECT_NEAR(contrast({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0, 1e-9);
  EXPECT_NEAR(contrast({1, 1, 1, 1}, {1, 1, 1, 1}), 1.0, 1e-9);
  // #767676 on white is the usual example of a pair just above 4.5.
  const float grey = 0x76 / 255.0f;
  EXPECT_NEAR(contrast({grey, grey, grey, 1}, {1, 1, 1, 1}), 4.54, 0.01);
}

TEST(StyleContrastTest, EveryTextColourOfTheShippedStyleIsLegibleOnItsFills) {
  System::IniFile style;
  style.loadFile((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "style.conf").wstring());
  const System::IniFile::SectionRef colours = style.getSection("Color");
  // A key and which of its comma-separated colours.
  struct Colour {
    const char* key;
    size_t index = 0;
  };
  const auto read = [&](const Colour& c) {
    const std::vector<System::IniFile::VALUE> parts = colours.getValue(c.key).split(",");
    EXPECT_LT(c.index, parts.size()) << c.key;
    return parts.at(std::min(c.index, parts.size() - 1)).toRGBA();
  };
  const struct {
    Colour text, fill;
  } pairs[] = {
      // Selected text in edits and the chosen row of a list box.
      {{"Background"}, {"TextSelect"}},
      {{"Text"}, {"Background"}},
      {{"Text"}, {"Footer"}},
      {{"Text"}, {"FooterProgress", 0}},
      {{"Text"}, {"FooterProgress", 1}},
      {{"Text"}, {"TitleHeader"}},
      {{"Text"}, {"Grouping"}},
      {{"Text"}, {"GroupingHover"}},
      {{"Text"}, {"GroupingSelect"}},
      {{"Text"}, {"ButtonBody"}},
      {{"Text"}, {"ButtonBodyHover"}},
      {{"Text"}, {"ButtonBodyPress"}},
      {{"Text"}, {"ButtonBodySelect"}},
      {{"Text"}, {"Layer"}},
      {{"Text"}, {"LayerHeader"}},
      {{"Text"}, {"LayerHover"}},
      {{"Text"}, {"LayerSelect"}},
      {{"LogVerbose"}, {"Background"}},
      {{"LogInfo"}, {"Background"}},
      {{"LogPlugin"}, {"Background"}},
      {{"LogScript"}, {"Background"}},
      {{"LogWarn"}, {"Background"}},
      {{"LogError"}, {"Background"}},
  };
  for (const auto& p : pairs) {
    EXPECT_GE(contrast(read(p.text), read(p.fill)), 4.5)
        << p.text.key << " on " << p.fill.key << "[" << p.fill.index << "]";
  }
}

}  // namespace
