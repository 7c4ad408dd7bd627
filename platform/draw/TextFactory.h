#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/draw/FontCollection.h"

struct _PangoContext;

namespace Platform::Draw {

// The text side of the drawing layer: the installed font collection, the user's locale, and the
// choice of the installed family that stands in for a family that is not installed.
// Any thread may use it; the family cache is guarded by its own mutex.
class TextFactory {
 public:
  // The fonts fontconfig lists and the locale of the environment.
  TextFactory();
  // A given collection and locale (tests, and hosts with fonts of their own).
  TextFactory(std::shared_ptr<FontCollection> fonts, std::wstring userLocale);
  TextFactory(const TextFactory&) = delete;
  TextFactory& operator=(const TextFactory&) = delete;

  std::shared_ptr<FontCollection> getSystemFontCollection() const { return fonts_; }
  // Empty when the environment names no locale.
  const std::wstring& getUserLocaleName() const { return userLocale_; }

  // The installed family that draws a family name (UTF-8, as fontconfig names it): the family
  // itself when it is installed, otherwise the sans-serif family fontconfig picks for Japanese text,
  // so that a family of another system ("Yu Gothic UI") draws with a Japanese face.
  std::string resolveFamily(const std::wstring& family) const;

  // The calling thread's text context (layer internal): text layouts are made and measured on
  // the thread that uses them.
  static _PangoContext* threadContext();

 private:
  std::shared_ptr<FontCollection> fonts_;
  std::wstring userLocale_;
  mutable std::mutex mutex_;
  mutable std::map<std::wstring, std::string> resolved_;  // requested family -> installed family
};

}  // namespace Platform::Draw
