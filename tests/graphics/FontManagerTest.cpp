// The font manager: the installed families, the names chosen by locale, menu defaults, the faces
// chosen for bold and italic, and the order of the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "graphics/FontManager.h"
#include "platform/draw/TextFactory.h"

namespace {

namespace Draw = Platform::Draw;
using Media::FontManager;

// Makes a record for an invented family. The file is the same whatever the names say, so tests
// built on it may check names, weight, style and order, but not the glyphs.
Draw::FontRecord face(std::vector<Draw::LocalizedString> family, std::vector<Draw::LocalizedString> gdi, int32_t weight,
                      Draw::FontStyle style = Draw::FontStyle::Normal) {
  Draw::FontRecord r;
  r.familyNames = std::move(family);
  r.gdiFamilyNames = std::move(gdi);
  r.weight = weight;
  r.style = style;
  r.file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return r;
}

class FontManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The sink is shared by the process and captures this fixture, so TearDown must put the
    // default back; otherwise a later log message would call into a destroyed object. Log types
    // are told apart by address, and only INFO texts are kept.
    System::Log::setSink([this](const System::Log::Type& t, const char*, const char* text) {
      if (&t == &System::Log::INFO) infos.push_back(text);
    });
  }
  void TearDown() override { System::Log::setSink(System::Log::defaultSink); }

  // The order of the records becomes the order of the families in the collection, and with it
  // their order numbers in the manager. The factory is a member declared before fonts, so it
  // outlives the manager.
  void registerFaces(std::vector<Draw::FontRecord> records, std::wstring locale) {
    factory = std::make_unique<Draw::TextFactory>(Draw::FontCollection::create(std::move(records)), std::move(locale));
    fonts.registerFont(*factory);
  }

  std::unique_ptr<Draw::TextFactory> factory;
  FontManager fonts;
  std::vector<std::string> infos;
};

TEST_F(FontManagerTest, InstalledFamiliesAreListed) {
  Draw::TextFactory system(Draw::FontCollection::createSystem(), L"en-us");
  fonts.registerFont(system);
  for (const wchar_t* name : {L"Noto Sans CJK JP", L"Noto Serif CJK JP", L"Noto Sans Mono CJK JP"}) {
    const Media::FontDefine* define = fonts.find(name);
    ASSERT_NE(define, nullptr) << "fonts-noto-cjk is installed by the setup script";
    EXPECT_EQ(define->font->getStyle(), Draw::FontStyle::Normal);
    EXPECT_EQ(define->font->getWeight(), 400) << "the regular face comes before the bold one";
  }
  EXPECT_EQ(fonts.getFontDefineList().size(), fonts.size());
  EXPECT_NE(std::find(infos.begin(), infos.end(), "register font [Noto Sans CJK JP]*"), infos.end())
      << "named in the user's locale";
}

TEST_F(FontManagerTest, RegisteredFamilyWithBoldOrItalicPicksAFaceOfItsFamily) {
  registerFaces({face({{L"en-us", L"Sample"}}, {{L"en-us", L"Sample"}}, 400),
                 face({{L"en-us", L"Sample"}}, {{L"en-us", L"Sample"}}, 500),
                 face({{L"en-us", L"Sample"}}, {{L"en-us", L"Sample"}}, 700),
                 face({{L"en-us", L"Sample"}}, {{L"en-us", L"Sample"}}, 400, Draw::FontStyle::Italic)},
                L"en-us");
  // Four faces of one family make a single entry; the others are found later through the family,
  // when a style is asked for.
  EXPECT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts.getFont(L"Sample", {})->getWeight(), 400);
  // Bold asks for 600: the next heavier face wins over the lighter 500.
  EXPECT_EQ(fonts.getFont(L"Sample", {.bold = true})->getWeight(), 700);
  const Draw::FontRef italic = fonts.getFont(L"Sample", {.italic = true});
  EXPECT_EQ(italic->getStyle(), Draw::FontStyle::Italic);
  EXPECT_EQ(italic->getWeight(), 400);
}

TEST_F(FontManagerTest, AllItalicFamilyRegistersNothing) {
  registerFaces({face({{L"en-us", L"Slanted"}}, {{L"en-us", L"Slanted"}}, 400, Draw::FontStyle::Italic),
                 face({{L"en-us", L"Slanted"}}, {{L"en-us", L"Slanted"}}, 700, Draw::FontStyle::Oblique)},
                L"en-us");
  // An entry needs a face of normal style. Italic and oblique faces do not count, so the family is
  // skipped without a log message.
  EXPECT_EQ(fonts.size(), 0u);
  EXPECT_TRUE(infos.empty());
}

TEST_F(FontManagerTest, CoincidingNamesRegisterTheFirstAndStillTakeANumber) {
  registerFaces({face({{L"en-us", L"Alpha"}}, {{L"en-us", L"Same"}}, 400),
                 face({{L"en-us", L"Beta"}}, {{L"en-us", L"Same"}}, 400),
                 face({{L"en-us", L"Gamma"}}, {{L"en-us", L"Gamma"}}, 400)},
                L"en-us");
  // The three families are numbered 0, 1 and 2. Alpha and Beta share the GDI name "Same": Alpha
  // stays, which the comparison of family addresses shows, and Beta is dropped but has used up 1,
  // so Gamma gets 2.
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(&fonts.find(L"Same")->font->getFontFamily(), &factory->getSystemFontCollection()->getFontFamily(0));
  EXPECT_EQ(fonts.find(L"Same")->order, 0);
  EXPECT_EQ(fonts.find(L"Gamma")->order, 2);
}

