/*
 * Loads the chosen language file into lookup tables and answers translation requests from them,
 * falling back to the built-in text. Construction publishes an empty set, checks whether the last
 * start with a new language got through, and then loads; later loads build a new set and swap it
 * in. The active flag and the pointer to the current set are the state that readers on other
 * threads share. A small trial file carries the outcome of a language change from one start to the
 * next.
 */
#include "foundation/TranslateService.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "platform/system/Process.h"

namespace Translate {

namespace {

// The order must match the enum Table and the wide names below, since one index serves all three.
constexpr const char* kFixedSections[5] = {"Effect", "Message", "Menu", "Dialog", "Name"};
constexpr const wchar_t* kFixedSectionsWide[5] = {L"Effect", L"Message", L"Menu", L"Dialog", L"Name"};

void fillTable(TranslateService::TranslationTable& table, const System::IniFile::KeyTable& keys) {
  table.clear();
  table.reserve(keys.size());
  for (const auto* entry : keys.entries()) {
    std::wstring key = System::toWide(entry->first);
    // Done before the key is stored, because the built-in texts looked up later hold real line
    // feeds.
    replaceLineBreaks(key);
    // An entry without a translation shows its own key.
    std::wstring translation = entry->second.text.empty() ? key : System::toWide(entry->second.text);
    replaceLineBreaks(translation);
    // Two keys can become equal once their line breaks are replaced; the later entry then wins.
    table.insert_or_assign(std::move(key), std::move(translation));
  }
}

// The table's hash accepts a view, so no string is built for a lookup. The result points into the
// table and lives as long as its set.
const std::wstring* find(const TranslateService::TranslationTable& table, std::wstring_view text) {
  const auto it = table.find(text);
  return it == table.end() ? nullptr : &it->second;
}

// "%Language%/" + name with the variable expanded.
std::wstring languageFolderPath(const std::wstring& name) {
  std::wstring path = L"%Language%/" + name;
  System::FileName::expandVariable(path);
  return path;
}

}  // namespace

void replaceLineBreaks(std::wstring& text) { System::replaceAll(text, L"\\n", L"\n"); }

const wchar_t* translateMessageText(const wchar_t* text) {
  // The flag is tested before the service is touched, so this also works when no service exists.
  if (!TranslateService::isActive()) return text;
  const TranslateService* service = TranslateService::instance();
  return service ? service->translateText(TranslateService::Table::Message, text) : text;
}

bool isJapaneseInterface() {
  std::string language = Platform::Process::environment("LANGUAGE");
  // LANGUAGE may hold a list such as "ja:en"; only its first entry counts. The other variables are
  // asked in turn while the language is still empty.
  language = language.substr(0, language.find(':'));
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (!language.empty()) break;
    language = Platform::Process::environment(name);
  }
  // The third character must end the language code: "ja_JP.UTF-8" passes, "jam" does not.
  return language.size() >= 2 && language.compare(0, 2, "ja") == 0 &&
         (language.size() == 2 || language[2] == '_' || language[2] == '.' || language[2] == '@');
}

namespace {

// How long a start with a newly chosen language has to run before the language counts as working.
constexpr uint32_t kTrialMs = 10000;

// A file that cannot be read gives an empty text, which matches no trial state, so
// checkLanguageTrial removes it.
std::string readTrial(const std::wstring& path) {
  std::ifstream in(System::toNarrow(path), std::ios::binary);
  std::string text;
  std::getline(in, text);
  return text;
}

// A failed write is only logged, so neither a start nor a language change stops because of it.
void writeTrial(const std::wstring& path, const std::string& text) {
  try {
    System::File file;
    file.open(path, 1);
    file.write(text + "\n");
    file.close();
  } catch (const std::exception& e) {
    System::Log::warn("Translate::TranslateService", "%s", e.what());
  }
}

}  // namespace

