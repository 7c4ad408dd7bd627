/*
 * Checks the basic effect items, mostly through the interface they share: reading and writing
 * text, clone, copyValue, equals and createControl. The kRoundTrips table makes an item of each
 * listed kind through a callback and drives both the round trip test and the clone test, so a new
 * row is covered by both. The later tests fix rules of single kinds, such as legacy forms,
 * escapes, undo snapshots and choice lists. An item enters its pointer in the EffectItemList given
 * to its constructor, so the tests keep that list alive next to the item. Translators and colour
 * overrides are local objects passed by pointer and must outlast their use.
 */
#include "effect/EffectItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "effect/TextTranslator.h"
#include "foundation/FileName.h"
#include "tests/effect/EffectTestSupport.h"

namespace {

using Effect::EffectItem;
using Effect::EffectItemList;
using Factory = std::function<std::unique_ptr<EffectItem>(EffectItemList&)>;

// Each call builds a new list, so a test may change it, for instance by setting
// translationContext, without affecting another test.
std::shared_ptr<Effect::EffectItemSelect::SharedList> blendList() {
  auto list = std::make_shared<Effect::EffectItemSelect::SharedList>();
  list->add(0, L"通常");
  list->add(1, L"加算");
  list->add(2, L"減算");
  list->add(5, L"加算");  // a repeated name keeps its smaller value
  return list;
}

// One kind: how to make it, and texts it reads and what it writes after reading them.
struct RoundTrip {
  const char* kind;
  // Receives the list that the new item enters itself in; the tests pass a fresh one for each
  // item.
  Factory make;
  const char* text;
  // Differs from the input where the kind normalises what it reads, for example "7" to "1" for a
  // check.
  const char* written;
};

// Numbers skip leading blanks, accept a sign and stop at the first other character, so "  +42px"
// is 42; the limits 0 and 10 are not applied. In the escaped text a doubled backslash becomes one,
// but a backslash before "x" or at the end stands for itself and is doubled when written. The data
// text "0x1f" is read in pairs: "0x" ends at the x and gives 00, then "1f" gives 1f. In a check
// section any non-zero number counts as on, so 0.5 and -2 are both written as 1.
const RoundTrip kRoundTrips[] = {
    {"integer", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemInteger>(l, L"i", 3, 0, 10); }, "-5",
     "-5"},
    {"integer with blanks and tail",
     [](EffectItemList& l) { return std::make_unique<Effect::EffectItemInteger>(l, L"i", 3, 0, 10); }, "  +42px", "42"},
    {"check on", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemCheck>(l, L"c", false); }, "7", "1"},
    {"check off", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemCheck>(l, L"c", true); }, "0", "0"},
    {"check button",
     [](EffectItemList& l) { return std::make_unique<Effect::EffectItemCheckButton>(l, L"b", false, 0, 0.333f); }, "1",
     "1"},
    {"script check", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemCheckInteger>(l, L"c", false); },
     "1", "1"},
    {"select", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemSelect>(l, L"s", 0, blendList()); },
     "減算", "減算"},
    {"select button",
     [](EffectItemList& l) {
       // The name read by this row belongs to the values 1 and 5. Reading picks 1, and since both
       // have the same name the written text matches either way.
       return std::make_unique<Effect::EffectItemSelectButton>(l, L"s", 0, blendList(), 0.5f, 1.0f);
     },
     "加算", "加算"},
    {"text with escapes", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemText>(l, L"t", L""); },
     "a\\\\n\\nb\\x\\", "a\\\\n\\nb\\\\x\\\\"},
    {"string", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemString>(l, L"s", L""); },
     "日本語 text", "日本語 text"},
    {"file", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemFile>(l, L"f", L"", nullptr); },
     "/tmp/a b.png", "/tmp/a b.png"},
    {"folder", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemFolder>(l, L"d", L""); }, "/tmp/dir",
     "/tmp/dir"},
    {"colour", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemColor>(l, L"c", 0); }, "  ff8000 ",
     "ff8000"},
    {"colour none", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemColor>(l, L"c", 0x123456, 16); },
     "", ""},
    {"data", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemData>(l, L"d", 3, nullptr); }, "00A1fF",
     "00a1ff"},
    {"data pair ended early",
     [](EffectItemList& l) { return std::make_unique<Effect::EffectItemData>(l, L"d", 2, nullptr); }, "0x1f", "001f"},
    {"check section", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemCheckSection>(l, L"s"); },
     "1,0,0.5,-2", "1,0,1,1"},
    {"check section empty", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemCheckSection>(l, L"s"); },
     "", ""},
    {"button",
     [](EffectItemList& l) { return std::make_unique<Effect::EffectItemButton>(l, L"b", nullptr, 0.0f, 1.0f); },
     "ignored", ""},
    {"group label", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemGroupLabel>(l, L"g"); },
     "ignored", ""},
};

