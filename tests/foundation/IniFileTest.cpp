/*
 * Checks how IniFile parses, merges, converts and saves, and how Config ties variables to its
 * keys. Text goes in through loadMemory or loadFile, is looked up by section and key, and is then
 * converted or written back. Parsing is lenient: a bad line is skipped with a warning, which the
 * fixture collects. Conversion is strict: a bad value throws, with a note that says where it came
 * from.
 */
#include "foundation/IniFile.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/Config.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// At namespace scope so that the log sink, a lambda without captures, can reach it.
std::vector<std::string> g_warnings;

// Collects warnings and provides a scratch folder for each test. The log sink is process-wide, so
// TearDown must put the default back, or the warnings of later tests would end up here.
class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    g_warnings.clear();
    System::Log::setSink([](const System::Log::Type& t, const char*, const char* text) {
      // Log types are told apart by the address of the object, not by a value.
      if (&t == &System::Log::WARN) g_warnings.push_back(text);
    });
    folder = TestSupport::makeScratchFolder("ini");
  }
  void TearDown() override { System::Log::setSink(System::Log::defaultSink); }

  // Binary mode keeps the line endings exactly as the test spells them.
  std::wstring write(const std::string& name, const std::string& content) {
    std::ofstream(folder / name, std::ios::binary) << content;
    return (folder / name).wstring();
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  fs::path folder;
};

TEST_F(IniFileTest, KeyLineForms) {
  System::IniFile ini;
  // Only the first '=' separates, and blanks are kept on both sides: the first line has the key
  // "key " and the value " value". An empty key is legal.
  ini.loadMemory("[s]\nkey = value\na=b=c\n=x\nempty=\n");
  const auto s = ini.getSection("s");
  EXPECT_EQ(s.getValue("key ").text, " value");
  EXPECT_EQ(s.getValue("a").text, "b=c");
  EXPECT_EQ(s.getValue("").text, "x");
  EXPECT_EQ(s.getValue("empty").text, "");
  EXPECT_TRUE(g_warnings.empty());
}

TEST_F(IniFileTest, LineEndingsAndIllegalLines) {
  // Lines end at \n alone. Carriage returns just before it are dropped, but one inside a line
  // stays part of the key. The line starting with ';' is skipped silently, and x=1 is illegal
  // because no section has begun.
  const std::wstring path =
      write("a.ini", "x=1\n[a]\r\nk1=1\r\r\nk2=2\nmid\rdle=3\n;c=4\n []\n[]\nz=5\n[a]\nk1=again\n");
  System::IniFile ini;
  ini.loadFile(path);
  const auto a = ini.getSection("a");
  EXPECT_EQ(a.getValue("k1").text, "1");
  EXPECT_EQ(a.getValue("k2").text, "2");
  EXPECT_EQ(a.getValue("mid\rdle").text, "3");
  EXPECT_EQ(a.getValue("k1").line, 3);
  // findValue gives an empty value for an absent key, where getValue would throw.
  EXPECT_EQ(a.findValue(";c").text, "");
  EXPECT_NE(ini.sections().find(""), nullptr);  // "[]" made an empty-named section
  ASSERT_EQ(g_warnings.size(), 4u);
  EXPECT_EQ(g_warnings[0], "ini file line illegal format. file=" + System::toNarrow(path) + "(line 1)");
  // The leading blank keeps this line from being a section header, and without '=' it is no key
  // line either.
  EXPECT_EQ(g_warnings[1], "ini file line illegal format. file=" + System::toNarrow(path) + "(line 7)");  // " []"
  // A key after "[]" is refused as if no section had begun, although the empty-named section
  // exists.
  EXPECT_EQ(g_warnings[2], "ini file line illegal format. file=" + System::toNarrow(path) + "(line 9)");  // after []
  // The second [a] continues the first one. The value already there stays, so k1 is still "1".
  EXPECT_EQ(g_warnings[3],
            "ini file parameter duplicate key? file=" + System::toNarrow(path) + "(line 11) section=a key=k1");
}

TEST_F(IniFileTest, ByteOrderMarkIsNotSkipped) {
  System::IniFile ini;
  // The mark makes the first line something other than a section header, so LogWarn stands outside
  // any section. That gives the two warnings; reading recovers at [Next].
  ini.loadMemory("\xEF\xBB\xBF[Color]\nLogWarn=ffffff\n[Next]\nk=v\n");
  EXPECT_EQ(ini.getSection("Color").keys().size(), 0u);
  EXPECT_EQ(ini.getSection("Next").getValue("k").text, "v");
  EXPECT_EQ(g_warnings.size(), 2u);
}

