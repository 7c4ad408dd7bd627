/*
 * Checks the conversion between a decimal frame rate and a pair of rate and scale, in both
 * directions. Entries of a [FrameRate] section name preferred pairs; without a fitting entry the
 * conversion falls back to plain arithmetic. Most cases load their entries through section() and
 * pass the result to toRateScale or toFrameRate. The last test is about wildcard listing and
 * independent of the rest.
 */
#include "foundation/FrameRate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/File.h"
#include "foundation/FileName.h"
#include "tests/support/TestSupport.h"

namespace {

struct ToPair {
  double frameRate;
  Edit::RateScale expected;
};

// The ini object belongs to the caller, so that it outlives the use of the returned section. Empty
// text gives a section without keys.
System::IniFile::SectionRef section(System::IniFile& ini, const char* text) {
  ini.loadMemory(text);
  return ini.getSection("FrameRate");
}

TEST(FrameRateTest, WithoutEntriesTheDecimalPairIsReducedByTens) {
  System::IniFile ini;
  const auto none = section(ini, "");
  // The rate is taken to six decimals and only common factors of ten are cancelled: 29.97 gives
  // 2997/100, while 0.5 stays 5/10 and is not reduced to 1/2.
  const ToPair cases[] = {{29.97, {2997, 100}}, {30, {30, 1}},  {23.976, {23976, 1000}},           {0, {0, 1}},
                          {59.94, {5994, 100}}, {0.5, {5, 10}}, {12.3456789, {12345679, 1000000}}, {-25, {-25, 1}},
                          {1e4, {10000, 1}}};
  for (const auto& c : cases) EXPECT_EQ(Edit::toRateScale(c.frameRate, none), c.expected) << c.frameRate;
  EXPECT_NEAR(Edit::toFrameRate(30000, 1001, none), 29.97003, 1e-5);
  EXPECT_DOUBLE_EQ(Edit::toFrameRate(2997, 100, none), 29.97);
}

TEST(FrameRateTest, EntriesArePreferredBothWays) {
  System::IniFile ini;
  const auto rates = section(ini,
                             "[FrameRate]\n29.97=30000/1001\n60=60\nbad=1/2\n23.976=x/1001\n23.976=24000/1001\n"
                             "29.970=1/1\n59.94=60000/1001\n59.940=60000/1001\n");
  // An entry must agree to six decimals, so 29.970001 misses the 29.97 entry. A value without a
  // slash, as in "60=60", has the scale 1.
  const ToPair cases[] = {
      {29.97, {30000, 1001}}, {60, {60, 1}}, {29.970001, {29970001, 1000000}}, {59.94, {60000, 1001}}};
  for (const auto& c : cases) EXPECT_EQ(Edit::toRateScale(c.frameRate, rates), c.expected) << c.frameRate;
  // The repeated key keeps its first value, which does not read: that entry is skipped.
  EXPECT_EQ(Edit::toRateScale(23.976, rates), (Edit::RateScale{23976, 1000}));
  // The pair leads back to the key 29.97, not to the quotient 29.97003.
  EXPECT_DOUBLE_EQ(Edit::toFrameRate(30000, 1001, rates), 29.97);
  EXPECT_DOUBLE_EQ(Edit::toFrameRate(60, 1, rates), 60.0);
  // Two keys give the same pair: the first in the section's order wins.
  EXPECT_DOUBLE_EQ(Edit::toFrameRate(60000, 1001, rates), 59.94);
  EXPECT_DOUBLE_EQ(Edit::toFrameRate(24, 1, rates), 24.0);
}

TEST(FrameRateTest, FirstMatchingKeyWins) {
  System::IniFile ini;
  // "30.0" and "30" are different keys to the ini file but the same number, so both entries fit.
  const auto rates = section(ini, "[FrameRate]\n30.0=30/1\n30=30000/1000\n");
  EXPECT_EQ(Edit::toRateScale(30, rates), (Edit::RateScale{30, 1}));
}

TEST(FrameRateTest, WithoutTheSettingServiceThereAreNoEntries) {
  EXPECT_EQ(Edit::toRateScale(29.97), (Edit::RateScale{2997, 100}));
  EXPECT_DOUBLE_EQ(Edit::toFrameRate(24000, 1000), 24.0);
}

TEST(FileListTest, EnumFilesPrefixesThePatternsFolder) {
  const auto folder = TestSupport::makeScratchFolder("enum");
  for (const char* name : {"b.svg", "a.SVG", "c.txt", "d.svgz"}) std::ofstream(folder / name) << "x";
  // A folder with a fitting name must not be listed as a file.
  std::filesystem::create_directories(folder / "sub.svg");
  const std::wstring base = folder.wstring();
  const auto list = System::File::enumFiles(base + L"/*.svg");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].path, base + L"/a.SVG");
  EXPECT_EQ(list[1].path, base + L"/b.svg");
  EXPECT_TRUE(System::File::enumFiles(base + L"/missing/*.svg").empty());
}

}  // namespace