TEST(EffectItemTest, TextRoundTripOfEveryKind) {
  for (const RoundTrip& k : kRoundTrips) {
    // Declared before the item and therefore destroyed after it, so the list outlives the item
    // that is entered in it.
    EffectItemList owner;
    std::unique_ptr<EffectItem> item = k.make(owner);
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(owner.size(), 1u) << k.kind;
    EXPECT_EQ(owner[0], item.get());
    item->fromString(k.text);
    const std::string written = item->toString();
    EXPECT_EQ(written, k.written) << k.kind;
    // What is written reads back to an equal value.
    EffectItemList other;
    // A new item with the factory's initial value, so equality below can come only from the text
    // just read.
    std::unique_ptr<EffectItem> back = k.make(other);
    back->fromString(written);
    EXPECT_TRUE(back->equals(*item)) << k.kind;
    EXPECT_EQ(back->toString(), written) << k.kind;
  }
}

TEST(EffectItemTest, CloneCopiesTypeLabelFlagsAndValueAndBelongsToNoEffect) {
  for (const RoundTrip& k : kRoundTrips) {
    EffectItemList owner;
    std::unique_ptr<EffectItem> item = k.make(owner);
    // Reading a text first moves most kinds away from their initial value, so a clone that merely
    // repeated the construction would be noticed.
    item->fromString(k.text);
    item->reportsEvents = true;
    item->hidden = true;
    std::unique_ptr<EffectItem> copy = item->clone();
    // Still one entry: a clone does not join the list of the original.
    EXPECT_EQ(owner.size(), 1u) << k.kind;
    EXPECT_EQ(copy->type, item->type) << k.kind;
    EXPECT_EQ(copy->label, item->label) << k.kind;
    // notStored was left unset on the original, so this also catches a clone that sets flags
    // without looking at them.
    EXPECT_TRUE(copy->reportsEvents && copy->hidden && !copy->notStored) << k.kind;
    EXPECT_TRUE(copy->equals(*item)) << k.kind;
    // For a reference to a polymorphic class typeid gives the dynamic type, so a clone reduced to
    // a base class would fail here.
    const Effect::EffectItem &made = *copy, &original = *item;
    EXPECT_EQ(typeid(made), typeid(original)) << k.kind;
  }
}

TEST(EffectItemTest, CopyValueLeavesTypeLabelAndFlagsAlone) {
  EffectItemList owner;
  Effect::EffectItemInteger a(owner, L"a", 1, -10, 10);
  // Value, limits, type and the hidden flag all differ from those of the first item, so each line
  // below shows whether that member was copied. The limits go along with the value, while type,
  // label and flags stay.
  Effect::EffectItemInteger b(owner, L"b", 7, 0, 100, 200);
  b.hidden = true;
  EXPECT_FALSE(a.equals(b));
  a.copyValue(b);
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.value, 7);
  EXPECT_EQ(a.minValue, 0);
  EXPECT_EQ(a.maxValue, 100);
  EXPECT_EQ(a.type, 0);
  EXPECT_EQ(a.label, L"a");
  EXPECT_FALSE(a.hidden);
  // Only the value counts for equality.
  b.maxValue = 5;
  EXPECT_TRUE(a.equals(b));
}