TranslateService::TranslateService() : binding_(config_, *userSettingFile_) {
  // Gives tables() a set to point at before anything can look up a text, even if no language is
  // ever loaded.
  publish(std::make_shared<const Tables>());
  // Has to come before the load, as it may clear Language to keep the load from using that file.
  checkLanguageTrial();
  loadLanguageFile();
}

std::wstring TranslateService::trialPath() {
  std::wstring path = L"%AppData%/language.trial";
  System::FileName::expandVariable(path);
  return path;
}

// The file moves from "changed:X", written when X is chosen, to "tried:X" at the next start, and
// is removed once that start has run for kTrialMs. Finding "tried:X" at a start means the one
// before did not get that far.
void TranslateService::checkLanguageTrial() {
  const std::wstring path = trialPath();
  if (!System::File::exists(path)) return;
  const std::string name = System::toNarrow(Language);
  const std::string trial = readTrial(path);
  // No definite language, or a note about a different one: the trial no longer applies.
  if (Language.empty() || Language == L"*" || (trial != "changed:" + name && trial != "tried:" + name)) {
    System::File::remove(path);
    return;
  }
  if (trial == "tried:" + name) {
    System::Log::warn("Translate::TranslateService",
                      L"the last start with the language \"%ls\" did not finish; the built-in texts are used",
                      Language.c_str());
    Language.clear();
    System::File::remove(path);
    return;
  }
  // Written before the language file is loaded, so a load that ends the program leaves the mark
  // behind.
  writeTrial(path, "tried:" + name);
  trialTimer_.set(kTrialMs, [this, path] {
    // The timer is periodic, and clearing it makes this a single call. That erases the registered
    // callback, but timerProc runs a copy, so path is still valid on the next line.
    trialTimer_.clear();
    System::File::remove(path);
  });
}

void TranslateService::noteLanguageChanged() {
  if (Language.empty() || Language == L"*") {
    System::File::remove(trialPath());
    return;
  }
  writeTrial(trialPath(), "changed:" + System::toNarrow(Language));
}

// Nothing is translated once the tables are gone.
TranslateService::~TranslateService() { active_.store(false, std::memory_order_release); }

void TranslateService::publish(std::shared_ptr<const Tables> tables) {
  // The set is owned before its pointer becomes visible. When the vector grows it moves only the
  // shared pointers, so the tables keep their addresses.
  generations_.push_back(std::move(tables));
  current_.store(generations_.back().get(), std::memory_order_release);
}

void TranslateService::loadLanguageFile() {
  try {
    if (Language == L"*") {
      Language.clear();
      if (!isJapaneseInterface()) {
        const std::vector<std::wstring> list = getLanguageList();
        // Entry 0 is "Default", so entry 1 is the first language found. Without any file Language
        // stays empty and the built-in texts are used.
        if (list.size() >= 2) Language = list[1];
      }
    }
    if (Language.empty()) {
      // Only the flag changes; the last published set stays readable for a thread still in a
      // lookup.
      active_.store(false, std::memory_order_release);
      return;
    }

    System::IniFile file;
    file.loadFile(languageFolderPath(Language + L".knl2"));
    for (const auto& extra : System::File::findFiles(languageFolderPath(Language + L".*.knl2"), L"%Language%")) {
      file.loadFile(extra.path, {.merge = true});
    }

    auto tables = std::make_shared<Tables>();
    for (int i = 0; i < 5; ++i) {
      if (const auto* section = file.sections().findEntry(kFixedSections[i]))
        fillTable(tables->fixed[i], section->second);
      // Removed once copied, so the loop below sees only the other sections and translateSection
      // finds the fixed names in the fixed tables.
      file.removeSection(kFixedSections[i]);
    }
    for (const auto* section : file.sections().entries()) {
      fillTable(tables->sections[System::toWide(section->first)], section->second);
    }
    // Published before the flag is set, so a thread that sees the flag also sees these tables.
    publish(std::move(tables));
    active_.store(true, std::memory_order_release);
  } catch (const std::exception&) {
    // A failure anywhere in the load falls back to the built-in texts; the half-built set was not
    // published.
    Language.clear();
    active_.store(false, std::memory_order_release);
  }
}