TEST_F(FontManagerTest, NamesFollowTheUserLocaleElseEnglishAndHideTheRest) {
  registerFaces(
      {face({{L"en-us", L"Gothic"}, {L"ja-jp", L"ゴシック"}}, {{L"en-us", L"Gothic UI"}, {L"ja-jp", L"ゴシック UI"}},
            400),
       face({{L"en-us", L"Plain"}}, {{L"en-us", L"Plain Regular"}}, 400), face({{L"fr-fr", L"Seule"}}, {}, 400)},
      L"ja-jp");
  const Media::FontDefine* japanese = fonts.find(L"ゴシック UI");
  ASSERT_NE(japanese, nullptr);
  EXPECT_EQ(japanese->hide, 0);
  // The key is the chosen name in UTF-8, and the settings section is "Font." followed by it, so
  // the section depends on the user's locale.
  EXPECT_EQ(japanese->key, "ゴシック UI");
  EXPECT_EQ(japanese->getSettingSection(), "Font.ゴシック UI");
  const Media::FontDefine* english = fonts.find(L"Plain Regular");
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(english->hide, 1) << "not named in the user's language";
  const Media::FontDefine* first = fonts.find(L"Seule");
  ASSERT_NE(first, nullptr) << "the first name when neither locale is there, the family name without GDI names";
  EXPECT_EQ(first->hide, 1);
  // The mark after the bracket shows how the name was found: a star for the user's locale, a blank
  // for a fallback, which is also the case that sets hide.
  EXPECT_NE(std::find(infos.begin(), infos.end(), "register font [ゴシック UI]*"), infos.end());
  EXPECT_NE(std::find(infos.begin(), infos.end(), "register font [Plain Regular] "), infos.end());
}

TEST_F(FontManagerTest, UnregisteredNameTakesTheDefaultFamily) {
  Draw::TextFactory system;
  fonts.registerFont(system);
  // "Yu Gothic UI" is not installed: the Japanese sans-serif face stands in, 600 picking bold.
  const Draw::FontRef bold = fonts.getFont(L"No Such Family", {.bold = true});
  EXPECT_EQ(bold->getFontFamily().getFamilyNames().getString(0), L"Noto Sans CJK JP");
  EXPECT_EQ(bold->getWeight(), 700);
  // Without bold the same fallback gives the regular face, so the default family goes through the
  // normal choice by weight.
  EXPECT_EQ(fonts.getFont(L"No Such Family", {})->getWeight(), 400);
}

TEST_F(FontManagerTest, ListsAreSortedByNameAndByOrder) {
  registerFaces({face({{L"en-us", L"font10"}}, {}, 400), face({{L"en-us", L"Font2"}}, {}, 400),
                 face({{L"en-us", L"Apple"}}, {}, 400)},
                L"en-us");
  std::vector<std::wstring> byName, byOrder;
  for (const Media::FontDefine* d : fonts.getFontDefineList()) byName.push_back(d->name);
  // Digits are compared as numbers and case is ignored: 2 comes before 10. Ignoring case but
  // comparing character by character would put font10 before Font2.
  EXPECT_EQ(byName, (std::vector<std::wstring>{L"Apple", L"Font2", L"font10"}));
  // The callback gets each entry by reference and may change it. The numbers start as 0, 1 and 2
  // in the order of registration; Apple goes from 2 to 9, and the menu list sorted afterwards
  // follows the new value. defaultOrder keeps the 2.
  fonts.bindMenuDefines([](Media::FontDefine& d) {
    if (d.name == L"Apple") d.order = 9;  // the user moved it last
  });
  for (const Media::FontDefine* d : fonts.getFontMenuDefineList()) byOrder.push_back(d->name);
  EXPECT_EQ(byOrder, (std::vector<std::wstring>{L"font10", L"Font2", L"Apple"}));
  EXPECT_EQ(fonts.find(L"Apple")->defaultOrder, 2);
}

// A result of 0 does not mean identical strings. Case, full-width forms and the two kinds of kana
// are treated alike, spaces and hyphens are skipped ("M S Gothic" and "MS-Gothic" both read as
// MSGothic), and leading zeros do not count. When one name is the start of the other, the shorter
// comes first. The results must be exactly -1, 0 or 1, not merely of the right sign.
TEST(FontNameOrderTest, NaturalComparison) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int result;
  } cases[] = {
      {L"Font2", L"Font10", -1},
      {L"abc", L"ABC", 0},
      {L"ｆｏｎｔ", L"font", 0},
      {L"あいう", L"アイウ", 0},
      {L"M S Gothic", L"MS-Gothic", 0},
      {L"a", L"b", -1},
      {L"b", L"a", 1},
      {L"File01", L"File1", 0},
      {L"ab", L"abc", -1},
      {L"x9", L"x10", -1},
      {L"", L"", 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(FontManager::compareName(cases[i].a, cases[i].b), cases[i].result) << "case " << i;
  }
}

}  // namespace