// A failing read must be all or nothing: the new value is stored after the whole text has been
// understood.
TEST(EffectItemTest, TextsThatFailLeaveTheItemAsItWas) {
  struct Case {
    const char* kind;
    Factory make;
    const char* initial;
    const char* text;
    const char* message;
  };
  // 2147483648 is one more than a 32-bit signed integer can hold. "10zz30" and "1,,0" start with a
  // valid part, so they would expose a reader that stores as it goes along. For a colour, blanks
  // alone are an error, although an empty text is accepted and means no colour.
  const Case cases[] = {
      {"integer no digits",
       [](EffectItemList& l) { return std::make_unique<Effect::EffectItemInteger>(l, L"i", 3, 0, 9); }, "3", "abc",
       "invalid stoi argument"},
      {"integer too large",
       [](EffectItemList& l) { return std::make_unique<Effect::EffectItemInteger>(l, L"i", 3, 0, 9); }, "3",
       "2147483648", "stoi argument out of range"},
      {"check empty", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemCheck>(l, L"c", true); }, "1",
       "", "invalid stoi argument"},
      {"group",
       [](EffectItemList& l) {
         return std::make_unique<Effect::EffectItemNumberGroup>(l, L"g", std::vector<Effect::EffectItemNumber*>{});
       },
       "1", "x", "invalid stoi argument"},
      {"colour blanks", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemColor>(l, L"c", 0x102030); },
       "102030", "   ", "RGB argument is invalid."},
      {"colour bad pair",
       [](EffectItemList& l) { return std::make_unique<Effect::EffectItemColor>(l, L"c", 0x102030); }, "102030",
       "10zz30", "RGB argument is invalid."},
      {"check section", [](EffectItemList& l) { return std::make_unique<Effect::EffectItemCheckSection>(l, L"s"); },
       "1,1", "1,,0", "invalid stod argument"},
  };
  for (const Case& k : cases) {
    EffectItemList owner;
    std::unique_ptr<EffectItem> item = k.make(owner);
    item->fromString(k.initial);
    const std::string before = item->toString();
    // The error has to derive from std::runtime_error. The exceptions that the standard stoi and
    // stod throw are logic errors and would pass this handler by.
    try {
      item->fromString(k.text);
      ADD_FAILURE() << k.kind << " read " << k.text;
    } catch (const std::runtime_error& e) {
      // Searched for and not compared, because what() may hold more than the bare message, such as
      // the place of the error.
      EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << k.kind << ": " << e.what();
    }
    EXPECT_EQ(item->toString(), before) << k.kind;
  }
}

// Both sides of the range are tried. After a text has been read, code must not assume that value
// lies between minValue and maxValue.
TEST(EffectItemTest, IntegerStoresTextInputWithoutClamping) {
  EffectItemList owner;
  Effect::EffectItemInteger item(owner, L"i", 3, 0, 10);
  item.fromString("-5");
  EXPECT_EQ(item.value, -5);
  item.fromString("99");
  EXPECT_EQ(item.value, 99);
}

TEST(EffectItemTest, TextEscapesBackslashesAndLineBreaks) {
  EffectItemList owner;
  Effect::EffectItemText item(owner, L"テキスト", L"");
  struct Case {
    std::wstring text;
    std::string written;
    std::wstring readBack;
  };
  // A carriage return followed by a line feed counts as one break, which is why the second text
  // has three breaks and not four. The third text is built with an explicit length of 8, that is 3
  // + 1 + 4 characters, since construction from the pointer alone would stop at the zero.
  const Case cases[] = {
      {L"a\\nb", "a\\\\nb", L"a\\nb"},                    // a backslash and "n" survive
      {L"a\r\nb\rc\nd", "a\\nb\\nc\\nd", L"a\nb\nc\nd"},  // every break comes back as a line feed
      {std::wstring(L"cut\0here", 8), "cut", L"cut"},     // the text ends at its first zero
      {L"", "", L""},
  };
  for (const Case& k : cases) {
    // Set directly and not through fromString, so characters that the text form cannot carry reach
    // toString.
    item.text = k.text;
    EXPECT_EQ(item.toString(), k.written);
    item.fromString(k.written);
    EXPECT_EQ(item.text, k.readBack);
  }
}

TEST(EffectItemTest, TextReadsTheLegacyHexDump) {
  EffectItemList owner;
  Effect::EffectItemText item(owner, L"テキスト", L"");
  // "A", "あ" (U+3042), then the zero padding of the fixed buffer.
  item.fromLegacyParameter("4100423000000000", L"text", L"テキスト", false);
  EXPECT_EQ(item.text, std::wstring(L"A\u3042\0\0", 4));
  EXPECT_EQ(item.toString(), "A\xE3\x81\x82");
  // A surrogate pair becomes one character.
  item.fromLegacyParameter("3DD800DE", L"text", L"テキスト", false);
  EXPECT_EQ(item.text, L"\U0001F600");
  // Any other key is the current text form.
  item.fromLegacyParameter("x\\ny", L"other", L"テキスト", false);
  EXPECT_EQ(item.text, L"x\ny");
  // The first pair is valid and the second is not. The next line shows that the text from the
  // earlier read is still there.
  EXPECT_THROW(item.fromLegacyParameter("41zz", L"text", L"テキスト", false), std::runtime_error);
  EXPECT_EQ(item.text, L"x\ny");
}

