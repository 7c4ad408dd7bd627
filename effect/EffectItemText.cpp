/*
 * Holds the text items and converts them between memory, the saved form and the older hexadecimal
 * form. For a multi-line text, toString and fromString are a pair: what one escapes the other must
 * undo. Undo snapshots work as a second pair: reduceSnapshots cuts two texts down to their
 * differing middle, and copyValue puts such a middle back between the ends of the current text.
 * The one-line item stores its text unescaped.
 */
#include "effect/EffectItemText.h"

#include <algorithm>

#include "effect/EffectItemControlFactory.h"
#include "effect/ItemText.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

// Groups of four hex digits, each a UTF-16 unit written low byte first; zero units are kept.
std::wstring decodeLegacyText(const std::string& hex) {
  std::wstring out;
  out.reserve(hex.size() / 4);
  char32_t highSurrogate = 0;
  // Fewer than four digits left over at the end are ignored.
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    const char32_t unit = ItemText::readLegacyUnit(hex, i, "Effect::EffectItemText::fromLegacyParameter");
    if (highSurrogate) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // A surrogate pair becomes one wchar_t holding the whole code point: D83D and DE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        out.push_back(static_cast<wchar_t>(0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00)));
        highSurrogate = 0;
        continue;
      }
      // The high surrogate had no partner, so U+FFFD takes its place; the current unit is still
      // handled on its own below.
      out.push_back(L'\xFFFD');
      highSurrogate = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out.push_back(L'\xFFFD');
    } else {
      out.push_back(static_cast<wchar_t>(unit));
    }
  }
  if (highSurrogate) out.push_back(L'\xFFFD');
  return out;
}

}  // namespace

EffectItemText::EffectItemText(EffectItemList& owner, std::wstring label, std::wstring text)
    : EffectItem(owner, 7, std::move(label)), text(std::move(text)) {}

void EffectItemText::copyValue(const EffectItem& other) {
  const auto& source = other.to<EffectItemText>();
  // With both lengths at 0 the snapshot was not cut, or shares nothing at its ends, so its text is
  // the complete one.
  if (source.keepPrefix == 0 && source.keepSuffix == 0) {
    text = source.text;
    return;
  }
  // The kept ends come from the current text, which must be the state the snapshot pair belongs
  // to. With "abcYYdef" here and a source of "X" keeping 3 and 3, the result is "abcXdef". The
  // limits stop prefix and suffix from overlapping when the current text is shorter than expected.
  const size_t prefix = std::min<size_t>(source.keepPrefix, text.size());
  const size_t suffix = std::min<size_t>(source.keepSuffix, text.size() - prefix);
  text = text.substr(0, prefix) + source.text + text.substr(text.size() - suffix);
}

bool EffectItemText::equals(const EffectItem& other) const { return text == other.to<EffectItemText>().text; }

std::unique_ptr<EffectItem> EffectItemText::clone() const { return std::make_unique<EffectItemText>(*this); }

std::string EffectItemText::toString() const {
  const std::wstring_view whole(text.c_str());  // up to the first zero unit
  std::wstring escaped;
  escaped.reserve(whole.size() + 8);
  for (size_t i = 0; i < whole.size(); ++i) {
    const wchar_t c = whole[i];
    if (c == L'\\') {
      escaped += L"\\\\";
    } else if (c == L'\r') {
      escaped += L"\\n";
      // CR LF counts as one line break, so the LF is skipped; a lone CR is also written as a break
      // and returns as LF.
      if (i + 1 < whole.size() && whole[i + 1] == L'\n') ++i;
    } else if (c == L'\n') {
      escaped += L"\\n";
    } else {
      escaped.push_back(c);
    }
  }
  return System::toNarrow(escaped);
}

void EffectItemText::fromString(const std::string& source) {
  const std::wstring wide = System::toWide(source);
  std::wstring out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    // Both characters of an escape are consumed together, so a doubled backslash followed by "n"
    // yields a backslash and an "n", not a line break. A backslash before any other character, or
    // at the very end, stays as it is.
    if (c == L'\\' && i + 1 < wide.size()) {
      if (wide[i + 1] == L'\\') {
        out.push_back(L'\\');
        ++i;
        continue;
      }
      if (wide[i + 1] == L'n') {
        out.push_back(L'\n');
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  text = std::move(out);
}

void EffectItemText::fromLegacyParameter(const std::string& value, const std::wstring& key, const wchar_t*, bool) {
  if (key == L"text") {
    text = decodeLegacyText(value);
  } else {
    fromString(value);
  }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemText::createControl(EffectItemControlFactory& factory) {
  return factory.createTextControl(*this);
}

void EffectItemText::reduceSnapshots(EffectItemText& before, EffectItemText& after) {
  const std::wstring& a = before.text;
  const std::wstring& b = after.text;
  if (a.empty() || b.empty() || a == b) return;
  const size_t shorter = std::min(a.size(), b.size());
  size_t prefix = 0;
  while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
  // The suffix may use only what the prefix left of the shorter text. For "aa" and "aaa" the
  // prefix is 2 and the suffix 0, leaving "" and "a".
  size_t suffix = 0;
  while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  // a and b refer to the texts being overwritten, so both lengths have to be final before this
  // point.
  before.text = a.substr(prefix, a.size() - prefix - suffix);
  after.text = b.substr(prefix, b.size() - prefix - suffix);
  before.keepPrefix = after.keepPrefix = static_cast<int32_t>(prefix);
  before.keepSuffix = after.keepSuffix = static_cast<int32_t>(suffix);
}

EffectItemString::EffectItemString(EffectItemList& owner, std::wstring label, std::wstring text, uint8_t type)
    : EffectItem(owner, type, std::move(label)), text(std::move(text)) {}

void EffectItemString::copyValue(const EffectItem& other) { text = other.to<EffectItemString>().text; }

bool EffectItemString::equals(const EffectItem& other) const { return text == other.to<EffectItemString>().text; }

std::unique_ptr<EffectItem> EffectItemString::clone() const { return std::make_unique<EffectItemString>(*this); }

std::string EffectItemString::toString() const { return System::toNarrow(text); }

void EffectItemString::fromString(const std::string& source) { text = System::toWide(source); }

std::shared_ptr<Component::EffectItemBaseControl> EffectItemString::createControl(EffectItemControlFactory& factory) {
  return factory.createStringControl(*this);
}

}  // namespace Effect
