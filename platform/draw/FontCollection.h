#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Draw {

// A name in one locale. Locales are lower-case names such as "en-us" or "ja-jp".
struct LocalizedString {
  std::wstring locale;
  std::wstring text;
};

class LocalizedStrings {
 public:
  LocalizedStrings() = default;
  explicit LocalizedStrings(std::vector<LocalizedString> items) : items_(std::move(items)) {}

  uint32_t getCount() const { return static_cast<uint32_t>(items_.size()); }
  // The index of the name in that locale (letter case ignored); false when the locale is not there.
  [[nodiscard]] bool findLocaleName(const std::wstring& locale, uint32_t& index) const;
  // The name at index; an index beyond the list gives an empty text.
  const std::wstring& getString(uint32_t index) const;
  const std::wstring& getLocaleName(uint32_t index) const;
  bool empty() const { return items_.empty(); }

 private:
  std::vector<LocalizedString> items_;
};

enum class FontStyle { Normal, Oblique, Italic };

// Weights are 1..999 (400 regular, 700 bold); stretches 1..9 (5 normal).
constexpr int32_t kFontWeightNormal = 400;
constexpr int32_t kFontStretchNormal = 5;

// One face as a collection is built from: what fontconfig reports of an installed font file.
struct FontRecord {
  std::vector<LocalizedString> familyNames;     // typographic family names
  std::vector<LocalizedString> gdiFamilyNames;  // the names of the face's four-style family
  int32_t weight = kFontWeightNormal;
  int32_t stretch = kFontStretchNormal;
  FontStyle style = FontStyle::Normal;
  std::string file;
  int32_t faceIndex = 0;
};

class FontCollection;
class FontFamily;

// One face of a family.
class Font {
 public:
  const FontFamily& getFontFamily() const { return *family_; }
  int32_t getWeight() const { return record_.weight; }
  int32_t getStretch() const { return record_.stretch; }
  FontStyle getStyle() const { return record_.style; }
  // The face's four-style family names (the names older programs list); null when the file has none.
  const LocalizedStrings* getGdiFamilyNames() const { return gdiNames_.empty() ? nullptr : &gdiNames_; }
  const std::string& file() const { return record_.file; }
  int32_t faceIndex() const { return record_.faceIndex; }

 private:
  friend class FontCollection;
  FontRecord record_;
  LocalizedStrings gdiNames_;
  const FontFamily* family_ = nullptr;
};

// A font held by a caller; it keeps its collection alive.
using FontRef = std::shared_ptr<const Font>;

// Faces sharing a typographic family name, lightest first.
class FontFamily {
 public:
  const LocalizedStrings& getFamilyNames() const { return names_; }
  uint32_t getFontCount() const { return static_cast<uint32_t>(fonts_.size()); }
  FontRef getFont(uint32_t index) const;
  // The face closest to the request: nearest stretch first, then the style (italic and oblique
  // stand in for each other before normal does), then the weight by the usual font-matching order.
  FontRef getFirstMatchingFont(int32_t weight, int32_t stretch, FontStyle style) const;

 private:
  friend class FontCollection;
  LocalizedStrings names_;
  std::vector<const Font*> fonts_;
  const FontCollection* collection_ = nullptr;
};

// The installed fonts grouped into families, ordered by family name. Immutable once built: any
// thread may read it.
class FontCollection : public std::enable_shared_from_this<FontCollection> {
 public:
  // The fonts fontconfig lists (scalable faces only).
  static std::shared_ptr<FontCollection> createSystem();
  // A collection of given faces (families in the order their first face appears).
  static std::shared_ptr<FontCollection> create(std::vector<FontRecord> records);

  uint32_t getFontFamilyCount() const { return static_cast<uint32_t>(families_.size()); }
  const FontFamily& getFontFamily(uint32_t index) const { return *families_.at(index); }
  // Finds a family by any of its names, letter case ignored.
  [[nodiscard]] bool findFamilyName(const std::wstring& name, uint32_t& index) const;

 private:
  friend class FontFamily;
  FontCollection() = default;
  void build(std::vector<FontRecord> records);

  std::vector<std::unique_ptr<Font>> fonts_;
  std::vector<std::unique_ptr<FontFamily>> families_;
};

// The locale of the user as a lower-case locale name ("ja-jp"), from LC_ALL, LC_MESSAGES or LANG;
// "en-us" for the C and POSIX locales. Empty when none can be made out.
std::wstring userLocaleName();
// A fontconfig language tag ("ja", "en", "zh-tw") as a locale name ("ja-jp", "en-us", "zh-tw").
std::wstring localeFromLanguageTag(const std::string& tag);

}  // namespace Platform::Draw