TEST(EffectItemTest, TextSnapshotsKeepOnlyTheDifferingMiddle) {
  EffectItemList owner;
  Effect::EffectItemText current(owner, L"t", L"");
  struct Case {
    std::wstring before, after;
    std::wstring beforeMiddle, afterMiddle;
    // Lengths of the shared beginning and end that were cut off; applying a snapshot takes these
    // parts from the text it is applied to.
    int32_t prefix, suffix;
  };
  // In the first row "hello " (6) and "world" (5) are shared, leaving nothing on one side and
  // "brave " on the other. The prefix is measured first and the suffix may not overlap it: "abc"
  // is used up by the prefix of 3, so its suffix is 0. Equal texts are not reduced at all and stay
  // whole with both lengths at 0.
  const Case cases[] = {
      {L"hello world", L"hello brave world", L"", L"brave ", 6, 5},
      {L"abcabc", L"abc", L"abc", L"", 3, 0},
      {L"aaa", L"aaaa", L"", L"a", 3, 0},
      {L"same", L"same", L"same", L"same", 0, 0},
      {L"", L"new", L"", L"new", 0, 0},
  };
  for (const Case& k : cases) {
    Effect::EffectItemText before(owner, L"t", k.before);
    Effect::EffectItemText after(owner, L"t", k.after);
    // Changes both items in place; neither holds its full text afterwards unless nothing was cut.
    Effect::EffectItemText::reduceSnapshots(before, after);
    EXPECT_EQ(before.text, k.beforeMiddle);
    EXPECT_EQ(after.text, k.afterMiddle);
    EXPECT_EQ(before.keepPrefix, k.prefix);
    EXPECT_EQ(after.keepSuffix, k.suffix);
    // Undo and redo rebuild the whole texts from the middles.
    current.text = k.after;
    // A reduced snapshot needs the matching text underneath. From "hello brave world" it keeps 6
    // characters in front and 5 at the end with nothing between, giving "hello world". Applied to
    // some other text it would keep the wrong characters, so snapshots have to be applied in turn.
    current.copyValue(before);
    EXPECT_EQ(current.text, k.before);
    current.copyValue(after);
    EXPECT_EQ(current.text, k.after);
  }
}

TEST(EffectItemTest, ChoicesByNameAndByLegacyValue) {
  EffectItemList owner;
  auto list = blendList();
  Effect::EffectItemSelect item(owner, L"合成モード", 1, list);
  EXPECT_EQ(list->findValue(L"加算"), 1);
  // An unknown name is ignored when read as text, whereas findValue throws for it at the end of
  // this test.
  item.fromString("未知");
  EXPECT_EQ(item.value, 1);
  struct Case {
    const char* text;
    int32_t value;
  };
  // Up to two characters are a choice value (the smallest one when unknown); longer texts and
  // texts that are no number are names.
  const Case legacy[] = {{"2", 2}, {"9", 0}, {"減算", 2}, {"0", 0}, {"123", 1}, {"xx", 1}};
  for (const Case& k : legacy) {
    // Reset for each row, so an expected 1 means that the text was ignored: "123" is too long for
    // a number, "xx" is not one, and neither is a name in the list.
    item.value = 1;
    item.fromLegacyParameter(k.text, L"blend", L"標準描画", false);
    EXPECT_EQ(item.value, k.value) << k.text;
  }
  // A value without an entry can be stored but has no name to write, so toString throws.
  item.value = 3;  // not in the list
  EXPECT_THROW(item.toString(), std::runtime_error);
  EXPECT_THROW(list->findValue(L"未知"), std::runtime_error);
}

