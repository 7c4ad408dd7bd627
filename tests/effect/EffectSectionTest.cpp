/*
 * Checks how an effect turns into a section of text and back, and how values pass from one
 * instance to another. Most tests either write an effect and compare the text, or put a block of
 * lines under a section header and load it into a fresh effect. The expected results fix three
 * rules: header flags come before items, a bad value costs one item and one warning, and a copy
 * that cannot match changes nothing.
 */
#include <gtest/gtest.h>

#include "effect/EffectBase.h"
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
#include "effect/Movements.h"
#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "foundation/SettingService.h"
#include "tests/effect/EffectTestSupport.h"
#include "tests/effect/EveryItemEffect.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

using namespace RegistryTest;

using EffectTest::EveryItemEffect;

class EffectSectionTest : public FolderFixture {
 protected:
  // Returns the raw text, CRLF line ends included. The file is closed before it is read back, and
  // each call replaces section.txt, so a test may write several times.
  std::string write(const Effect::EffectBase& effect) {
    const std::wstring path = (install / "section.txt").wstring();
    System::File file;
    file.open(path, 1);
    effect.writeEffectSection(file);
    file.close();
    return readFile(install / "section.txt");
  }
  // Adds the header line that writeEffectSection leaves out. The caller owns the ini, so it is
  // still alive while the returned section is read.
  static System::IniFile::SectionRef sectionOf(System::IniFile& ini, const std::string& block) {
    ini.loadMemory(("[Effect.0]\n" + block).c_str());
    return ini.getSection("Effect.0");
  }
};

// Sets values that differ from the defaults where it can, so that an item which is silently
// skipped on reading fails the comparison.
TEST_F(EffectSectionTest, EveryItemKindReadsBackEqual) {
  EveryItemEffect source;
  source.count.value = 42;
  source.hiddenNumber.value = 7;
  source.check.value = true;
  source.checkButton.value = true;
  source.sections.values = {true, false, true};
  // A line break and a backslash would damage a format with one value per line unless they are
  // escaped on writing and restored on reading.
  source.text.text = L"一行目\n二行目 \\ 終わり";
  source.string.text = L"名札";
  source.file.path = L"/media/clip.mp4";
  source.folder.path = L"/media";
  source.color.red = 0x12;
  source.color.green = 0x34;
  source.color.blue = 0x56;
  source.optionalColor.none = true;
  source.blend.value = 2;
  source.align.value = 1;
  // The extra point at 50 gives x three values, set below at indices 0, 1 and 2; y keeps a single
  // one.
  const auto object = EffectTest::makeObject(0, 100, {50});
  source.x.setMovement(*Effect::builtinMovements()[2], *object);
  source.x.setValue(-12.5, 0);
  source.x.setValue(30, 1);
  source.x.setValue(7.25, 2);
  source.y.setValue(99.9, 0);
  source.position.linked = false;
  // Includes 0x00 on purpose: sectionOf passes the block on as a C string, so a raw zero byte
  // would cut off whatever follows it.
  source.data.bytes = {0x00, 0xff, 0x10, 0x7f};
  source.y.hidden = true;
  source.check.hidden = true;
  source.disabled = true;
  source.hidden = true;
  source.locked = true;

  const std::string block = write(source);
  System::IniFile ini;
  EveryItemEffect read;
  read.loadIniSectionParameter(sectionOf(ini, block));

  // Guards the loop, which pairs items by position.
  ASSERT_EQ(read.items.size(), source.items.size());
  for (size_t i = 0; i < source.items.size(); ++i) {
    const Effect::EffectItem& a = *source.items[i];
    const Effect::EffectItem& b = *read.items[i];
    EXPECT_TRUE(b.equals(a)) << System::toNarrow(a.label) << ": " << a.toString() << " vs " << b.toString();
    EXPECT_EQ(b.hidden, a.hidden) << System::toNarrow(a.label);
  }
  EXPECT_TRUE(read.disabled && read.hidden && read.locked);
  EXPECT_EQ(read.unlabelled.value, 9);
  EXPECT_EQ(block.find("=9\r\n"), std::string::npos);  // an item without a label is never written
}

TEST_F(EffectSectionTest, HeaderFlagsComeFirstAndOnlyWhenSet) {
  TestEffect effect(L"グロー", {3, 1, 1, L"光効果", true});
  effect.strength.setValue(20, 0);
  effect.size.hidden = true;
  // A hide line directly follows its item's value and is written only when set. The button リセット
  // has no value but keeps its line, and the 光効果 from the header does not appear.
  EXPECT_EQ(write(effect), "effect.name=グロー\r\n強さ=20\r\nサイズ=5\r\nサイズ.hide=1\r\n固定=0\r\nリセット=\r\n");
  effect.disabled = effect.hidden = effect.locked = true;
  EXPECT_TRUE(write(effect).starts_with(
      "effect.name=グロー\r\neffect.disable=1\r\ndisplay.hide=1\r\ndisplay.lock=1\r\n強さ=20\r\n"));
  effect.fixed.notStored = true;
  effect.fixed.hidden = true;
  // An item marked notStored loses its value line but not its hide line, so 固定.hide=1 follows
  // サイズ.hide=1 with no 固定= between them.
  EXPECT_NE(write(effect).find("強さ=20\r\nサイズ=5\r\nサイズ.hide=1\r\n固定.hide=1\r\n"), std::string::npos);
}

