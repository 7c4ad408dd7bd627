// The encoded form of keys and values in ini-style files, and the ini reader and writers using it.
#include "foundation/IniText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace {

namespace Text = System::IniText;
namespace fs = std::filesystem;

// Texts that must come out of both encodeValue and decode untouched. "%en" is only the beginning
// of the marker "%enc:", and the percent sign in "100%" belongs to no marker, so neither counts as
// encoded.
TEST(IniTextTest, SafeTextsAreWrittenUnchanged) {
  for (const char* text : {"", "plain", "a=b", "[x]", ";c", "100%", "%en", "名前"}) {
    EXPECT_EQ(Text::encodeValue(text), text) << text;
    EXPECT_EQ(Text::decode(text), text) << text;
  }
  // Keys are stricter than values: "a=b", "[x]" and ";c" pass above but are missing here, because
  // as keys they take the encoded form. A closing bracket as in "x]" does not matter.
  for (const char* key : {"mode", "a.b", "100%", "x]", "名前"}) EXPECT_EQ(Text::encodeKey(key), key) << key;
}

// For "[s]" and ";c" the marker alone is enough, since the line then no longer begins with '[' or
// ';'. A text that already starts with "%enc:" has to be encoded too, or decode would strip a
// marker that belongs to the text.
TEST(IniTextTest, UnsafeTextsAreEncodedAndReadBackExactly) {
  struct Case {
    std::string text;
    std::string value;  // the value form
    std::string key;    // the key form
  };
  // A percent sign is escaped only once something else forces the encoded form: "50%\n" becomes
  // "50%25%0A" behind the marker. The explicit length 3 keeps the NUL, at which the plain
  // constructor would stop.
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

TEST(IniTextTest, EveryByteSurvivesALineOfAnIniFile) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string line = Text::encodeKey(all) + "=" + Text::encodeValue(all) + "\r\n";
  System::IniFile ini;
  // loadMemory takes a C string, so a raw NUL byte would end the text early. The key "next" proves
  // that the encoded line ended where it should and swallowed nothing.
  ini.loadMemory(("[s]\r\n" + line + "next=1\r\n").c_str());
  const auto& keys = ini.getSection("s").keys();
  ASSERT_EQ(keys.size(), 2u);
  const auto* entry = keys.entries()[0];
  EXPECT_EQ(entry->first, all);  // the reader decodes
  EXPECT_EQ(entry->second.text, all);
}

TEST(IniTextTest, SavedKeysAndValuesCannotAddLinesAndReadBackExactly) {
  const fs::path folder = TestSupport::makeScratchFolder("ini-text");
  // Written raw, this name would add a section "Other" and a key "Injected" to the file.
  const std::string name = "/home/user/two\nlines.knp2\r\n[Other]\r\nInjected=1";
  System::IniFile ini;
  ini.getOrAddValue("History", "1").text = name;
  // This value looks encoded but is plain text, and has to come back as "%enc:%41", not as "A".
  ini.getOrAddValue("History", "k=\ney").text = "%enc:%41";
  ini.getOrAddValue("History", "plain").text = "a=b";
  ini.Save((folder / "saved.ini").wstring());
  {
    System::File file;
    file.open((folder / "written.ini").wstring(), 1);
    // writeValue puts out just the entry, so the section header is written by hand; its 9
    // characters plus CR LF make 11 bytes.
    file.write("[History]\r\n", 11);
    System::IniFile::writeValue(file, "1", System::toWide(name));
    System::IniFile::writeValue(file, "x\ny", L"%enc:%41");
    file.close();
  }
  for (const char* written : {"saved.ini", "written.ini"}) {
    System::IniFile back;
    back.loadFile((folder / written).wstring());
    EXPECT_EQ(back.sections().size(), 1u) << written;
    const System::IniFile::SectionRef section = back.getSection("History");
    EXPECT_EQ(section.getValue("1").text, name) << written;
    EXPECT_EQ(section.keys().size(), written == std::string("saved.ini") ? 3u : 2u) << written;
  }
  System::IniFile saved;
  saved.loadFile((folder / "saved.ini").wstring());
  EXPECT_EQ(saved.getSection("History").getValue("k=\ney").text, "%enc:%41");
  EXPECT_EQ(saved.getSection("History").getValue("plain").text, "a=b");
}

TEST(IniTextTest, ASectionNameWithALineFeedIsRefusedAndTheFileKept) {
  const fs::path folder = TestSupport::makeScratchFolder("ini-section");
  const std::wstring path = (folder / "kept.ini").wstring();
  System::IniFile ini;
  ini.getOrAddValue("History", "1").text = "first";
  ini.Save(path);
  // Inside brackets this name would read back as a section "a", an entry "trust=1" and a section
  // "b". Save has to throw before it touches the existing file, which the reload below confirms.
  ini.getOrAddValue("a]\ntrust=1\n[b", "x").text = "y";
  EXPECT_THROW(ini.Save(path), System::Error);
  System::IniFile back;
  back.loadFile(path);
  EXPECT_EQ(back.sections().size(), 1u);
  EXPECT_EQ(back.getSection("History").getValue("1").text, "first");

  // A CR inside the brackets reads back as it is.
  System::IniFile carriage;
  carriage.getOrAddValue("a\rb", "k").text = "v";
  carriage.Save(path);
  back.loadFile(path);
  EXPECT_EQ(back.getSection("a\rb").getValue("k").text, "v");
}

// An escape needs two hex digits. "%4" has one and "%zz" has none, so both stay literally, while
// the marker is still removed and a valid "%41" after them still becomes "A".
TEST(IniTextTest, ForeignPercentSequencesStayAsTheyAre) {
  EXPECT_EQ(Text::decode("%enc:%4"), "%4");
  EXPECT_EQ(Text::decode("%enc:%zz%41"), "%zzA");
}

}  // namespace
