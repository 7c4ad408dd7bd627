/*
 * Checks how typed parameters move values between INI text and the variables they point to. A
 * parameter registers itself with its group on construction, and the group then loads or saves its
 * parameters under its section name. Text that cannot be converted gives the default. A binding
 * ties a group to an INI file for the length of a scope.
 */
#include "foundation/Config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/IniFile.h"

namespace {

// What a parameter of the kind reads from the text, starting from -1 with the given default.
template <typename Kind, typename T>
T readAs(const char* text, T defaultValue) {
  T target = -1;
  System::Config group("G");
  Kind p(group, "k", &target, defaultValue);
  p.read(text);
  return target;
}

struct IntCase {
  const char* text;
  int32_t expected;
};

TEST(ConfigTest, IntReadsLikeTheStandardConversion) {
  // Leading blanks and a sign are accepted and reading stops at the first character that does not
  // fit, so "1e3" gives 1 and "0x10" gives 0. A number outside 32 bits yields the default 99
  // instead of being clamped.
  const IntCase cases[] = {
      {"12px", 12},
      {" -7", -7},
      {"\t+15", 15},
      {"1e3", 1},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", 99},
      {"-2147483649", 99},
      {"99999999999", 99},
      {"abc", 99},
      {"", 99},
      {"- 5", 99},
      {"0x10", 0},
      {"007", 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ((readAs<System::Config::Int>(c.text, 99)), c.expected) << "text '" << c.text << "'";
}

struct FloatCase {
  const char* text;
  float expected;
};

TEST(ConfigTest, FloatReadsLikeTheStandardConversion) {
  // Unlike the integers, exponents and hexadecimal are understood here: "0x10" is 16. Both 1e39,
  // too large for a float, and 1e-50, too small, fall back to the default.
  const FloatCase cases[] = {
      {"1e3", 1000.0f},  {"abc", 2.5f},  {"", 2.5f},      {" 0.5x", 0.5f}, {"0x10", 16.0f},
      {"-1.25", -1.25f}, {"1e39", 2.5f}, {"1e-50", 2.5f}, {"120", 120.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((readAs<System::Config::Float>(c.text, 2.5f)), c.expected) << "text '" << c.text << "'";
  }
  EXPECT_TRUE(std::isinf(readAs<System::Config::Float>("inf", 2.5f)));
  EXPECT_TRUE(std::isnan(readAs<System::Config::Float>("nan", 2.5f)));
}

TEST(ConfigTest, WrittenForms) {
  const std::pair<float, const char*> floats[] = {
      {120.0f, "120.000000"}, {0.001f, "0.001000"}, {0.0000001f, "0.000000"}, {-2.5f, "-2.500000"}};
  for (const auto& [value, text] : floats) {
    float target = value;
    System::Config group("G");
    System::Config::Float p(group, "k", &target, 0);
    // The old content shows that writing replaces the string and does not append to it.
    std::string out = "old";
    p.write(out);
    EXPECT_EQ(out, text);
    // The written text reads back as the shown value (a tiny number thereby becomes 0).
    p.read(out);
    EXPECT_FLOAT_EQ(target, std::stof(text));
  }
  const std::pair<int32_t, const char*> ints[] = {{1920, "1920"}, {-20, "-20"}, {0, "0"}, {INT32_MIN, "-2147483648"}};
  for (const auto& [value, text] : ints) {
    int32_t target = value;
    System::Config group("G");
    System::Config::Int p(group, "k", &target, 0);
    std::string out;
    p.write(out);
    EXPECT_EQ(out, text);
  }
  std::wstring wide = L"日本語";
  System::Config group("G");
  System::Config::String s(group, "k", &wide, L"");
  std::string out;
  s.write(out);
  EXPECT_EQ(out, "日本語");
  // The literal is split because "\xffb" would be read as one hexadecimal escape. The lone 0xFF is
  // not valid UTF-8 and becomes U+FFFD.
  s.read(
      "a\xff"
      "b");
  EXPECT_EQ(wide, L"a\uFFFDb");
}

TEST(ConfigTest, ParametersKeepTheirConstructionOrderAndLeaveTargetsAlone) {
  int32_t a = 5, b = 6;
  System::Config group("G");
  System::Config::Int first(group, "first", &a, 1);
  System::Config::Int second(group, "second", &b, 2);
  ASSERT_EQ(group.parameters().size(), 2u);
  EXPECT_STREQ(group.parameters()[0]->key, "first");
  EXPECT_STREQ(group.parameters()[1]->key, "second");
  // Constructing a parameter does not store its default in the target; that waits for a load.
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
}

TEST(ConfigTest, SaveOfAGroupWithoutParametersAddsItsSection) {
  System::IniFile ini;
  System::Config group("Empty");
  group.save(ini);
  EXPECT_NE(ini.sections().findEntry("Empty"), nullptr);
}

TEST(ConfigTest, SectionGivenAfterTheBindingIsReadByTheSecondLoad) {
  System::IniFile ini;
  ini.loadMemory("[Effect.blur]\nlabel=Blur\norder=4\n");
  std::wstring label = L"untouched";
  int32_t order = -1;
  const std::string name = "Effect.blur";  // outlives the group, as the section text must
  System::Config group(nullptr);
  System::Config::String labelParam(group, "label", &label, L"");
  System::Config::Int orderParam(group, "order", &order, 0);
  {
    System::Config::Binding binding(group, ini);
    EXPECT_EQ(label, L"untouched");
    group.section = name.c_str();
    group.load(ini);
    EXPECT_EQ(label, L"Blur");
    EXPECT_EQ(order, 4);
    // Changed after the load, so the 9 found below can only come from the save made when the
    // binding ends.
    order = 9;
  }
  EXPECT_EQ(ini.getSection("Effect.blur").getValue("order").text, "9");
}

TEST(ConfigTest, ChangedDefaultIsWhatResetGives) {
  System::IniFile ini;
  ini.loadMemory("[Other]\nx=1\n");
  std::wstring exclude = L"old";
  System::Config group("Effect.blur");
  System::Config::String p(group, "PresetExclude", &exclude, L"");
  // The file has no Effect.blur section, so the load falls back to the default as it stands at
  // that moment, not as given to the constructor.
  p.defaultValue = L"X|Y";
  group.load(ini);
  EXPECT_EQ(exclude, L"X|Y");
}

}  // namespace