// The list keeps two lookups, from value to name and from name to value, with a different rule for
// repeats in each. A repeated value is refused outright, while a repeated name adds an entry and
// moves the name only if the new value is smaller.
TEST(EffectItemTest, AChoiceListKeepsTheFirstNameOfAValueAndTheSmallestValueOfAName) {
  using Pairs = std::vector<std::pair<int32_t, std::wstring>>;
  struct Case {
    const char* what;
    Pairs added;
    Pairs entries;  // value -> name, ascending
    Pairs byName;   // name -> value; a value of -99 stands for no such name
  };
  // With three of one name, 3 comes first, -1 replaces it as the smaller value and 7 changes
  // nothing, yet all three values keep their entries. In the last row the pair of 4 and "q" is
  // refused because 4 already has a name. That refusal must not tie "q" to 4, so that it can later
  // be given the value 1.
  const Case cases[] = {
      {"a name again with a larger value",
       {{0, L"a"}, {1, L"b"}, {5, L"b"}},
       {{0, L"a"}, {1, L"b"}, {5, L"b"}},
       {{1, L"b"}, {0, L"a"}}},
      {"a name again with a smaller value", {{5, L"b"}, {1, L"b"}}, {{1, L"b"}, {5, L"b"}}, {{1, L"b"}}},
      {"a value again", {{2, L"x"}, {2, L"y"}}, {{2, L"x"}}, {{2, L"x"}, {-99, L"y"}}},
      {"three of one name", {{3, L"z"}, {-1, L"z"}, {7, L"z"}}, {{-1, L"z"}, {3, L"z"}, {7, L"z"}}, {{-1, L"z"}}},
      {"a name first refused with its value",
       {{4, L"p"}, {4, L"q"}, {1, L"q"}},
       {{1, L"q"}, {4, L"p"}},
       {{4, L"p"}, {1, L"q"}}},
  };
  for (const Case& c : cases) {
    Effect::EffectItemSelect::SharedList list;
    for (const auto& [value, name] : c.added) list.add(value, name);
    Pairs entries;
    // Entries hold a pointer to the name, so it is copied out here for the comparison.
    for (const auto& [value, name] : list.entries()) entries.emplace_back(value, *name);
    EXPECT_EQ(entries, c.entries) << c.what;
    for (const auto& [value, name] : c.byName) {
      const int32_t* found = list.lookupValue(name);
      // lookupValue answers an unknown name with a null pointer, unlike findValue, which throws.
      EXPECT_EQ(found ? *found : -99, value) << c.what << ": " << testing::PrintToString(name);
    }
    EXPECT_EQ(list.smallestValue(), c.entries.front().first) << c.what;
  }
}

TEST(EffectItemTest, ChoiceNamesTranslateUnderTheirEffect) {
  // Appends the section or "@common" to the text, so the result reveals which of the two
  // translation functions was called.
  class Translator : public Effect::TextTranslator {
   public:
    bool isActive() const override { return true; }
    std::wstring translate(const std::wstring& text, const wchar_t* section) const override {
      return text + L"@" + section;
    }
    std::wstring translateText(const std::wstring& text) const override { return text + L"@common"; }
  } translator;
  EffectItemList owner;
  auto list = blendList();
  Effect::EffectItemSelect item(owner, L"合成モード", 1, list);
  EXPECT_EQ(item.getItemName(2), L"減算");
  Effect::TextTranslator::install(&translator);
  // Without a translationContext the common translation is used; once the list has one, it is
  // passed on as the section.
  EXPECT_EQ(item.getItemName(2), L"減算@common");
  list->translationContext = L"標準描画";
  EXPECT_EQ(item.getItemName(2), L"減算@標準描画");
  // The installed translator is a local object, so it is withdrawn before the test ends.
  Effect::TextTranslator::install(nullptr);
  // The list has the values 0, 1, 2 and 5, so there is no name for 4.
  EXPECT_THROW(item.getItemName(4), std::runtime_error);
}

