/*
 * Keeps one face for each four-style family name found in the system collection and picks the face
 * to draw with when a name, bold and italic are asked for. registerFont() has to run first: it
 * fills the map and stores the factory that getFont() falls back on for a name the map lacks. Two
 * sorted views of the same entries serve the lists, one ordered by compareName(), the other by the
 * order value that bindMenuDefines() lets the user settings replace. The entries are handed out as
 * pointers into the map, so a change made through one is seen by all later calls.
 */
#include "graphics/FontManager.h"

#include <algorithm>
#include <cwctype>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"

namespace Media {

namespace {

constexpr const char* kRegisterPlace = "Media::FontManager::registerFont";
constexpr const char* kGetFontPlace = "Media::FontManager::getFont";
// The code an interface call reports for an argument it cannot take (E_INVALIDARG).
constexpr System::HRESULT kInvalidArgument = static_cast<System::HRESULT>(0x80070057u);

// The name in the user's locale, else in "en-us", else the first one. named tells whether the
// user's locale was the one found.
uint32_t chooseName(const Platform::Draw::LocalizedStrings& names, const std::wstring& locale, bool& named) {
  uint32_t index = 0;
  named = false;
  if (!locale.empty() && names.findLocaleName(locale, index)) {
    named = true;
    return index;
  }
  if (names.findLocaleName(L"en-us", index)) return index;
  return 0;
}

// An empty name table ends here too: chooseName() then answers 0, which is not below a count of 0,
// and the error is raised. lengthCall only supplies the call name for that error.
std::wstring readName(const Platform::Draw::LocalizedStrings& names, uint32_t index, const char* lengthCall) {
  if (index >= names.getCount()) throw System::makeFailedCallException(lengthCall, kRegisterPlace, kInvalidArgument);
  return names.getString(index);
}

// Symbols, punctuation and spaces, which the name order skips.
bool isSymbol(char32_t c) {
  if (c < 0x80) return !std::iswalnum(static_cast<wint_t>(c));
  return (c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x2190 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x3004) || (c >= 0x3008 && c <= 0x3020) || c == 0x30FB ||
         (c >= 0xFE30 && c <= 0xFE4F);
}

// Folds width, kana type and letter case, so that names differing only in those sort together.
char32_t fold(char32_t c) {
  // This step comes first so that its result still passes the ASCII lowering below: U+FF21 becomes
  // 0x41 'A' and then 'a'.
  if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII
  if (c == 0x3000) c = U' ';                    // ideographic space
  if (c >= 0x3041 && c <= 0x3096) c += 0x60;    // hiragana to katakana
  if (c < 0x80) return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
  // 0xD7 is the multiplication sign, a symbol inside the range of Latin-1 capitals; shifted like a
  // letter it would turn into the division sign 0xF7.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F)) {
    return c + 0x20;  // Latin-1, Greek and Cyrillic capitals
  }
  return c;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

// Walks both names with an index each, skipping symbols before every comparison, so "A-B" and "ab"
// give 0. A result of 0 therefore does not mean that the strings are equal, and this order must
// not stand in for the map's exact key.
int FontManager::compareName(const std::wstring& a, const std::wstring& b) {
  size_t i = 0, j = 0;
  while (true) {
    while (i < a.size() && isSymbol(fold(a[i]))) ++i;
    while (j < b.size() && isSymbol(fold(b[j]))) ++j;
    // Tested after the symbols are skipped, so trailing symbols do not count. A name that is the
    // beginning of the other sorts first.
    if (i == a.size() || j == b.size()) {
      if (i == a.size() && j == b.size()) return 0;
      return i == a.size() ? -1 : 1;
    }
    const char32_t ca = fold(a[i]), cb = fold(b[j]);
    if (isDigit(ca) && isDigit(cb)) {
      // Digit runs compare as numbers: leading zeros skipped, then the longer run is larger.
      size_t ea = i, eb = j;
      while (ea < a.size() && isDigit(fold(a[ea]))) ++ea;
      while (eb < b.size() && isDigit(fold(b[eb]))) ++eb;
      // At least one digit of each run is kept, so "000" is compared as "0". For "Font 007" and
      // "Font 12" the runs shrink to "7" and "12", and the shorter one is smaller. No number is
      // ever built, so a long run cannot overflow.
      size_t sa = i, sb = j;
      while (sa + 1 < ea && fold(a[sa]) == U'0') ++sa;
      while (sb + 1 < eb && fold(b[sb]) == U'0') ++sb;
      if (ea - sa != eb - sb) return ea - sa < eb - sb ? -1 : 1;
      // Both runs have the same length here, so sb stays inside its run while only sa is tested.
      for (; sa < ea; ++sa, ++sb) {
        const char32_t da = fold(a[sa]), db = fold(b[sb]);
        if (da != db) return da < db ? -1 : 1;
      }
      i = ea;
      j = eb;
      continue;
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
}

void FontManager::registerFont(const Platform::Draw::TextFactory& writeFactory) {
  // Only the address is kept, so the factory has to outlive the calls to getFont() that fall back
  // on it.
  writeFactory_ = &writeFactory;
  const std::wstring& locale = writeFactory.getUserLocaleName();
  const std::shared_ptr<Platform::Draw::FontCollection> collection = writeFactory.getSystemFontCollection();
  if (!collection) {
    throw System::makeFailedCallException("writeFactory->GetSystemFontCollection", kRegisterPlace, kInvalidArgument);
  }
  fonts_.reserve(collection->getFontFamilyCount());
  for (uint32_t f = 0; f < collection->getFontFamilyCount(); ++f) {
    // Declared outside the try block so that the handler can name the family. It is still empty
    // when reading the name itself failed, and then nothing is logged.
    std::wstring familyName;
    bool familyNamed = false;
    try {
      const Platform::Draw::FontFamily& family = collection->getFontFamily(f);
      const Platform::Draw::LocalizedStrings& names = family.getFamilyNames();
      familyName = readName(names, chooseName(names, locale, familyNamed), "familyNames->GetStringLength");
      for (uint32_t k = 0; k < family.getFontCount(); ++k) {
        Platform::Draw::FontRef font = family.getFont(k);
        if (!font) throw System::makeFailedCallException("family->GetFont", kRegisterPlace, kInvalidArgument);
        // Italic and oblique faces are reached through getFont(), never listed.
        if (font->getStyle() != Platform::Draw::FontStyle::Normal) continue;
        std::wstring name = familyName;
        // The faces of one family can carry different four-style names, and each such name gets an
        // entry of its own. Whether the entry starts hidden still depends on the family name's
        // locale, hence the ignored flag.
        if (const Platform::Draw::LocalizedStrings* gdi = font->getGdiFamilyNames()) {
          bool ignored = false;
          name = readName(*gdi, chooseName(*gdi, locale, ignored), "fontNames->GetStringLength");
        }
        // Counted before the duplicate test, so a face whose name is already taken uses up a
        // number as well. The order values may have gaps; only their sequence matters to the menu
        // sort.
        const int32_t number = nextNumber_++;
        auto [it, inserted] = fonts_.try_emplace(name);
        if (!inserted) continue;
        FontDefine& define = it->second;
        define.key = System::toNarrow(name);
        define.defaultOrder = define.order = number;
        // A family without a name in the user's locale starts hidden, even if it has an "en-us"
        // one.
        define.defaultHide = define.hide = familyNamed ? 0 : 1;
        define.name = name;
        define.font = std::move(font);
        System::Log::info(kRegisterPlace, "register font [%s]%c", define.key.c_str(), familyNamed ? '*' : ' ');
      }
    } catch (const System::Error&) {
      if (!familyName.empty()) {
        System::Log::warn(kRegisterPlace, "register font failed family=%s", System::toNarrow(familyName).c_str());
      }
    }
  }
}

Platform::Draw::FontRef FontManager::getFont(const std::wstring& name, Emphasis emphasis) const {
  using Platform::Draw::FontStyle;
  const auto [bold, italic] = emphasis;
  // The lookup is exact: a name differing in case or width from the registered one misses and gets
  // the default family.
  auto it = fonts_.find(name);
  if (it != fonts_.end()) {
    const Platform::Draw::FontRef& font = it->second.font;
    if (!bold && !italic) return font;
    int32_t weight = font->getWeight();
    // A regular 400 becomes 600, the weight the fallback below asks for, and 900 would become 1100
    // but is held at 999.
    if (bold) weight = std::clamp(weight + 200, 1, 999);
    const FontStyle style = italic ? FontStyle::Italic : font->getStyle();
    Platform::Draw::FontRef match = font->getFontFamily().getFirstMatchingFont(weight, font->getStretch(), style);
    if (!match) throw System::makeFailedCallException("family->GetFirstMatchingFont", kGetFontPlace, kInvalidArgument);
    return match;
  }
  std::shared_ptr<Platform::Draw::FontCollection> collection =
      writeFactory_ ? writeFactory_->getSystemFontCollection() : nullptr;
  if (!collection || collection->getFontFamilyCount() == 0) {
    throw System::makeFailedCallException("Direct2DService::Get().writeFactory->GetSystemFontCollection", kGetFontPlace,
                                          kInvalidArgument);
  }
  std::wstring family = L"Yu Gothic UI";
  // Without the setting service, or without a value for the key, the name set above stays.
  if (Setting::SettingService* settings = Setting::SettingService::instance()) {
    family = settings->fontSection.find("DefaultFamily").toString(family);
  }
  uint32_t index = 0;
  // A default family of another system stands for the Japanese sans-serif face fontconfig picks;
  // only when that is not listed either does the collection's first family serve.
  if (!collection->findFamilyName(family, index) &&
      !collection->findFamilyName(System::toWide(writeFactory_->resolveFamily(family)), index)) {
    // Set again so that the choice does not depend on what the failed lookups left in index.
    // Family 0 exists, since an empty collection was refused above.
    index = 0;
  }
  Platform::Draw::FontRef match = collection->getFontFamily(index).getFirstMatchingFont(
      bold ? 600 : 400, Platform::Draw::kFontStretchNormal, italic ? FontStyle::Italic : FontStyle::Normal);
  if (!match) throw System::makeFailedCallException("family->GetFirstMatchingFont", kGetFontPlace, kInvalidArgument);
  return match;
}

// The pointers stay valid while the manager lives, because the map keeps its elements in place
// when it grows and nothing here removes one.
std::vector<FontDefine*> FontManager::getFontDefineList() {
  std::vector<FontDefine*> list;
  list.reserve(fonts_.size());
  for (auto& [name, define] : fonts_) list.push_back(&define);
  std::sort(list.begin(), list.end(),
            [](const FontDefine* a, const FontDefine* b) { return compareName(a->name, b->name) < 0; });
  return list;
}

std::vector<FontDefine*> FontManager::getFontMenuDefineList() {
  std::vector<FontDefine*> list;
  list.reserve(fonts_.size());
  for (auto& [name, define] : fonts_) list.push_back(&define);
  // Reads the current order values, so bindMenuDefines() has to come before this call for the
  // user's order to show.
  std::sort(list.begin(), list.end(), [](const FontDefine* a, const FontDefine* b) { return a->order < b->order; });
  return list;
}

void FontManager::bindMenuDefines(const std::function<void(FontDefine&)>& bind) {
  for (auto& [name, define] : fonts_) bind(define);
}

const FontDefine* FontManager::find(const std::wstring& name) const {
  auto it = fonts_.find(name);
  return it == fonts_.end() ? nullptr : &it->second;
}

}  // namespace Media
