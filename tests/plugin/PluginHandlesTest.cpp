/*
 * Calls the log and config handles the way a plug-in does, through function pointers that take the
 * handle itself as first argument. A registry makes each handle from the plug-in's path, and the
 * file name in that path becomes the log place and the section for translated texts. Style lookups
 * read the shared style settings and must leave them unchanged, even for keys that are absent.
 * Text lookups go through the translate service when a language is loaded and otherwise give the
 * text back as it came.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "plugin/PluginHandles.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

class PluginHandlesTest : public PluginTest::ModuleServiceTest {
 protected:
  // Only the last part of the path, foo.knf2, matters to the text lookups: it names the section
  // that translate searches.
  CONFIG_HANDLE* config() { return Plugin::ConfigHandleRegistry::get().create(L"/somewhere/sub/foo.knf2"); }
};

TEST_F(PluginHandlesTest, EachLogFunctionWritesItsTypeWithThePluginsPlace) {
  TestSupport::LogCapture log;
  LOG_HANDLE* handle = Plugin::LogHandleRegistry::get().create(L"/any/folder/foo.knf2");
  handle->log(handle, u"plain");
  handle->info(handle, u"info");
  handle->warn(handle, u"警告");
  handle->error(handle, u"error");
  handle->verbose(handle, u"verbose");
  std::vector<std::string> seen;
  for (const auto& line : log.lines()) {
    // The folders are dropped from the place, so /any/folder/foo.knf2 logs as Plugin::foo.knf2.
    EXPECT_EQ(line.place, "Plugin::foo.knf2");
    seen.push_back(line.type + ":" + line.text);
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"PLUGIN:plain", "INFO:info", "WARN:警告", "ERROR:error", "VERBOSE:verbose"}));
}

TEST_F(PluginHandlesTest, StyleLookupsFollowTheirRules) {
  CONFIG_HANDLE* handle = config();
  // An index of -1 goes to get_color_code_index and asks for the number of colours: 2 for Pair, 0
  // for a missing key. Positions 0 and 1 give Pair's colours, and position 2, past the end, gives
  // 0. A missing key and a value that is no colour also give 0.
  struct ColorCase {
    const char* key;
    int32_t index;  // -2: get_color_code
    int32_t expected;
  } colors[] = {
      {"Accent", -2, 0xFF8000}, {"Missing", -2, 0},    {"Bad", -2, 0}, {"Pair", -1, 2},
      {"Pair", 0, 0xFF0000},    {"Pair", 1, 0x00FF00}, {"Pair", 2, 0}, {"Missing", -1, 0},
  };
  for (const ColorCase& c : colors) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.index));
    const int32_t got =
        c.index == -2 ? handle->get_color_code(handle, c.key) : handle->get_color_code_index(handle, c.key, c.index);
    EXPECT_EQ(got, c.expected);
  }
  EXPECT_EQ(handle->get_layout_size(handle, "Gap"), 12);
  EXPECT_EQ(handle->get_layout_size(handle, "Missing"), 0);

  // Size and family fall back separately to the default font. SizeOnly keeps its own 9 but takes
  // Test Sans, while a missing key takes both, 13 and Test Sans.
  struct FontCase {
    const char* key;
    float size;
    std::wstring family;
  } fonts[] = {
      {"DefaultFamily", 13.0f, L"Test Sans"},
      {"Small", 9.0f, L"Test Mono"},
      {"SizeOnly", 9.0f, L"Test Sans"},
      {"Missing", 13.0f, L"Test Sans"},
  };
  for (const FontCase& c : fonts) {
    SCOPED_TRACE(c.key);
    const FONT_INFO* font = handle->get_font_info(handle, c.key);
    // The pointer is read right below, so a null has to stop the test here.
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->size, c.size);
    EXPECT_EQ(System::fromUtf16(font->name), c.family);
  }
  // Asking for keys the settings lack added nothing to them.
  const auto& style = Setting::SettingService::get().styleConf;
  // find does not insert, so the check itself cannot add the key it is looking for.
  EXPECT_EQ(style.getSection("Color").keys().find("Missing"), nullptr);
  EXPECT_EQ(style.getSection("Font").keys().find("Missing"), nullptr);
  EXPECT_EQ(style.getSection("Layout").keys().find("Missing"), nullptr);
}

TEST_F(PluginHandlesTest, LookupsFromASecondThreadAnswerDefaultsWithoutInserting) {
  // Both start at -1, which neither lookup should return, so a 0 is known to be an answer and not
  // a leftover.
  int32_t color = -1, missing = -1;
  std::thread worker([&] {
    CONFIG_HANDLE* handle = config();
    color = handle->get_color_code(handle, "Accent");
    missing = handle->get_color_code(handle, "OnlyAskedByTheWorker");
  });
  // The join comes before the reads below; without it they would race with the worker's writes.
  worker.join();
  EXPECT_EQ(color, 0xFF8000);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(Setting::SettingService::get().styleConf.getSection("Color").keys().find("OnlyAskedByTheWorker"), nullptr);
}

TEST_F(PluginHandlesTest, TextsComeBackUnchangedWithoutALanguageAndTheDataPathEndsWithItsSeparator) {
  CONFIG_HANDLE* handle = config();
  EXPECT_EQ(System::fromUtf16(handle->translate(handle, u"テキスト")), L"テキスト");
  EXPECT_EQ(System::fromUtf16(handle->get_language_text(handle, u"Menu", u"ファイル")), L"ファイル");
  // The path carries its closing separator, so a plug-in can append a file name directly.
  EXPECT_EQ(System::fromUtf16(handle->app_data_path), data.wstring() + L"/");
}

TEST_F(PluginHandlesTest, TextsAreTranslatedInThePluginsSectionOrTheNamedOne) {
  // The file has to exist before loadLanguageFile reads it. Each section holds a different text,
  // so a hit in the wrong section would show.
  PluginTest::writeText(data / "Language/English.knl2",
                        "[foo.knf2]\r\nテキスト=Text\r\n[Menu]\r\nファイル=File\r\n[other.knf2]\r\n色=Colour\r\n");
  System::Singleton<Translate::TranslateService> translation;
  translation->Language = L"English";
  translation->loadLanguageFile();
  // Stops here if the language did not load, since the lookups would then return their input and
  // the failures below would mislead.
  ASSERT_TRUE(Translate::TranslateService::isActive());
  CONFIG_HANDLE* handle = config();
  // translate finds only what stands in foo.knf2's own section: the texts of Menu and other.knf2
  // come back untranslated, as does a text asked for in an unknown section.
  struct Case {
    const char16_t* section;  // null: translate, in the plug-in's own section
    const char16_t* text;
    std::wstring expected;
  } cases[] = {
      {nullptr, u"テキスト", L"Text"}, {nullptr, u"ファイル", L"ファイル"}, {nullptr, u"色", L"色"},
      {u"Menu", u"ファイル", L"File"}, {u"other.knf2", u"色", L"Colour"},   {u"Unknown", u"テキスト", L"テキスト"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(System::fromUtf16(c.text));
    const KCHAR* got =
        c.section ? handle->get_language_text(handle, c.section, c.text) : handle->translate(handle, c.text);
    EXPECT_EQ(System::fromUtf16(got), c.expected);
  }
  // Each function keeps its own copy: a translate call leaves the last language text as it was.
  const KCHAR* menu = handle->get_language_text(handle, u"Menu", u"ファイル");
  handle->translate(handle, u"テキスト");
  EXPECT_EQ(System::fromUtf16(menu), L"File");
  translation->Language.clear();
  translation->loadLanguageFile();
}

}  // namespace
