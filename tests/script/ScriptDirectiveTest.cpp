/*
 * Feeds script headers to makeScript and checks which effect items, warnings and messages come
 * out. The "--" directive lines are read from top to bottom, and each accepted one gives an entry
 * with a key, a type code, a label and a value; describe turns the value into short text so that
 * one table can cover all kinds. Other tests cover lines that fail, keys used twice and the
 * required build. Some save the effect through memory and read it into a second one made from the
 * same text, to show that values survive.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "tests/script/ScriptEffectTestSupport.h"

namespace {

using namespace ScriptEffectTest;

// The value of an item in a short text form, by its code.
std::string describe(const Effect::EffectItem& item) {
  char text[128];
  switch (item.type) {
    case 1: {
      // The item counts in whole steps, so limits and default are divided by the scale to get the
      // script's own units: 5 steps at scale 10 print as 0.5.
      const auto& n = item.to<Effect::EffectItemNumber>();
      const double s = n.scale;
      std::snprintf(text, sizeof(text), "%g..%g=%g/%d", n.minValue / s, n.maxValue / s, n.defaultValue / s, n.scale);
      return text;
    }
    case 5:
    case 103: return item.to<Effect::EffectItemCheck>().value ? "on" : "off";
    case 7: return System::toNarrow(item.to<Effect::EffectItemText>().text);
    case 8:
    case 100:
    case 101:
    case 102: return System::toNarrow(item.to<Effect::EffectItemString>().text);
    case 9: return System::toNarrow(item.to<Effect::EffectItemFile>().path);
    case 10:
    case 16: {
      const auto& c = item.to<Effect::EffectItemColor>();
      std::snprintf(text, sizeof(text), "%02x%02x%02x%s", c.red, c.green, c.blue, c.none ? " none" : "");
      return text;
    }
    case 11: {
      const auto& select = item.to<Effect::EffectItemSelect>();
      // The chosen value comes first, then each choice as name=value, so an empty list prints the
      // value alone.
      std::string out = std::to_string(select.value);
      for (const auto& [value, name] : select.list->entries())
        out += " " + System::toNarrow(*name) + "=" + std::to_string(value);
      return out;
    }
    case 21: return std::to_string(item.to<Effect::EffectItemData>().bytes.size());
    case 23: return System::toNarrow(item.to<Effect::EffectItemFolder>().path);
    case 24: {
      std::string out;
      for (bool v : item.to<Effect::EffectItemCheckSection>().values) out += v ? "1" : "0";
      return out;
    }
    case 201: {
      std::string out;
      // Prints the labels, not the keys, of the member tracks, each with a semicolon after it.
      for (const auto* m : item.to<Effect::EffectItemNumberGroup>().members) out += System::toNarrow(m->label) + ";";
      return out;
    }
    case 203: return item.to<Effect::EffectItemGroupLabel>().folded ? "folded" : "open";
    default: return "?";
  }
}

struct Expected {
  const char* key;
  int code;
  const char* label;
  const char* value;
};

using ScriptDirectiveTest = ScriptFixture;

TEST_F(ScriptDirectiveTest, DirectiveLinesBecomeItemsInDeclarationOrder) {
  // Nearly every line tries one spelling. A directive counts only at the very start of its line:
  // the indented one, the one inside the block comment and the one after "]]" make no item, but
  // the last one does, although code stands before it. Data of size 0 makes no item either.
  const std::string text =
      "--track0:X,-100,100,0\n"
      "--track@size:Size,0,500,100,1\n"
      "--track@f:F,0,1,0.5,0.25\n"
      "--track@t:T,0,3,1.2,0.3\n"
      "--group:Move,false\n"
      "--color:0xff8000\n"
      "--color@e:Edge,nil\n"
      "--color@c:\n"
      "--check@show:Show,true\n"
      "--check@n:N,1\n"
      "--check1:Hide,0\n"
      "--checksection@s:S,true\n"
      "--select@mode:Mode=9,A=1,B=2\n"
      "--select:Mode,A=1,B,D=3\n"
      "--select@none:None\n"
      "--dialog:Size,s=10;Colour/col,rgb=0xffffff;Show/chk,f=1;\n"
      "--param:a=1;b=\"x\";t={1,2}\n"
      "--value@v:V,{1, 2, 3}\n"
      "--text@txt:T,Line1\\nLine2\n"
      "--string@str:S,a,b;ignored\n"
      "--file@path:\n"
      "--folder@dir:\n"
      "--data@buf:16\n"
      "--data@empty:0\n"
      "--track@x:X,0,10,1\n"
      "--track@y:Y,0,10,2\n"
      "--trackgroup@ x,y :Pos\n"
      "  --track@indented:I,0,1,0\n"
      "--[[\n"
      "--track@hidden:H,0,1,0\n"
      "]] --track@sameLine:S,0,1,0\n"
      "obj.ox = size\n"
      "--track@late:L,0,1,0\n";
  auto effect = makeScript(text);
  // A default that is not among the choices gives way to the first one: 9 becomes 1. A choice
  // without "=" ends the list, so D=3 is lost with B. Colours given as nil or left empty get code
  // 16 and no colour. A string ends at its semicolon. For t, the range 0 to 3 in steps of 0.3
  // makes 10 steps and the default 1.2 makes 4; at scale 3 these read as 10/3 and 4/3.
  const Expected expected[] = {
      {"track0", 1, "X", "-100..100=0/10"},
      {"@local size", 1, "Size", "0..500=100/1"},
      {"@local f", 1, "F", "0..1=0.5/4"},
      // Step 0.3 has the whole scale 3; the values are whole steps of 1/3.
      {"@local t", 1, "T", "0..3.33333=1.33333/3"},
      {"group.4Move", 203, "Move", "folded"},
      {"@local color", 10, "色", "ff8000"},
      {"@local e", 16, "Edge", "000000 none"},
      {"@local c", 16, "色", "000000 none"},
      {"@local show", 5, "Show", "on"},
      {"@local n", 103, "N", "on"},
      {"check1", 5, "Hide", "off"},
      {"@local s", 24, "S", "1"},
      {"@local mode", 11, "Mode", "1 A=1 B=2"},
      {"@local select", 11, "Mode", "1 A=1"},
      {"@local none", 11, "None", "0"},
      {"s", 100, "Size", "10"},
      {"@rgb", 10, "Colour", "ffffff"},
      {"@f", 103, "Show", "on"},
      {"a", 100, "a", "1"},
      {"b", 8, "b", "x"},
      {"t", 102, "t", "1,2"},
      {"@local v", 102, "V", "1, 2, 3"},
      {"@local txt", 7, "T", "Line1\nLine2"},
      {"@local str", 101, "S", "a,b"},
      {"@local path", 9, "ファイル", ""},
      {"@local dir", 23, "", ""},
      {"data.buf", 21, "data.buf", "16"},
      {"@local x", 1, "X", "0..10=1/10"},
      {"@local y", 1, "Y", "0..10=2/10"},
      {"x,y", 201, "Pos", "X;Y;"},
      {"@local late", 1, "L", "0..1=0/10"},
  };
  // Both sizes must match before the loop, which uses the same index for the table, the entries
  // and the item list.
  ASSERT_EQ(effect->itemCount(), std::size(expected));
  ASSERT_EQ(effect->items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.key);
    EXPECT_EQ(effect->itemKey(i), e.key);
    const Effect::EffectItem& item = effect->item(i);
    EXPECT_EQ(&item, effect->items[i]);
    EXPECT_EQ(item.type, e.code);
    EXPECT_EQ(System::toNarrow(item.label), e.label);
    EXPECT_EQ(describe(item), e.value);
  }
  const auto& number = effect->item(0).to<Effect::EffectItemNumber>();
  EXPECT_EQ(number.scale, 10);  // the default step is the single-precision 0.1
  // Lines that are passed over, such as the indented directive, cause no warning.
  EXPECT_EQ(log.count("WARN"), 0u);
}

TEST_F(ScriptDirectiveTest, AFailingLineEndsTheHeaderAndKeepsWhatWasRead) {
  struct Case {
    const char* text;
    size_t items;
    const char* error;
  };
  // check0 wants a number, so "true" stops the reading: track0 stays and track1 is never reached.
  // In the third case the four tracks are kept and just the group over them is refused.
  const Case cases[] = {
      {"--track0:A,0,1,0\n--check0:Show,true\n--track1:B,0,1,0\n", 1, "invalid stoi argument"},
      {"--track0:A,x,1,0\n", 0, "invalid stod argument"},
      {"--track@a:A,0,1,0\n--track@b:B,0,1,0\n--track@c:C,0,1,0\n--track@d:D,0,1,0\n--trackgroup@a,b,c,d:G\n", 4,
       "invalid track item name"},
      {"--data@big:1025\n", 0, "invalid data size"},
      {"--script:nothing\n--track0:A,0,1,0\n", 0, "not found script plugin."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A capture of its own for each case, so that the single warning expected below is counted for
    // this text alone.
    TestSupport::LogCapture lines;
    auto effect = makeScript(c.text, L"Bad");
    EXPECT_EQ(effect->itemCount(), c.items);
    const auto warnings = lines.texts("WARN", "Effect::ScriptEffect::makeScriptParams");
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 tests only the start of the text, so the message has to begin with
    // this heading and the script's name.
    EXPECT_EQ(warnings[0].rfind("script params load faild [Bad]\n", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(c.error), std::string::npos) << warnings[0];
    // The engine is chosen all the same.
    EXPECT_NE(effect->resource()->info.plugin, nullptr);
  }
}

TEST_F(ScriptDirectiveTest, ASelectWithoutChoicesStoresItsValueAsItIs) {
  const std::string text = "--select@s:Mode\n--track@x:X,0,100,5\n";
  auto effect = makeScript(text, L"Empty");
  ASSERT_EQ(effect->itemCount(), 2u);
  ASSERT_EQ(effect->items.size(), 2u);
  auto& select = dynamic_cast<Effect::EffectItemSelect&>(*effect->items[0]);
  EXPECT_TRUE(select.list->empty());
  // With no choices there is nothing to compare the value with, so 7 has to be kept both when it
  // is written and when it is read.
  select.value = 7;
  System::File file;
  file.openMemory();
  effect->writeEffectSection(file);
  const std::string written = file.takeMemory();
  EXPECT_NE(written.find("\r\nMode=7\r\n"), std::string::npos) << written;

  System::IniFile ini;
  // writeEffectSection writes the lines of the section but not its heading, so the heading is
  // added here for getSection to find.
  ini.loadMemory(("[Effect.0]\r\n" + written).c_str());
  auto back = makeScript(text, L"Empty");
  back->loadIniSectionParameter(ini.getSection("Effect.0"));
  EXPECT_EQ(back->item(0).to<Effect::EffectItemSelect>().value, 7);
  // The track after the select must also come back, which shows that the odd value did not disturb
  // the lines that follow.
  EXPECT_EQ(back->item(1).toString(), effect->item(1).toString());
}

// What a saved value outside the range reads back as, the header's default is from the start: the
// object shows the same before a save and after the reopen.
TEST_F(ScriptDirectiveTest, ATrackDefaultOutsideItsRangeIsHeldWithinItAndReadsBackTheSame) {
  struct Case {
    const char* line;
    const char* held;
  };
  // Default 105 in the range 0 to 10 is held at 10 and -5 at 0. A range of 0 to 0 leaves only 0,
  // and 2.5 lies inside its range and stays.
  const Case cases[] = {
      {"--track0:X,0,10,105\n", "10.0"},
      {"--track0:X,0,10,-5\n", "0.0"},
      {"--track0:X,0,0,105\n", "0.0"},
      {"--track0:X,-3,7,2.5,0.5\n", "2.5"},
  };
  for (const Case& c : cases) {
    auto effect = makeScript(c.line, L"Range");
    ASSERT_EQ(effect->itemCount(), 1u) << c.line;
    EXPECT_EQ(effect->item(0).toString(), c.held) << c.line;
    System::File file;
    file.openMemory();
    effect->writeEffectSection(file);
    const std::string written = file.takeMemory();
    System::IniFile ini;
    ini.loadMemory(("[Effect.0]\r\n" + written).c_str());
    // Made from the same header line, so it already starts with the held default; loading the
    // saved text must not move it.
    auto back = makeScript(c.line, L"Range");
    back->loadIniSectionParameter(ini.getSection("Effect.0"));
    EXPECT_EQ(back->item(0).toString(), effect->item(0).toString()) << c.line;
  }
}

TEST_F(ScriptDirectiveTest, AKeyTakenByAnotherKindOfItemIsNotTakenForTheNewKind) {
  // Each second line names the key of an item of another kind; it refers to that item and changes nothing.
  for (const char* second : {"--checksection@x:S,true\n", "--color@x:C,nil\n"}) {
    SCOPED_TRACE(second);
    auto effect = makeScript(std::string("--track@x:X,0,100,5\n") + second, L"Taken");
    // Two entries but one item: the second directive still takes a place in the count, and that
    // place leads to the first item.
    ASSERT_EQ(effect->itemCount(), 2u);
    EXPECT_EQ(&effect->item(1), &effect->item(0));
    EXPECT_EQ(effect->item(0).type, 1);
    // Compared with a script that has the first line alone, so any change made by the second line
    // would show.
    EXPECT_EQ(effect->item(0).toString(), makeScript("--track@x:X,0,100,5\n", L"One")->item(0).toString());
  }
}

TEST_F(ScriptDirectiveTest, TakenKeysInvalidNamesAndTheRequiredBuild) {
  // The bad name costs just its own line: a warning is logged, and the information and require
  // lines after it are still read. The information line has to come first for "About" to appear in
  // the message.
  auto effect = makeScript(
      "--track@a:First,0,1,0\n--check@a:Second,true\n--track@bad name:B,0,1,0\n--information:About\n"
      "--require:2003701\n--require:2003701\n",
      L"Needs");
  // The second directive of a key refers to the first item and makes none.
  ASSERT_EQ(effect->itemCount(), 2u);
  EXPECT_EQ(effect->items.size(), 1u);
  EXPECT_EQ(&effect->item(1), &effect->item(0));
  EXPECT_EQ(log.count("WARN", "Effect::ScriptEffect::makeScriptParams", "invalid script variable name [bad name]"), 1u);
  // Two identical require lines lead to a single message.
  ASSERT_EQ(messages.errors.size(), 1u);
  EXPECT_EQ(messages.errors[0], L"スクリプトはこの本体バージョンをサポートしていません\n\n[Script]\nNeeds\nAbout");
  EXPECT_EQ(effect->resource()->info.information, L"About");

  // 2003700 is accepted where 2003701 was refused, so these two lines mark the exact limit.
  makeScript("--require:2003700\n", L"Fits");
  EXPECT_EQ(messages.errors.size(), 1u);

  // "--filter" marks only filters; an input script ignores it.
  EXPECT_TRUE(makeScript("--filter\n", L"F")->filterObject);
  EXPECT_FALSE(makeScript<Effect::ScriptInput>("--filter\n", L"I")->filterObject);
}

}  // namespace
