/*
 * Turns UTF-16 texts owned by a plug-in into wide strings owned by the host. Each text is first
 * walked to its NUL under the guard, and only then converted. The entry points differ in how they
 * take null: two refuse it, one returns an empty string.
 */
#include "plugin/PluginTableText.h"

#include <cstddef>

#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "plugin/PluginGuard.h"

namespace Plugin {

namespace {

// The units of the text before its NUL, counted where a fault is caught.
size_t measure(const KCHAR* text, const char* place, const std::wstring& pluginText) {
  return callPluginGuarded([text] { return std::char_traits<char16_t>::length(text); }, "memcpy", place, pluginText);
}

[[noreturn]] void refuseNull(const char* field, const char* place) {
  throw System::makeException(place, "invalid plugin table.", (std::string(field) + " is null").c_str());
}

}  // namespace

std::wstring copyPluginText(const KCHAR* text, const char* field, const char* place, const std::wstring& pluginText) {
  if (!text) refuseNull(field, place);
  // The length is not needed; the call is made for its guarded read of every unit up to the NUL.
  measure(text, place, pluginText);
  return System::fromUtf16(text);
}

std::wstring copyPluginFilter(const KCHAR* filter, const char* field, const char* place,
                              const std::wstring& pluginText) {
  if (!filter) refuseNull(field, place);
  std::wstring copy;
  for (const KCHAR* part = filter;;) {
    const size_t length = measure(part, place, pluginText);
    if (length == 0) break;
    copy += System::fromUtf16(part);
    copy.push_back(L'\0');
    // Steps in source units, past the text and its NUL. For "A", "*.a" and the empty text the
    // lengths are 1, 3 and 0, and the copy has 2 + 4 + 1 = 7 characters. A filter that starts with
    // the empty text yields a single NUL.
    part += length + 1;
  }
  copy.push_back(L'\0');
  return copy;
}

std::wstring copyOptionalPluginText(const KCHAR* text, const char* place, const std::wstring& pluginText) {
  if (!text) return {};
  measure(text, place, pluginText);
  return System::fromUtf16(text);
}

}  // namespace Plugin
