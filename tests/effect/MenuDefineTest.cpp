/*
 * Checks what a menu definition takes from the settings files and what it gives back: label,
 * order, hide flag and preset exclusions, plus the name shown under a language file. The sequence
 * matters throughout: write the files, start the settings, build the service. On the way out the
 * service goes first, so that its definitions can store their values while the settings still
 * exist.
 */
#include "effect/MenuDefineBase.h"

#include <gtest/gtest.h>

#include "effect/MovementDefine.h"
#include "effect/TextTranslator.h"
#include "foundation/IniFile.h"
#include "foundation/SettingService.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

using namespace RegistryTest;

// The registry over a setting service that reads kinelo2.ini, system.conf and effect.conf.
class MenuDefineTest : public RegistryFixture {
 protected:
  void TearDown() override {
    // Definitions store their values when the service is destroyed, so it has to go while the
    // settings still run. Tests that have already reset either one are unaffected, since resetting
    // an empty pointer does nothing.
    service.reset();
    settings.reset();
    RegistryFixture::TearDown();
  }
  // Call it after the files are written and before build(), since definitions read their settings
  // as they are registered.
  void startSettings() { settings = std::make_unique<SettingsScope>(install); }
  // The user settings table the setting service writes to kinelo2.ini at the end of shutdown.
  std::string savedValue(const char* section, const char* key) {
    const auto* value = userSettings->getSection(section).keys().find(key);
    // The marker separates a key that was never stored from one stored without text.
    return value ? value->text : "<absent>";
  }

  std::unique_ptr<SettingsScope> settings;
};

TEST_F(MenuDefineTest, WithoutUserSettingsOrdersAreRegistrationIndexesAndLabelsThePrototypes) {
  startSettings();
  Effect::EffectService& s = build();
  for (size_t i = 0; i < table.entries().size(); ++i) {
    const Effect::EffectDefine& d = s.findEffect(table.entries()[i].key);
    // The nine movements hold 0 to 8, so table position i becomes order i + 9.
    EXPECT_EQ(d.order, static_cast<int32_t>(i + 9));
    EXPECT_EQ(d.label, d.prototype()->label);
    EXPECT_EQ(d.hide, 0);
  }
  EXPECT_EQ(s.findMovement(L"補間移動").order, 4);
  EXPECT_EQ(s.findMovement(L"補間移動").label, L"");
}

TEST_F(MenuDefineTest, UserSettingsFileGivesLabelOrderAndHideAndGetsThemBack) {
  // The order of the first effect is not a number, and the second effect is given 41, the first
  // one's default index, to force a tie.
  writeFile(data / "kinelo2.ini",
            "[Effect.ぼかし]\nlabel=マイ効果\norder=abc\nhide=1\n"
            "[Effect.グロー]\norder=41\n"
            "[Movement.直線移動]\norder=-3\n");
  startSettings();
  {
    Effect::EffectService& s = build();
    const Effect::EffectDefine& blur = s.findEffect(L"ぼかし");
    EXPECT_EQ(blur.label, L"マイ効果");
    EXPECT_EQ(blur.order, 41);  // letters leave the default
    EXPECT_EQ(blur.hide, 1);
    EXPECT_EQ(s.findEffect(L"グロー").order, 41);
    // Hidden definitions stay in the registry's lists; two equal orders sit side by side.
    const auto filters = s.getEffectList(3, 1);
    const auto at = std::find(filters.begin(), filters.end(), &blur);
    ASSERT_NE(at, filters.end());
    const auto glow = std::find(filters.begin(), filters.end(), &s.findEffect(L"グロー"));
    // Either of the two may come first, so only their distance is checked.
    EXPECT_EQ(std::abs(std::distance(at, glow)), 1);
    // An order of -3 puts the movement ahead of the one registered as 0.
    EXPECT_EQ(s.getMovementList().front()->getName(), L"直線移動");
  }
  // Saving happens on destruction, in this order; the references taken in the block above are gone
  // by now.
  service.reset();
  settings.reset();
  EXPECT_EQ(savedValue("Effect.ぼかし", "label"), "マイ効果");
  // The unreadable text is replaced by the order actually in use.
  EXPECT_EQ(savedValue("Effect.ぼかし", "order"), "41");
  EXPECT_EQ(savedValue("Effect.ぼかし", "hide"), "1");
  // Effects that the user's file never mentioned are saved too, with their own label and their
  // registration index.
  EXPECT_EQ(savedValue("Effect.発光", "label"), "光効果");
  EXPECT_EQ(savedValue("Effect.発光", "order"), "48");
  EXPECT_EQ(savedValue("Effect.発光", "hide"), "0");
  EXPECT_EQ(savedValue("Movement.再生範囲", "order"), "1");
  EXPECT_EQ(savedValue("Effect.ぼかし", "PresetExclude"), "");
}

