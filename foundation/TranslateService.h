#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Config.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "foundation/Timer.h"

namespace Translate {

// The user interface's built-in texts replaced by those of a language file "<name>.knl2" in
// "%Language%" (keys: the built-in texts, values: their translations), with the extra files
// "<name>.<anything>.knl2" merged under it.
//
// Threads: loading (construction, loadLanguageFile, retranslateMenus, registerLanguageFile) runs on
// the UI thread only. The lookups may be called from any thread without a lock: a load builds a
// complete new set of tables and then publishes it by swapping one pointer, so a reader sees either
// the old set or the new one, never a half-filled table. Sets that were replaced stay alive until
// the service ends, so every text a lookup returned stays valid for its caller.
class TranslateService {
 public:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
  };
  // Source text (exact, case-sensitive) to translated text.
  using TranslationTable = std::unordered_map<std::wstring, std::wstring, Hash, std::equal_to<>>;

  // The fixed tables, in the order of their sections.
  enum class Table { Effect, Message, Menu, Dialog, Name };

  struct Tables {
    TranslationTable fixed[5];
    // One table per other section of the language file (an effect's or a plug-in's name).
    std::unordered_map<std::wstring, TranslationTable, Hash, std::equal_to<>> sections;
    const TranslationTable& operator[](Table t) const { return fixed[static_cast<int>(t)]; }
  };

  TranslateService();
  ~TranslateService();
  TranslateService(const TranslateService&) = delete;
  TranslateService& operator=(const TranslateService&) = delete;

  static TranslateService* instance() { return System::Singleton<TranslateService>::instance(); }
  // Throws when the service does not exist.
  static TranslateService& get() { return System::Singleton<TranslateService>::get(); }
  // True while a language is loaded. Callers look at it first and use the built-in text when false.
  static bool isActive() { return active_.load(std::memory_order_acquire); }

  // (Re)loads the tables from the language file the setting names; sets or clears the flag.
  void loadLanguageFile();

  // The table's translation of the text, else the text itself; none stays none.
  const wchar_t* translateText(Table table, const wchar_t* text) const;
  // The translation in the section's table, else in the Effect table, else the text itself.
  const wchar_t* translate(const wchar_t* text, const wchar_t* section) const;
  const std::wstring& findTranslation(const std::wstring& text, const std::wstring& section) const;
  // The section's table when the language file has one; else "Effect", "Message", "Menu", "Dialog"
  // or "Name" select a fixed table; any other name gives the text itself.
  const wchar_t* translateSection(const wchar_t* text, const wchar_t* section) const;

  // "Default", then the language names found in "%Language%" (the file names up to the first ".").
  std::vector<std::wstring> getLanguageList() const;
  // Copies a language file dropped by the user into "%Language%" and switches to it.
  void registerLanguageFile(const std::wstring& path);
  // Reloads the language and has every text on the screen built again.
  void retranslateMenus();
  // Notes that the user chose another language: if the next start with it does not get as far as
  // running for a while, the start after it uses the built-in texts (a translation that keeps the
  // program from starting cannot lock the user out).
  void noteLanguageChanged();
  // "%AppData%/language.trial": the chosen language while its first start is being tried.
  static std::wstring trialPath();

  // Filled in by the window framework: empties and rebuilds the main menus, the shortcut table and
  // the windows' texts after a reload (without it a reload changes only the tables).
  void setRetranslateHandler(std::function<void()> handler) { retranslateHandler_ = std::move(handler); }
  // Filled in by the window framework: shows an information message box (without it, a log line).
  void setMessageHandler(std::function<void(const std::wstring& caption, const std::wstring& text)> handler) {
    messageHandler_ = std::move(handler);
  }

  // The current set of tables.
  const Tables& tables() const { return *current_.load(std::memory_order_acquire); }

  // The chosen language file without extension; empty: the built-in texts; "*": choose at the next load.
  std::wstring Language = L"*";

 private:
  void publish(std::shared_ptr<const Tables> tables);
  // At construction: a language whose first start was tried and did not finish is set aside.
  void checkLanguageTrial();

  System::Timer trialTimer_;

  static inline std::atomic<bool> active_{false};

  // Keeps the user settings file alive until the setting has been written back.
  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  System::Config config_{"Translate"};
  System::Config::String language_{config_, "Language", &Language, L"*"};
  System::Config::Binding binding_;

  std::vector<std::shared_ptr<const Tables>> generations_;  // UI thread only
  std::atomic<const Tables*> current_{nullptr};

  std::function<void()> retranslateHandler_;
  std::function<void(const std::wstring&, const std::wstring&)> messageHandler_;
};

// Replaces every backslash-"n" pair by a line feed, scanning on after each replacement.
void replaceLineBreaks(std::wstring& text);

// The text's translation in the "Message" table while a language file is active, else the text.
const wchar_t* translateMessageText(const wchar_t* text);

// True when the user's interface language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) is Japanese.
bool isJapaneseInterface();

}  // namespace Translate
