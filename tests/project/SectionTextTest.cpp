// The encoded form of free texts in project files.
#include "project/SectionText.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/IniFile.h"

namespace {

namespace Text = Edit::SectionText;

// The key list leaves out "a=b", "[x]" and ";c", because those are plain only as values. "100%"
// and "%en" stay as they are since only the whole prefix "%enc:" marks an encoded text.
TEST(SectionTextTest, SafeTextsAreWrittenUnchanged) {
  for (const char* text : {"", "plain", "a=b", "[x]", ";c", "100%", "%en", "名前"}) {
    EXPECT_EQ(Text::encodeValue(text), text) << text;
    EXPECT_EQ(Text::decode(text), text) << text;
  }
  for (const char* key : {"mode", "a.b", "100%", "x]", "名前"}) EXPECT_EQ(Text::encodeKey(key), key) << key;
}

TEST(SectionTextTest, UnsafeTextsAreEncodedAndReadBackExactly) {
  struct Case {
    std::string text;
    std::string value;  // the value form
    std::string key;    // the key form
  };
  // "%enc:x" holds no line break or zero byte, yet it is encoded, or decode would take the prefix
  // for its own and return "x". Inside an encoded text each percent sign becomes %25.
  const Case cases[] = {
      {"a\r\nb", "%enc:a%0D%0Ab", "%enc:a%0D%0Ab"},
      {std::string("x\0y", 3), "%enc:x%00y", "%enc:x%00y"},
      {"k=v", "k=v", "%enc:k%3Dv"},
      {"[s]", "[s]", "%enc:[s]"},
      {";c", ";c", "%enc:;c"},
      {"%enc:x", "%enc:%25enc:x", "%enc:%25enc:x"},
      {"50%\n", "%enc:50%25%0A", "%enc:50%25%0A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text::encodeValue(c.text), c.value) << c.text;
    EXPECT_EQ(Text::encodeKey(c.text), c.key) << c.text;
    EXPECT_EQ(Text::decode(Text::encodeValue(c.text)), c.text);
    EXPECT_EQ(Text::decode(Text::encodeKey(c.text)), c.text);
  }
}

TEST(SectionTextTest, EveryByteSurvivesALineOfAnIniFile) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string line = Text::encodeKey(all) + "=" + Text::encodeValue(all) + "\r\n";
  System::IniFile ini;
  // loadMemory gets a C string, so a raw zero byte would end the input there; the key "next" shows
  // that the line neither ended early nor split.
  ini.loadMemory(("[s]\r\n" + line + "next=1\r\n").c_str());
  const auto& keys = ini.getSection("s").keys();
  ASSERT_EQ(keys.size(), 2u);
  const auto* entry = keys.entries()[0];
  EXPECT_EQ(Text::decode(entry->first), all);
  EXPECT_EQ(Text::decode(entry->second.text), all);
}

TEST(SectionTextTest, ForeignPercentSequencesStayAsTheyAre) {
  EXPECT_EQ(Text::decode("%enc:%4"), "%4");
  // "%zz" has no hex digits and is kept, while the "%41" after it still becomes "A".
  EXPECT_EQ(Text::decode("%enc:%zz%41"), "%zzA");
}

}  // namespace