TEST(EffectItemTest, ColourFromScriptNumbersAndLegacyKeys) {
  EffectItemList owner;
  // All the cases work on this one item, and some expect the colour left by the case before, so
  // their order matters.
  Effect::EffectItemColor c(owner, L"色", 0xFFFFFF, 16);
  struct Case {
    const char* what;
    std::function<void()> apply;
    const char* written;
  };
  // 16744448 is 255 * 65536 + 128 * 256, hence ff8000. A script text that starts with a digit is
  // read as a decimal number, so "00ff00" ends at the first f and gives 0, whereas "abcdef" has no
  // leading digit and is read as hex. With the "color" key the last argument makes the same
  // choice: true reads "255" as a number, false reads "102030" as hex. The YCbCr dump holds three
  // 16-bit numbers with the low byte first, so "0010" is 4096 and "0008" is 2048.
  const Case cases[] = {
      {"script number", [&] { c.fromScriptNumber("16744448"); }, "ff8000"},
      {"script text", [&] { c.fromScriptNumber("abcdef"); }, "abcdef"},
      {"script digits first", [&] { c.fromScriptNumber("00ff00"); }, "000000"},
      {"no_ switch off", [&] { c.fromLegacyParameter("1", L"no_color", L"e", true); }, ""},
      {"no_ zero keeps", [&] { c.fromLegacyParameter("0", L"no_color", L"e", true); }, ""},
      {"number key", [&] { c.fromLegacyParameter("255", L"color", L"e", true); }, "0000ff"},
      {"hex key", [&] { c.fromLegacyParameter("102030", L"color", L"e", false); }, "102030"},
      // Y = 4096 (white), Cb = Cr = 0.
      {"YCbCr white", [&] { c.fromLegacyParameter("001000000000", L"color_yc", L"e", false); }, "ffffff"},
      // Y = 2048, Cb = 0, Cr = 1024: red (2048 + 1435.6) * 255 / 4096 = 216.9, green 82.0, blue 127.5.
      {"YCbCr red-ish", [&] { c.fromLegacyParameter("000800000004", L"color_yc", L"e", false); }, "d95280"},
      {"YCbCr wrong length", [&] { c.fromLegacyParameter("0010", L"color_yc", L"e", false); }, "d95280"},
      {"wrong length keeps colour", [&] { c.fromString("abc"); }, "d95280"},
  };
  for (const Case& k : cases) {
    k.apply();
    EXPECT_EQ(c.toString(), k.written) << k.what;
  }
}

TEST(EffectItemTest, ColourToFloatAndOverride) {
  EffectItemList owner;
  Effect::EffectItemColor c(owner, L"色", 0xFF8000);
  Effect::EffectContext context;
  // Each channel byte is divided by 255 and alpha is 1: 0xFF gives 1 and 0x80 gives 128 / 255.
  const std::array<float, 4> plain = c.toFloat4(context);
  EXPECT_FLOAT_EQ(plain[0], 1.0f);
  EXPECT_FLOAT_EQ(plain[1], 128 / 255.0f);
  EXPECT_FLOAT_EQ(plain[2], 0.0f);
  EXPECT_FLOAT_EQ(plain[3], 1.0f);
  // Ignores the item and the context. Its third component is 0.3 where the item's own colour has
  // 0, so that one value shows which colour was returned.
  class Override : public Effect::ColorOverride {
   public:
    std::array<float, 4> overrideColor(const Effect::EffectItemColor&, const Effect::EffectContext&) const override {
      return {0.1f, 0.2f, 0.3f, 1};
    }
  } override;
  // The context holds only a pointer, so the override has to live as long as colours are read with
  // this context.
  context.colorOverride = &override;
  EXPECT_FLOAT_EQ(c.toFloat4(context)[2], 0.3f);
}

TEST(EffectItemTest, DataReadsOnlyTextsOfItsSize) {
  EffectItemList owner;
  const uint8_t initial[2] = {0xAB, 0xCD};
  Effect::EffectItemData data(owner, L"d", 2, initial);
  // Has to exist before the reads below, because it collects the log entries they write.
  TestSupport::LogCapture log;
  // Two bytes need four digits, so three are refused. This adds no log entry, as the count of one
  // further down confirms.
  data.fromString("abc");  // wrong length: nothing changes
  EXPECT_EQ(data.toString(), "abcd");
  data.fromString("zz00");  // stops at once with a warning
  EXPECT_EQ(data.toString(), "abcd");
  // Stops the test if nothing was logged, because the next lines look at the last entry.
  ASSERT_EQ(log.count("WARN"), 1u);
  EXPECT_EQ(log.last().place, "Effect::EffectItemData::fromString");
  EXPECT_EQ(log.last().text, "invalid hex format");
  // A data item is not all or nothing: 12 replaces ab before "zz" ends the reading, and cd stays.
  // A caller that needs the old bytes after a bad text has to keep a copy.
  data.fromString("12zz");  // the bytes read before the bad pair stay written
  EXPECT_EQ(data.toString(), "12cd");
  EffectItemList other;
  EXPECT_THROW(Effect::EffectItemData(other, L"big", 1025, nullptr), std::runtime_error);
  EXPECT_TRUE(other.empty());  // a refused item leaves no pointer in its owner's list
  // A size of zero is allowed and is written as an empty text.
  Effect::EffectItemData empty(other, L"e", 0, nullptr);
  EXPECT_EQ(empty.toString(), "");
}