TEST_F(MenuDefineTest, PresetExcludeTakesTheUsersValueOverTheShippedOne) {
  writeFile(install / "system.conf", "[PresetExclude]\nぼかし=サイズ\nグロー=強さ|固定\n");
  writeFile(data / "kinelo2.ini", "[Effect.グロー]\nPresetExclude=サイズ\n");
  startSettings();
  Effect::EffectService& s = build();
  // Without a user entry the shipped value applies. Where both exist, as for the next effect, the
  // user's replaces the shipped one entirely and is not merged with it.
  EXPECT_EQ(s.findEffect(L"ぼかし").presetExclude, L"サイズ");
  EXPECT_EQ(s.findEffect(L"グロー").presetExclude, L"サイズ");
  EXPECT_EQ(s.findEffect(L"発光").presetExclude, L"");
}

// Marks its output visibly. The two methods use different brackets, so the result shows which one
// was called and, for the first, with which section.
class BracketTranslator : public Effect::TextTranslator {
 public:
  bool isActive() const override { return true; }
  std::wstring translate(const std::wstring& text, const wchar_t* section) const override {
    return L"[" + text + L"/" + section + L"]";
  }
  std::wstring translateText(const std::wstring& text) const override { return L"<" + text + L">"; }
};

// An input that shows something of its own, as the figure input shows its figure's name.
class ShowsItsFigure : public TestEffect {
 public:
  explicit ShowsItsFigure(const Header& header) : TestEffect(L"図形", header), header_(header) {}
  // The header is kept in the class so that new instances can be given the same one.
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<ShowsItsFigure>(header_); }
  std::wstring getDisplayName() override { return L"円"; }

 private:
  Header header_;
};

TEST_F(MenuDefineTest, MovementsAndEffectsFollowTheLanguageFileAndAliasesNever) {
  writeFile(folder(L"%Alias%") / "mine.effect", "");
  for (size_t i = 0; i < table.entries().size(); ++i) {
    // Keys are plain character pointers, so the text has to be compared, not the addresses.
    if (std::wcscmp(table.entries()[i].key, L"図形") != 0) continue;
    // Taking the slot's own header leaves the replacement with the same traits as the effect it
    // stands for. The factory captures it by value because it runs later, during build().
    const TestEffect::Header header = builtinHeader(i);
    table.provide(
        L"図形", [header] { return std::make_shared<ShowsItsFigure>(header); }, typeid(ShowsItsFigure));
  }
  startSettings();
  Effect::EffectService& s = build();
  // The kind's name, never what its prototype shows as an instance.
  EXPECT_EQ(s.findEffect(L"図形").prototype()->getDisplayName(), L"円");
  EXPECT_EQ(s.findEffect(L"図形").getDisplayName(), L"図形");
  BracketTranslator translator;
  // Installed after the build, so the names below show that translation happens when a name is
  // asked for, not at registration.
  Effect::TextTranslator::install(&translator);
  EXPECT_EQ(s.findMovement(L"直線移動").getDisplayName(), L"[直線移動/直線移動]");
  EXPECT_EQ(s.aliases().at(0)->getDisplayName(), L"mine");
  EXPECT_EQ(s.findEffect(L"ぼかし").getDisplayName(), L"[ぼかし/ぼかし]");
  EXPECT_EQ(s.findEffect(L"図形").getDisplayName(), L"[図形/図形]");
  // The translator is a local object, so its pointer is withdrawn before it goes out of scope;
  // names return to the untranslated text at once.
  Effect::TextTranslator::install(nullptr);
  EXPECT_EQ(s.findMovement(L"直線移動").getDisplayName(), L"直線移動");
}

}  // namespace