TEST_F(IniFileTest, MergeKeepsFirstFileValues) {
  const std::wstring user = write("user.conf", "[Color]\nA=111111\n");
  const std::wstring installed = write("install.conf", "[Color]\nA=222222\nB=333333\n[Font]\nF=x\n");
  System::IniFile ini;
  ini.loadFile(user);
  // The file loaded first wins and the merged one only fills gaps, so the user's file must come
  // first. A key present in both is no duplicate here and gives no warning, and path() keeps
  // naming the first file.
  ini.loadFile(installed, {.merge = true});
  EXPECT_EQ(ini.getSection("Color").getValue("A").text, "111111");
  EXPECT_EQ(ini.getSection("Color").getValue("B").text, "333333");
  EXPECT_EQ(ini.getSection("Font").getValue("F").text, "x");
  EXPECT_EQ(ini.path(), user);
  EXPECT_TRUE(g_warnings.empty());
}

TEST_F(IniFileTest, Conversions) {
  System::IniFile ini;
  ini.loadMemory(
      "[v]\npx=12px\nneg= -7\nabc=abc\nbig=99999999999\nf=1e3\nhex=0x10\ncol= ff8000 \ncola=ff800080\n"
      "short=fff\ntiny=1e-60\n");
  const auto v = ini.getSection("v");
  // The number ends at the first character that does not belong to it, so a unit such as "px" does
  // no harm.
  EXPECT_EQ(v.getValue("px").toInt(), 12);
  EXPECT_EQ(v.getValue("neg").toInt(), -7);
  EXPECT_EQ(v.findValue("missing").toInt(5), 5);
  EXPECT_EQ(v.getValue("f").toFloat(), 1000.0f);
  EXPECT_EQ(v.getValue("hex").toFloat(), 16.0f);
  EXPECT_EQ(v.getValue("f").toDouble(), 1000.0);
  EXPECT_EQ(v.getValue("abc").toString(), L"abc");
  EXPECT_EQ(v.findValue("missing").toString(L"d"), L"d");
  // Each pair of digits is divided by 255, so "80" gives 128/255. With six digits alpha is 1; an
  // eighth and seventh digit supply it.
  EXPECT_EQ(v.getValue("col").toRGBA(), (System::ColorRGBA{1.0f, 128 / 255.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(v.getValue("cola").toRGBA().a, 128 / 255.0f);
  const System::ColorRGBA def{0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(v.findValue("missing").toRGBA(def), def);

  struct Failure {
    std::function<void()> call;
    std::string message;
  };
  // A default stands in only for a missing value. One that is present but malformed or out of
  // range throws even with a default, and the message then lacks "or undefined".
  const Failure failures[] = {
      {[&] { v.getValue("abc").toInt(); }, "ini file parameter invalid format(int) or undefined."},
      {[&] { v.findValue("missing").toInt(); }, "ini file parameter invalid format(int) or undefined."},
      {[&] { v.getValue("abc").toInt(5); }, "ini file parameter invalid format(int)."},
      {[&] { v.getValue("big").toInt(5); }, "ini file parameter invalid format(int)."},
      {[&] { v.getValue("abc").toFloat(); }, "ini file parameter invalid format(float) or undefined."},
      {[&] { v.getValue("tiny").toFloat(1.0f); }, "ini file parameter invalid format(float)."},
      {[&] { v.getValue("abc").toDouble(); }, "ini file parameter invalid format(double) or undefined."},
      {[&] { v.findValue("missing").toString(); }, "ini file parameter invalid format(UTF8) or undefined."},
      {[&] { v.getValue("short").toRGBA(); }, "ini file parameter invalid format(RGB) or undefined."},
      {[&] { v.getValue("short").toRGBA(def); }, "ini file parameter invalid format(RGB)."},
      {[&] { v.getValue("missing"); }, "ini file parameter undefined."},
  };
  for (const Failure& f : failures) {
    try {
      f.call();
      ADD_FAILURE() << "no error for " << f.message;
    } catch (const std::exception& e) {
      // Compares the start only, because the note after it depends on where the value came from.
      EXPECT_EQ(std::string(e.what()).rfind(f.message + "\n\n[Note]\n", 0), 0u) << e.what();
    }
  }
}

TEST_F(IniFileTest, ContextTexts) {
  const std::wstring path = write("style.conf", "[Color]\n\n\n\n\n\n\n\n\n\n\nLogWarn=zz\nList=1,,2%\n");
  System::IniFile ini;
  ini.loadFile(path);
  const std::string p = System::toNarrow(path);
  const auto& warn = ini.getSection("Color").getValue("LogWarn");
  EXPECT_EQ(System::toNarrow(warn.getContextText(0)), "file=" + p + "(line 12) section=Color key=LogWarn");
  // A value added in memory has no line in the file, so its context leaves the line number out.
  auto& added = ini.getOrAddValue("Color", "Added");
  EXPECT_EQ(System::toNarrow(added.getContextText(0)), "file=" + p + " section=Color key=Added");

  System::IniFile memory;
  memory.loadMemory("[Color]\nLogWarn=x\n");
  // Without a file name the context starts with the blank that normally follows it.
  EXPECT_EQ(memory.getSection("Color").getValue("LogWarn").getContextText(0), L" section=Color key=LogWarn");
  EXPECT_EQ(memory.getSection("Color").getContextText("K"), L" section=Color key=K");

  // Pieces of a split name the value they came from; a '%' stays as it is.
  const auto pieces = ini.getSection("Color").getValue("List").split(",");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].text, "");
  EXPECT_EQ(pieces[2].toInt(), 2);
  try {
    pieces[1].toInt();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("(line 13) section=Color key=List"), std::string::npos) << e.what();
  }
  // Splitting an empty value gives one piece, not none.
  const auto one = memory.getOrAddValue("x", "y").split(",");
  EXPECT_EQ(one.size(), 1u);
}

TEST_F(IniFileTest, IndexedSectionAndAddedValues) {
  System::IniFile ini;
  ini.loadMemory("[shortcut.0]\nk=v\n");
  // The section name is put together from the name, a dot and the index, here "shortcut.0".
  EXPECT_EQ(ini.getIndexedSection("shortcut", 0).getValue("k").text, "v");
  // Asking for an unknown section does not create it: the saved text below has no [nothing].
  EXPECT_TRUE(ini.getSection("nothing").keys().empty());
  // The key is added with an empty text. The default 200 is only returned, not stored, so the file
  // gets "MaxViewLine=".
  EXPECT_EQ(ini.getOrAddValue("Logger", "MaxViewLine").toInt(200), 200);
  const fs::path out = folder / "out.ini";
  ini.Save(out.wstring());
  // Saving writes \r\n even though the text was loaded with \n.
  EXPECT_EQ(read(out), "[shortcut.0]\r\nk=v\r\n[Logger]\r\nMaxViewLine=\r\n");
}

TEST_F(IniFileTest, RoundTripKeepsUnknownKeysAndOrder) {
  const std::wstring path =
      write("kinelo2.ini", "[Logger]\r\nMaxViewLine=50\r\nUnknown=kept\r\n[Other]\r\nz=1\r\na=2\r\n");
  {
    System::IniFile ini;
    ini.loadFile(path);
    // The file is written by the destructor, so the block has to end before the content is
    // compared.
    ini.saveOnDestroy = true;
    int32_t maxView = 0;
    System::Config group("Logger");
    // Both entries share one variable and load in order: the first sets 50, then the second finds
    // no key and sets its default 5. Saving therefore writes 5 under both keys. The new key goes
    // to the end of its own section, before [Other].
    System::Config::Int p(group, "MaxViewLine", &maxView, 200);
    System::Config::Int q(group, "MaxFileNum", &maxView, 5);
    group.load(ini);
    group.save(ini);
  }
  EXPECT_EQ(read(path), "[Logger]\r\nMaxViewLine=5\r\nUnknown=kept\r\nMaxFileNum=5\r\n[Other]\r\nz=1\r\na=2\r\n");
}

TEST_F(IniFileTest, FailedSaveLeavesTheOldFile) {
  const std::wstring path = write("keep.ini", "[a]\r\nb=c\r\n");
  // Without write permission on the folder no new file can be created or renamed in it, even
  // though the target itself is writable.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  System::IniFile ini;
  ini.loadMemory("[new]\nx=y\n");
  // Root is not bound by the permissions, so for root the save would not fail and is left out.
  const bool root = ::geteuid() == 0;
  if (!root) {
    EXPECT_THROW(ini.Save(path), std::exception);
  }
  // Restored before anything else, as the scratch folder would otherwise stay read-only.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(read(path), "[a]\r\nb=c\r\n");
  // A save into a folder that does not exist fails and writes nothing.
  EXPECT_THROW(ini.Save((folder / "missing" / "x.ini").wstring()), std::exception);
}

TEST_F(IniFileTest, ColorText) {
  EXPECT_EQ(System::toColorHexText(255, 128, 0), "ff8000");
  uint8_t r = 1, g = 2, b = 3;
  // Text that is too short leaves the three bytes untouched and does not throw, so the sum is
  // still 1+2+3. parseColorHexText throws for the same text.
  System::parseColorHexBytes("12345", r, g, b);
  EXPECT_EQ(r + g + b, 6);
  System::parseColorHexBytes(L" 0a0b0c ", r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(b, 12);
  EXPECT_THROW(System::parseColorHexBytes("   ", r, g, b), std::exception);
  EXPECT_THROW(System::parseColorHexText("12345"), std::exception);
  EXPECT_EQ(System::toColorHexText(255, 128, 0, 0x80), "ff800080");
  EXPECT_EQ(System::parseColorHexText(" FF800080 "), (System::ColorRGBA{1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f}));
  // Anything but hexadecimal digits between the blanks is no colour, whatever strtol would make of it.
  for (const char* text : {"zzzzzz", "-f-f-f", "0x0x0x", "+f+f+f", "ff f00", "f\tf800", "ff800x"}) {
    EXPECT_THROW(System::parseColorHexText(text), std::exception) << text;
    EXPECT_THROW(System::parseColorHexBytes(text, r, g, b), std::exception) << text;
  }
  EXPECT_THROW(System::parseColorHexText(L"-f-f-f"), std::exception);
  EXPECT_THROW(System::parseColorHexText("0x0x0x0x"), std::exception);
  try {
    System::parseColorHexText("");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "RGB argument is invalid.");
  }
}

TEST_F(IniFileTest, ConfigKinds) {
  System::IniFile ini;
  ini.loadMemory("[Edit]\nI1=12px\nI2= -7\nI3=1e3\nI4=99999999999\nF1=1e3\nF2=abc\nS1=\nEmpty=\nF3=\n");
  int32_t i1, i2, i3, i4, missing;
  float f1, f2, f3;
  std::wstring s1;
  System::Config group("Edit");
  // Each entry attaches itself to the group in its constructor; load and save of the group then go
  // through all of them. Config forgives more than the conversions above: unreadable or
  // overflowing text gives the default.
  System::Config::Int p1(group, "I1", &i1, 0), p2(group, "I2", &i2, 0), p3(group, "I3", &i3, 0),
      p4(group, "I4", &i4, 42), p5(group, "Missing", &missing, 3);
  System::Config::Float q1(group, "F1", &f1, 0), q2(group, "F2", &f2, 2.5f), q3(group, "F3", &f3, 0.25f);
  System::Config::String r1(group, "S1", &s1, L"default");
  // The default is read at load time, so it can still be changed after the entry was made: 8 is
  // used, not 3.
  p5.defaultValue = 8;
  group.load(ini);
  EXPECT_EQ(i1, 12);
  EXPECT_EQ(i2, -7);
  // Reading stops at the 'e', so "1e3" is 1 for an integer but 1000 for a float.
  EXPECT_EQ(i3, 1);
  EXPECT_EQ(i4, 42);
  EXPECT_EQ(missing, 8);
  EXPECT_EQ(f1, 1000.0f);
  EXPECT_EQ(f2, 2.5f);
  EXPECT_EQ(f3, 0.25f);
  // An empty text is a valid string and does not bring the default, unlike the empty F3.
  EXPECT_EQ(s1, L"");
  f1 = 0.001f;
  f2 = 0.0000001f;
  group.save(ini);
  EXPECT_EQ(ini.getSection("Edit").getValue("F1").text, "0.001000");
  // Floats are saved with six decimals, so a smaller value is stored as zero.
  EXPECT_EQ(ini.getSection("Edit").getValue("F2").text, "0.000000");
  EXPECT_EQ(ini.getSection("Edit").getValue("Missing").text, "8");

  // Another group on the same section touches only its own keys; a null section is off.
  int32_t other = 0;
  System::Config second("Edit");
  System::Config::Int o(second, "Other", &other, 11);
  { System::Config::Binding binding(second, ini); }
  // Binding did both steps: it loaded the default 11 into the variable, and saved it when its
  // block ended.
  EXPECT_EQ(ini.getSection("Edit").getValue("Other").text, "11");
  EXPECT_EQ(ini.getSection("Edit").getValue("I1").text, "12");
  System::Config off(nullptr);
  int32_t untouched = 77;
  System::Config::Int u(off, "I1", &untouched, 0);
  off.load(ini);
  // The variable keeps 77 and does not even receive the default 0.
  EXPECT_EQ(untouched, 77);
}

TEST_F(IniFileTest, ConfigWithoutSectionAddsNothingOnLoad) {
  System::IniFile ini;
  int32_t v = 0;
  System::Config group("Undo");
  System::Config::Int p(group, "UndoMax", &v, 100);
  group.load(ini);
  EXPECT_EQ(v, 100);
  // Loading applies the default but creates no section; only the save below does.
  EXPECT_TRUE(ini.sections().empty());
  group.save(ini);
  EXPECT_EQ(ini.getSection("Undo").getValue("UndoMax").text, "100");
}

}  // namespace