TEST(EffectItemTest, CheckSectionFollowsTheSectionPoints) {
  EffectItemList owner;
  Effect::EffectItemCheckSection item(owner, L"区間");
  item.fromString("1,0,1");
  // The new entry repeats the value at the given index: index 1 of "1,0,1" holds 0, so another 0
  // follows it. Indexes outside the list are moved to the nearest end, here and in
  // removeSectionValue.
  item.insertSectionValue(1, nullptr);  // a point inside the second section
  EXPECT_EQ(item.toString(), "1,0,0,1");
  item.removeSectionValue(3);
  EXPECT_EQ(item.toString(), "1,0,0");
  item.removeSectionValue(9);  // clamped to the last
  EXPECT_EQ(item.toString(), "1,0");
  item.insertSectionValue(-4, nullptr);  // clamped to the first
  EXPECT_EQ(item.toString(), "1,1,0");
  // Growing fills up with the last value, here 0. The last one is then switched on, so growing to
  // 6 adds a 1 instead.
  item.setSectionCount(5);
  EXPECT_EQ(item.toString(), "1,1,0,0,0");
  item.values.back() = true;
  item.setSectionCount(6);
  EXPECT_EQ(item.toString(), "1,1,0,0,1,1");
  // Setting a section value leaves a check section as it is.
  item.setSectionValue(0, nullptr, 0);
  EXPECT_EQ(item.toString(), "1,1,0,0,1,1");
}

TEST(EffectItemTest, FilePathsExpandTheirVariables) {
  // Must come first: the variable list is what the expansion and the lookup in the next line draw
  // on.
  System::FileName::initializeVariableList();
  const std::wstring data = System::FileName::getVariable(L"%AppData%");
  // With an empty variable the expected paths would shrink to "/a.png" and the like, so the test
  // stops here instead.
  ASSERT_FALSE(data.empty());
  EffectItemList owner;
  // Variables are expanded on the way in, by the constructor, fromString and setFilePath alike, so
  // path holds the full form.
  Effect::EffectItemFile file(owner, L"ファイル", L"%AppData%/a.png", nullptr);
  EXPECT_EQ(file.path, data + L"/a.png");
  file.fromString("%AppData%/b.png");
  EXPECT_EQ(std::wstring(file.getFilePath()), data + L"/b.png");
  file.setFilePath(L"%AppData%/c.png");
  EXPECT_EQ(file.path, data + L"/c.png");
  Effect::EffectItemFolder folder(owner, L"フォルダ", L"%AppData%/x");
  EXPECT_EQ(folder.path, data + L"/x");
  // A folder item offers no file path, although it has a path of its own. Code that handles items
  // in general has to expect a null pointer here and an exception from setFilePath.
  EXPECT_EQ(folder.getFilePath(), nullptr);
  try {
    folder.setFilePath(L"/y");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Effect::EffectItem::setFilePath"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("not implement."), std::string::npos);
  }
}

TEST(EffectItemTest, CheckedDowncast) {
  EffectItemList owner;
  Effect::EffectItemCheckButton button(owner, L"b", true, 0, 1);
  EffectItem& item = button;
  // A check button counts as a check, so the cast accepts derived classes and not just the exact
  // one.
  EXPECT_TRUE(item.to<Effect::EffectItemCheck>().value);
  try {
    item.to<Effect::EffectItemInteger>();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("invalid effect item type."), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Effect::EffectItem::to"), std::string::npos);
  }
  Effect::EffectItemInteger number(owner, L"n", 0, 0, 1);
  // copyValue needs a source of a fitting kind and throws for any other, instead of converting the
  // value.
  EXPECT_THROW(number.copyValue(button), std::runtime_error);
}

// These kinds have no value to compare, so labels, callbacks and positions make no difference to
// equals.
TEST(EffectItemTest, ButtonsAndLabelsEqualAnyOfTheirClass) {
  EffectItemList owner;
  int pressed = 0;
  Effect::EffectItemButton a(
      owner, L"波形のプリセット", [&](Component::EffectItemBaseControl&) { ++pressed; }, 0, 1);
  Effect::EffectItemButton b(owner, L"other", nullptr, 0.5f, 1);
  EXPECT_TRUE(a.equals(b));
  std::unique_ptr<EffectItem> copy = a.clone();
  auto& cloned = copy->to<Effect::EffectItemButton>();
  // Checked before the call below, because calling an empty std::function throws.
  ASSERT_TRUE(static_cast<bool>(cloned.onClick));
  cloned.onClick(*reinterpret_cast<Component::EffectItemBaseControl*>(&owner));
  // The clone's callback captured the same counter by reference, so pressing the clone counts here
  // too.
  EXPECT_EQ(pressed, 1);
  Effect::EffectItemGroupLabel l1(owner, L"見出し");
  Effect::EffectItemGroupLabel l2(owner, L"別");
  EXPECT_TRUE(l1.equals(l2));
  EXPECT_EQ(l1.toString(), "");
}