// A flag is on for a nonzero number, as display.hide=2 shows. An unreadable value leaves the item
// at its default, 10 for 強さ, with one warning, while an unknown key is passed over without any.
TEST_F(EffectSectionTest, ReadingFlagsItemsAndBadValues) {
  struct Case {
    const char* block;
    bool hidden;
    double strength;
    size_t warnings;
  };
  const Case cases[] = {
      {"display.hide=0\n強さ=30\n", false, 30, 0},
      {"display.hide=2\n強さ=30\n", true, 30, 0},
      {"強さ=abc\nサイズ=7\n", false, 10, 1},
      {"未知=1\n", false, 10, 0},
  };
  for (const Case& c : cases) {
    TestSupport::LogCapture log;
    TestEffect effect(L"グロー", {3, 1, 1, L"", true});
    // Starts from the opposite of the expected flag, so the load itself must set it. The last two
    // blocks have no display.hide line, which shows that a missing flag resets to false.
    effect.hidden = !c.hidden;
    System::IniFile ini;
    effect.loadIniSectionParameter(sectionOf(ini, c.block));
    EXPECT_EQ(effect.hidden, c.hidden) << c.block;
    EXPECT_EQ(effect.strength.valueAt(0), c.strength) << c.block;
    EXPECT_EQ(log.count("WARN"), c.warnings) << c.block;
    if (c.warnings) {
      EXPECT_EQ(effect.size.valueAt(0), 7);  // the next item is still read
      EXPECT_EQ(log.last().place, "Effect::EffectBase::loadIniSectionParameter");
      EXPECT_TRUE(log.last().text.starts_with("ini file effect parameter invalid.(")) << log.last().text;
    }
  }
}

// The reading side of notStored: 強さ=90 is ignored and the default 10 stays, but the hide flag next
// to it is taken.
TEST_F(EffectSectionTest, NotStoredItemsKeepTheirValueButReadTheirHiddenFlag) {
  TestEffect effect(L"グロー", {3, 1, 1, L"", true});
  effect.strength.notStored = true;
  System::IniFile ini;
  effect.loadIniSectionParameter(sectionOf(ini, "強さ=90\n強さ.hide=1\n"));
  EXPECT_EQ(effect.strength.valueAt(0), 10);
  EXPECT_TRUE(effect.strength.hidden);
}

TEST_F(EffectSectionTest, LegacySectionsUseTheOldScriptNames) {
  // Maps the old key power to 強さ for this effect. The file has to exist before SettingsScope is
  // opened on the folder.
  writeFile(install / "effect.conf", "[OldScript.グロー]\npower=強さ\n");
  SettingsScope settings(install);
  TestSupport::LogCapture log;
  TestEffect effect(L"グロー", {3, 1, 1, L"", true});
  System::IniFile ini;
  // Covers four kinds of key: power goes through the mapping, 固定 has none and is found by its
  // label, サイズ=x is a bad value and gives the one warning, and radius is unknown and ignored
  // silently, so サイズ stays at 5.
  ini.loadMemory("[0.1]\n_name=グロー\n_disable=1\npower=33\nサイズ=x\nradius=4\n固定=1\n");
  effect.loadCuoSectionParameter(ini.getSection("0.1"));
  EXPECT_TRUE(effect.disabled);
  EXPECT_EQ(effect.strength.valueAt(0), 33);
  EXPECT_TRUE(effect.fixed.value);
  EXPECT_EQ(effect.size.valueAt(0), 5);
  ASSERT_EQ(log.count("WARN"), 1u);
  EXPECT_EQ(log.last().place, "Effect::EffectBase::loadCuoSectionParameter");
  EXPECT_EQ(log.last().text, "ini file effect parameter invalid. [グロー](サイズ)");
}

TEST_F(EffectSectionTest, CopyingValuesBetweenInstances) {
  TestEffect glow(L"グロー", {3, 1, 1, L"", true});
  glow.strength.setValue(70, 0);
  glow.size.hidden = true;
  glow.disabled = true;
  // create() supplies another instance of the same effect; setItemData then copies the item values
  // and each item's hidden flag.
  const std::shared_ptr<Effect::EffectBase> copy = glow.create();
  copy->setItemData(glow);
  EXPECT_EQ(dynamic_cast<TestEffect&>(*copy).strength.valueAt(0), 70);
  EXPECT_TRUE(dynamic_cast<TestEffect&>(*copy).size.hidden);
  EXPECT_FALSE(copy->disabled);  // header flags are not copied

  BlurEffect blur;
  // The check comes before any copying: the target's strength is still 10, not the 70 of the
  // source.
  EXPECT_NE(EffectTest::errorOf([&] { blur.setItemData(glow); }).find("different effect."), std::string::npos);
  EXPECT_EQ(blur.strength.valueAt(0), 10);
  // Another instance with the same name string but one more item.
  class Longer : public TestEffect {
   public:
    explicit Longer(const wchar_t* name) : TestEffect(name, {3, 1, 1, L"", true}) {}
    // Registers itself in the inherited items list after the base class has added its own, so this
    // effect has exactly one item more than glow.
    Effect::EffectItemCheck extra{items, L"追加", false};
  };
  // Passing glow.name hands over the same pointer, so the comparison of effects succeeds and the
  // item count is what makes the copy fail.
  Longer longer(glow.name);
  EXPECT_NE(EffectTest::errorOf([&] { longer.setItemData(glow); }).find("different number of items."),
            std::string::npos);
  EXPECT_EQ(longer.strength.valueAt(0), 10);
}

}  // namespace
