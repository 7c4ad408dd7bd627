/*
 * Runs the translation service on language files written into a scratch install folder.
 * Constructing the service takes the language from the user settings, or picks one itself, and
 * loads the tables; lookups then give the translation, or the caller's own text when there is no
 * entry. Files and settings that this first load should see must therefore be written before the
 * service is constructed. The tables go with the service, whereas the saved choice outlives it in
 * the settings file that the fixture holds.
 */
#include "foundation/TranslateService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/FileName.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Translate::TranslateService;
using Table = TranslateService::Table;
using Service = System::Singleton<TranslateService>;

class TranslateServiceTest : public testing::Test {
 protected:
  // The folder variables must be set before a service is built, since the language files are
  // looked for under this install folder. The English locale keeps the machine's own language from
  // deciding the automatic choice.
  void SetUp() override {
    install = TestSupport::makeScratchFolder("translate/install");
    fs::create_directories(install / "data");
    System::FileName::initializeVariableList(install.wstring());
    language = install / "data" / "Language";
    setLocale("en_US.UTF-8");
  }
  void TearDown() override { System::FileName::resetVariableList(); }

  static void setLocale(const char* lang) {
    // These three outrank LANG, so a value left over from the shell would hide the one set here.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", lang, 1);
  }
  void writeLanguage(const std::string& name, const std::string& text) {
    std::ofstream(language / name, std::ios::binary) << text;
  }
  // The user settings file shared with the setting service; holding it keeps what the service saved.
  Setting::UserSettingFile& user() { return *userFile; }

  fs::path install, language;
  System::Singleton<Setting::UserSettingFile> userFile;
};

TEST_F(TranslateServiceTest, AutomaticChoiceTakesTheFirstLanguageFound) {
  // French is written first, yet English is chosen: the order of the names counts, not that of
  // creation.
  writeLanguage("French.knl2", "[Menu]\nファイル=Fichier\n");
  writeLanguage("English.knl2", "[Menu]\nファイル=File\n");
  {
    Service service;
    EXPECT_EQ(Service::get().Language, L"English");
    EXPECT_TRUE(TranslateService::isActive());
    EXPECT_STREQ(Service::get().translateText(Table::Menu, L"ファイル"), L"File");
  }
  EXPECT_FALSE(TranslateService::isActive()) << "the tables went with the service";
  EXPECT_EQ(user().getSection("Translate").findValue("Language").text, "English");
}

TEST_F(TranslateServiceTest, MessageTextsTranslateOnlyWhileALanguageIsActive) {
  const wchar_t* text = L"読み込み";
  // EXPECT_EQ on two pointers compares addresses: the very text passed in comes back, not a copy.
  EXPECT_EQ(Translate::translateMessageText(text), text) << "without the service";
  writeLanguage("English.knl2", "[Message]\n読み込み=Loading\n[Menu]\n読み込み=Load\n");
  {
    Service service;
    ASSERT_TRUE(TranslateService::isActive());
    EXPECT_STREQ(Translate::translateMessageText(text), L"Loading") << "the message table, not the menu's";
    EXPECT_STREQ(Translate::translateMessageText(L"未登録"), L"未登録");
  }
  EXPECT_EQ(Translate::translateMessageText(text), text);
}

TEST_F(TranslateServiceTest, AutomaticChoiceWithoutFilesOrOnAJapaneseSystemIsBuiltIn) {
  {
    Service service;
    EXPECT_EQ(Service::get().Language, L"");
    EXPECT_FALSE(TranslateService::isActive());
  }
  EXPECT_EQ(user().getSection("Translate").findValue("Language").text, "");
  writeLanguage("English.knl2", "[Menu]\nファイル=File\n");
  // The first service has saved its choice, so "*" asks for an automatic one again. An English
  // file exists by now, and it is the Japanese locale that keeps the built-in texts.
  user().getOrAddValue("Translate", "Language").text = "*";
  setLocale("ja_JP.UTF-8");
  Service service;
  EXPECT_EQ(Service::get().Language, L"");
  EXPECT_FALSE(TranslateService::isActive());
  EXPECT_STREQ(Service::get().translateText(Table::Menu, L"ファイル"), L"ファイル");
}