const wchar_t* TranslateService::translateText(Table table, const wchar_t* text) const {
  if (!text) return nullptr;
  const std::wstring* found = find(tables()[table], text);
  return found ? found->c_str() : text;
}

const wchar_t* TranslateService::translate(const wchar_t* text, const wchar_t* section) const {
  if (!text) return nullptr;
  const Tables& t = tables();
  if (section) {
    if (const auto it = t.sections.find(std::wstring_view(section)); it != t.sections.end()) {
      if (const std::wstring* found = find(it->second, text)) return found->c_str();
    }
  }
  const std::wstring* found = find(t[Table::Effect], text);
  return found ? found->c_str() : text;
}

const std::wstring& TranslateService::findTranslation(const std::wstring& text, const std::wstring& section) const {
  const Tables& t = tables();
  if (const auto it = t.sections.find(section); it != t.sections.end()) {
    if (const std::wstring* found = find(it->second, text)) return *found;
  }
  const std::wstring* found = find(t[Table::Effect], text);
  // Without a translation this returns the argument itself, so the caller must keep text alive as
  // long as the result.
  return found ? *found : text;
}

const wchar_t* TranslateService::translateSection(const wchar_t* text, const wchar_t* section) const {
  if (!text || !section) return text;
  const Tables& t = tables();
  const TranslationTable* table = nullptr;
  if (const auto it = t.sections.find(std::wstring_view(section)); it != t.sections.end()) {
    table = &it->second;
  } else {
    for (int i = 0; i < 5 && !table; ++i) {
      if (std::wstring_view(section) == kFixedSectionsWide[i]) table = &t.fixed[i];
    }
  }
  // Unlike translate, a text that the chosen table lacks is not looked up in the Effect table.
  if (!table) return text;
  const std::wstring* found = find(*table, text);
  return found ? found->c_str() : text;
}

std::vector<std::wstring> TranslateService::getLanguageList() const {
  std::vector<std::wstring> list{L"Default"};
  for (const auto& file : System::File::findFiles(languageFolderPath(L"*.knl2"))) {
    // "English.knl2" and "English.menu.knl2" both shorten to "English", which is listed once.
    std::wstring name = file.path.substr(0, file.path.find(L'.'));
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(std::move(name));
  }
  return list;
}

void TranslateService::registerLanguageFile(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  const std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  const std::wstring target = languageFolderPath(name);
  std::wstring source = path;
  System::FileName::expandVariable(source);
  if (const int error = System::File::copy(source, target); error != 0) {
    // copy returns its error code, and errno carries it to the exception. Language and the trial
    // file are still unchanged at this point.
    errno = error;
    throw System::makeLastErrorException("CopyFile", "Translate::TranslateService::registerLanguageFile");
  }
  // Cut at the first point, so dropping the extra file "English.menu.knl2" selects "English".
  Language = name.substr(0, name.find(L'.'));
  // Noted before the reload, which clears Language when it fails.
  noteLanguageChanged();
  retranslateMenus();

  const wchar_t* caption = L"Kinelo Cutlay2";
  const wchar_t* text = L"言語ファイルを設定しました";
  // Looked up after the reload, so the confirmation already appears in the new language.
  if (isActive()) text = translateText(Table::Message, text);
  if (messageHandler_) {
    messageHandler_(caption, text);
  } else {
    System::Log::info("Translate::TranslateService::registerLanguageFile", L"%ls", text);
  }
}

void TranslateService::retranslateMenus() {
  loadLanguageFile();
  // Called after the load so that the handler rebuilds from the new tables; it also runs after a
  // failed load, to bring back the built-in texts.
  if (retranslateHandler_) retranslateHandler_();
}

}  // namespace Translate
