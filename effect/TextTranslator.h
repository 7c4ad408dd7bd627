#pragma once

#include <string>

namespace Effect {

// The translation of effect, item and movement names while a language file is active. The
// start-up installs the translation service behind it; with none installed, names stay as they are.
// Installed once on the UI thread before any reader runs.
class TextTranslator {
 public:
  virtual ~TextTranslator() = default;

  virtual bool isActive() const = 0;
  // From the language file's section named after the effect, else its common "Effect" table,
  // else the text itself.
  virtual std::wstring translate(const std::wstring& text, const wchar_t* section) const = 0;
  // From the common tables, else the text itself.
  virtual std::wstring translateText(const std::wstring& text) const = 0;

  static void install(const TextTranslator* translator);
  static const TextTranslator* current();
};

// The text translated under the section when a language file is active, else the text; a null
// section uses the common tables.
std::wstring translateName(const std::wstring& text, const wchar_t* section);

}  // namespace Effect