// Each item makes one request at most. No call is expected from the items whose hasControl is off,
// except the check button, nor from the integer of type 200, the data item, the heading and the
// number group. The calls come in order of construction.
TEST(EffectItemTest, EachKindAsksForItsControl) {
  EffectItemList owner;
  auto list = blendList();
  Effect::EffectItemInteger integer(owner, L"i", 0, 0, 1);
  Effect::EffectItemInteger noControl(owner, L"i", 0, 0, 1);
  noControl.hasControl = false;
  Effect::EffectItemInteger hidden(owner, L"i", 0, 0, 1, 200);
  // An integer item that asks for the layer range control instead of the plain integer one.
  Effect::EffectItemInteger layerRange(owner, L"対象レイヤー数", 0, 0, 100, 14);
  Effect::EffectItemCheck check(owner, L"c", false);
  Effect::EffectItemCheck checkNoControl(owner, L"c", false);
  checkNoControl.hasControl = false;
  Effect::EffectItemCheckButton checkButton(owner, L"cb", false, 0, 1);
  checkButton.hasControl = false;  // buttons always have their control
  // The script check has its own class but shares the control of the ordinary check.
  Effect::EffectItemCheckInteger scriptCheck(owner, L"sc", false);
  Effect::EffectItemSelect select(owner, L"s", 0, list);
  Effect::EffectItemSelectButton selectButton(owner, L"sb", 0, list, 0, 1);
  Effect::EffectItemText text(owner, L"t", L"");
  Effect::EffectItemString string(owner, L"st", L"");
  Effect::EffectItemFile file(owner, L"f", L"", nullptr);
  Effect::EffectItemFolder folder(owner, L"d", L"");
  Effect::EffectItemColor color(owner, L"col", 0);
  Effect::EffectItemData data(owner, L"data", 4, nullptr);
  Effect::EffectItemCheckSection section(owner, L"sec");
  Effect::EffectItemButton button(owner, L"btn", nullptr, 0, 1);
  Effect::EffectItemGroupLabel heading(owner, L"h");
  Effect::EffectItemNumber number(owner, L"X", 0, -100, 100, 1);
  Effect::EffectItemNumber numberNoControl(owner, L"Y", 0, -100, 100, 1);
  numberNoControl.hasControl = false;
  Effect::EffectItemNumberGroup group(owner, L"g", {&number, &numberNoControl});

  // A clone is in no list, so it is asked separately after the loop and accounts for the last
  // entry. Getting "LayerRange" again shows that it keeps what selects the control.
  const std::unique_ptr<EffectItem> clonedRange = layerRange.clone();
  EffectTest::RecordingControlFactory factory;
  for (EffectItem* item : owner) item->createControl(factory);
  clonedRange->createControl(factory);
  const std::vector<std::string> expected = {"Integer",      "LayerRange", "Check",  "CheckButton", "Check",  "Select",
                                             "SelectButton", "Text",       "String", "File",        "Folder", "Color",
                                             "CheckSection", "Button",     "Number", "LayerRange"};
  EXPECT_EQ(factory.calls, expected);
}

TEST(EffectItemTest, NumberGroupLabelsAndLink) {
  EffectItemList owner;
  Effect::EffectItemNumber x(owner, L"X", 0, -100, 100, 1);
  Effect::EffectItemNumber y(owner, L"Y", 0, -100, 100, 1);
  // The constructor enters the group's address in both numbers, so the group has to stay in place
  // while they are used.
  Effect::EffectItemNumberGroup group(owner, L"XY", {&x, &y});
  EXPECT_EQ(x.group, &group);
  EXPECT_EQ(y.group, &group);
  EXPECT_TRUE(group.linked);
  // The member labels are joined with commas in brackets. No translator is installed here, so they
  // appear unchanged.
  EXPECT_EQ(group.getMemberLabelText(L"標準描画"), L"[X,Y]");
  // The text form of a group is the link switch alone; the numbers it contains are written by
  // their own items.
  group.fromString("0");
  EXPECT_FALSE(group.linked);
  EXPECT_EQ(group.toString(), "0");
}

}  // namespace