TEST_F(TranslateServiceTest, InterfaceLanguageFromTheLocale) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool japanese;
  };
  // The first variable that is set decides, in the order of the fields. LANGUAGE is a list whose
  // first entry counts, so en:ja is not Japanese. The language code must end after ja, which rules
  // out jam.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", true}, {nullptr, nullptr, nullptr, "ja", true},
      {nullptr, nullptr, nullptr, "jam", false},        {nullptr, nullptr, nullptr, "C", false},
      {nullptr, nullptr, "ja_JP", "en_US", true},       {nullptr, "en_US", "ja_JP", "ja_JP", false},
      {"en:ja", nullptr, nullptr, "ja_JP", false},      {"ja:en", nullptr, nullptr, "C", true},
      {nullptr, nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, const char*> vars[] = {
        {"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
    for (const auto& [name, value] : vars) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    EXPECT_EQ(Translate::isJapaneseInterface(), c.japanese)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST_F(TranslateServiceTest, LanguageFileForms) {
  // The doubled backslashes put a backslash and an n into the file, which loading turns into a
  // line break in keys and values alike. The entry with an empty value counts as missing.
  writeLanguage("English.knl2",
                "[Menu]\nファイル=File\n開く=\n改\\n行=Line\\nbreak\n二重=a\\\\nb\n"
                "[Effect]\n強さ=Strength\n範囲=Area\n"
                "[ぼかし]\n範囲=Range\n"
                "[Name]\nレイヤー=Layer\n");
  user().getOrAddValue("Translate", "Language").text = "English";
  Service service;
  const TranslateService& t = *Service::instance();
  ASSERT_TRUE(TranslateService::isActive());
  EXPECT_STREQ(t.translateText(Table::Menu, L"ファイル"), L"File");
  EXPECT_STREQ(t.translateText(Table::Menu, L"開く"), L"開く");
  EXPECT_STREQ(t.translateText(Table::Menu, L"改\n行"), L"Line\nbreak");
  // The file holds a, two backslashes, n and b. Only the second backslash pairs with the n, so the
  // first one stays in front of the line break.
  EXPECT_STREQ(t.translateText(Table::Menu, L"二重"), L"a\\\nb");
  EXPECT_STREQ(t.translateText(Table::Name, L"レイヤー"), L"Layer");
  const wchar_t* unknown = L"未知";
  EXPECT_EQ(t.translateText(Table::Menu, unknown), unknown);
  EXPECT_EQ(t.translateText(Table::Menu, nullptr), nullptr);
  // Fixed sections fill only their own tables.
  EXPECT_STREQ(t.translateText(Table::Dialog, L"ファイル"), L"ファイル");
  EXPECT_EQ(t.tables().sections.count(L"Menu"), 0u);

  // The named section is asked first, then Effect, and last the text itself is returned: 範囲 is
  // Range in ぼかし, but Area for 他, which has no section.
  EXPECT_STREQ(t.translate(L"範囲", L"ぼかし"), L"Range");
  EXPECT_STREQ(t.translate(L"強さ", L"ぼかし"), L"Strength");
  EXPECT_STREQ(t.translate(L"範囲", L"他"), L"Area");
  EXPECT_STREQ(t.translate(L"なし", L"ぼかし"), L"なし");
  EXPECT_EQ(t.translate(nullptr, L"ぼかし"), nullptr);
  EXPECT_EQ(t.findTranslation(L"範囲", L"ぼかし"), L"Range");
  const std::wstring missing = L"なし";
  // On a miss the result refers to the argument itself, so a caller must keep the key alive for as
  // long as it uses the result.
  EXPECT_EQ(&t.findTranslation(missing, L"ぼかし"), &missing);

  EXPECT_STREQ(t.translateSection(L"ファイル", L"Menu"), L"File");
  EXPECT_STREQ(t.translateSection(L"範囲", L"ぼかし"), L"Range");
  EXPECT_STREQ(t.translateSection(L"強さ", L"ぼかし"), L"強さ");  // no fallback to Effect here
  EXPECT_STREQ(t.translateSection(L"ファイル", L"Unknown"), L"ファイル");
}

TEST_F(TranslateServiceTest, ExtraFilesAddKeysTheMainFileLacks) {
  writeLanguage("English.knl2", "[Menu]\nファイル=File\n");
  writeLanguage("English.ui.knl2", "[Menu]\nファイル=Other\n編集=Edit\n[Dialog]\n閉じる=Close\n");
  writeLanguage("English.zz.knl2", "[Menu]\n編集=Later\n表示=View\n");
  writeLanguage("Englishman.knl2", "[Menu]\n表示=Wrong\n");
  user().getOrAddValue("Translate", "Language").text = "English";
  Service service;
  const TranslateService& t = *Service::instance();
  // The first file to give a key wins: the main file, then the extras by name. 編集 is Edit from ui,
  // not Later from zz, and 表示 comes from zz. Englishman.knl2 adds nothing, since no dot follows
  // English in its name.
  EXPECT_STREQ(t.translateText(Table::Menu, L"ファイル"), L"File");
  EXPECT_STREQ(t.translateText(Table::Menu, L"編集"), L"Edit");
  EXPECT_STREQ(t.translateText(Table::Menu, L"表示"), L"View");
  EXPECT_STREQ(t.translateText(Table::Dialog, L"閉じる"), L"Close");
  EXPECT_EQ(t.getLanguageList(), (std::vector<std::wstring>{L"Default", L"English", L"Englishman"}));
}

TEST_F(TranslateServiceTest, DroppedLanguageFileIsInstalledAndChosen) {
  const fs::path drop = TestSupport::makeScratchFolder("translate/drop");
  std::ofstream(drop / "Deutsch.v2.knl2", std::ios::binary)
      << "[Message]\n言語ファイルを設定しました=Sprachdatei gesetzt\n[Menu]\nファイル=Datei\n";
  user().getOrAddValue("Translate", "Language").text = "";
  Service service;
  TranslateService& t = *Service::instance();
  std::wstring caption, text;
  int rebuilt = 0;
  t.setMessageHandler([&](const std::wstring& c, const std::wstring& m) {
    caption = c;
    text = m;
  });
  t.setRetranslateHandler([&] { ++rebuilt; });
  // The name up to the first dot becomes the language, so Deutsch.v2 gives Deutsch even without a
  // Deutsch.knl2. The new tables are loaded before the message text is looked up, so the message
  // already comes out in the new language.
  t.registerLanguageFile((drop / "Deutsch.v2.knl2").wstring());
  EXPECT_TRUE(fs::exists(language / "Deutsch.v2.knl2"));
  EXPECT_EQ(t.Language, L"Deutsch");
  EXPECT_TRUE(TranslateService::isActive());
  EXPECT_STREQ(t.translateText(Table::Menu, L"ファイル"), L"Datei");
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(caption, L"Kinelo Cutlay2");
  EXPECT_EQ(text, L"Sprachdatei gesetzt");

  // A file that cannot be copied changes nothing.
  try {
    t.registerLanguageFile((drop / "Missing.knl2").wstring());
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("CopyFile"), std::string::npos) << e.what();
  }
  EXPECT_EQ(t.Language, L"Deutsch");
  EXPECT_EQ(rebuilt, 1);

  // Choosing "Default" returns to the built-in texts.
  t.Language.clear();
  t.retranslateMenus();
  EXPECT_FALSE(TranslateService::isActive());
  EXPECT_EQ(rebuilt, 2);
}

// Readers on other threads keep getting whole answers while the UI thread switches languages.
TEST_F(TranslateServiceTest, ReadersNeverSeeAHalfLoadedTable) {
  std::string a = "[Menu]\n", b = "[Menu]\n";
  // Letter and number tell which file and which key an answer came from: k8 may only give A8 or
  // B8.
  for (int i = 0; i < 500; ++i) {
    a += "k" + std::to_string(i) + "=A" + std::to_string(i) + "\n";
    b += "k" + std::to_string(i) + "=B" + std::to_string(i) + "\n";
  }
  writeLanguage("A.knl2", a);
  writeLanguage("B.knl2", b);
  user().getOrAddValue("Translate", "Language").text = "A";
  Service service;
  TranslateService& t = *Service::instance();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&, r] {
      std::vector<const wchar_t*> kept;
      for (int n = 0; !stop.load(); ++n) {
        const int i = (n * 7 + r) % 500;
        const std::wstring key = L"k" + std::to_wstring(i);
        const wchar_t* text = t.translateText(Table::Menu, key.c_str());
        const std::wstring s = text;
        if (s != L"A" + std::to_wstring(i) && s != L"B" + std::to_wstring(i)) ++bad;
        // Pointers kept across reloads stay readable only if the service does not free old texts
        // while it lives. A miss would instead return the pointer into key, which dies with this
        // round.
        if (n % 97 == 0) kept.push_back(text);
      }
      // Texts handed out earlier are still readable after every reload.
      for (const wchar_t* text : kept) {
        if (text[0] != L'A' && text[0] != L'B') ++bad;
      }
    });
  }
  for (int i = 0; i < 40; ++i) {
    t.Language = i % 2 ? L"A" : L"B";
    t.loadLanguageFile();
  }
  stop = true;
  // The readers still follow their kept pointers after stop, so they must end before the service
  // is destroyed.
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
