/*
 * Groups font records, given by the caller or gathered from fontconfig, into families and answers
 * lookups by name, index and closest style. createSystem turns fontconfig patterns into records,
 * sorts them by family name and hands them to create, which groups them by their first family
 * name. The collection owns faces and families, which refer to each other by raw pointer; a
 * FontRef shares ownership of the whole collection, so its face stays valid while the reference is
 * held.
 */
#include "platform/draw/FontCollection.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <set>
#include <tuple>

#include "platform/system/Encoding.h"

namespace Platform::Draw {

namespace {

// Compares character by character, and towlower follows the process's C locale, so letter case
// outside ASCII depends on LC_CTYPE.
bool equalsIgnoreCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return true;
}

// Gives the getters something to return by reference when an index is out of range.
const std::wstring& emptyText() {
  static const std::wstring empty;
  return empty;
}

// Counts the limits reached: a width of 100 passes 56, 68, 81 and 93, giving 1 + 4 = 5, the normal
// stretch; 175 or more gives 9.
int32_t stretchFromWidth(int width) {
  // fontconfig widths are percentages of the normal width.
  static constexpr int kLimits[] = {56, 68, 81, 93, 106, 118, 137, 175};
  int32_t stretch = 1;
  for (int limit : kLimits) {
    if (width >= limit) ++stretch;
  }
  return stretch;
}

// Oblique is tested first because its fontconfig value (110) lies above italic's (100); in the
// other order oblique faces would come out as italic.
FontStyle styleFromSlant(int slant) {
  if (slant >= FC_SLANT_OBLIQUE) return FontStyle::Oblique;
  if (slant >= FC_SLANT_ITALIC) return FontStyle::Italic;
  return FontStyle::Normal;
}

// The names of one face per language: the first name in a language is its typographic family, the
// last one the family of the face's own four styles.
void splitNames(FcPattern* pattern, FontRecord& record) {
  std::vector<std::pair<std::string, std::string>> names;
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    FcChar8* lang = nullptr;
    // The two properties are parallel lists: value i of FC_FAMILYLANG is the language of value i
    // of FC_FAMILY.
    std::string tag = FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang) == FcResultMatch
                          ? reinterpret_cast<const char*>(lang)
                          : "en";
    names.emplace_back(std::move(tag), reinterpret_cast<const char*>(family));
  }
  // The map sorts its keys, so the order of first appearance is kept separately; it decides
  // familyNames.front(), the name faces are grouped by.
  std::vector<std::string> order;
  std::map<std::string, std::pair<std::string, std::string>> byLanguage;  // first, last
  for (auto& [tag, name] : names) {
    auto it = byLanguage.find(tag);
    if (it == byLanguage.end()) {
      order.push_back(tag);
      byLanguage.emplace(tag, std::make_pair(name, name));
    } else {
      // "Foo" and then "Foo Light" in one language give "Foo" as the family name and "Foo Light"
      // as the four-style name; a single name serves as both.
      it->second.second = name;
    }
  }
  for (const std::string& tag : order) {
    const auto& [first, last] = byLanguage[tag];
    const std::wstring locale = localeFromLanguageTag(tag);
    record.familyNames.push_back({locale, Encoding::utf8ToWide(first)});
    record.gdiFamilyNames.push_back({locale, Encoding::utf8ToWide(last)});
  }
}

int weightOrder(int32_t desired, int32_t weight) {
  // Lower is better: the exact weight, then the order of the usual font-matching rules.
  if (weight == desired) return 0;
  // For a request of 400, a 500 face scores 100, a 300 face 1100 and a 700 face 2300. The steps of
  // 1000 keep the groups apart, since weights within 1..999 differ by less than that.
  if (desired >= 400 && desired <= 500) {
    if (weight > desired && weight <= 500) return weight - desired;
    if (weight < desired) return 1000 + (desired - weight);
    return 2000 + (weight - desired);
  }
  if (desired < 400) {
    if (weight < desired) return desired - weight;
    return 1000 + (weight - desired);
  }
  if (weight > desired) return weight - desired;
  return 1000 + (desired - weight);
}

// Lower is better; a normal request takes oblique before italic.
int styleOrder(FontStyle desired, FontStyle style) {
  if (style == desired) return 0;
  if (desired == FontStyle::Normal) return style == FontStyle::Oblique ? 1 : 2;
  return style == FontStyle::Normal ? 2 : 1;
}

int stretchOrder(int32_t desired, int32_t stretch) {
  // Doubling the distance leaves room for a tie-break of one: for a request of 5, stretch 5 scores
  // 1, 4 scores 2, 6 scores 3 and 3 scores 4.
  const int d = std::abs(stretch - desired) * 2;
  // At equal distance, narrower faces serve a normal or narrow request and wider ones a wide request.
  if (desired <= kFontStretchNormal) return stretch < desired ? d : d + 1;
  return stretch > desired ? d : d + 1;
}

}  // namespace

// Leaves index untouched when nothing matches, so the result must be checked before using it.
bool LocalizedStrings::findLocaleName(const std::wstring& locale, uint32_t& index) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (equalsIgnoreCase(items_[i].locale, locale)) {
      index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

const std::wstring& LocalizedStrings::getString(uint32_t index) const {
  return index < items_.size() ? items_[index].text : emptyText();
}

const std::wstring& LocalizedStrings::getLocaleName(uint32_t index) const {
  return index < items_.size() ? items_[index].locale : emptyText();
}

FontRef FontFamily::getFont(uint32_t index) const {
  if (index >= fonts_.size()) return nullptr;
  // The shared pointer points at the face but counts references on the collection, because the
  // face itself is held by a unique_ptr.
  return FontRef(collection_->shared_from_this(), fonts_[index]);
}

FontRef FontFamily::getFirstMatchingFont(int32_t weight, int32_t stretch, FontStyle style) const {
  const Font* best = nullptr;
  std::tuple<int, int, int> bestKey;
  for (const Font* f : fonts_) {
    // Tuples compare element by element, so a better stretch outweighs any difference in style or
    // weight.
    const std::tuple<int, int, int> key{stretchOrder(stretch, f->getStretch()), styleOrder(style, f->getStyle()),
                                        weightOrder(weight, f->getWeight())};
    // The strict comparison keeps the earlier face in the family's list when two score the same.
    if (!best || key < bestKey) {
      best = f;
      bestKey = key;
    }
  }
  if (!best) return nullptr;
  return FontRef(collection_->shared_from_this(), best);
}

std::shared_ptr<FontCollection> FontCollection::create(std::vector<FontRecord> records) {
  std::shared_ptr<FontCollection> collection(new FontCollection());
  collection->build(std::move(records));
  return collection;
}

void FontCollection::build(std::vector<FontRecord> records) {
  std::map<std::wstring, FontFamily*> byName;
  for (FontRecord& record : records) {
    if (record.familyNames.empty()) continue;
    auto font = std::make_unique<Font>();
    // Copies the names while the record still has them; the next line moves it away.
    font->gdiNames_ = LocalizedStrings(record.gdiFamilyNames);
    font->record_ = std::move(record);
    const std::wstring& key = font->record_.familyNames.front().text;
    FontFamily*& family = byName[key];
    if (!family) {
      // Families live behind unique_ptr, so the raw pointers in byName and in the faces stay valid
      // as families_ grows.
      families_.push_back(std::make_unique<FontFamily>());
      family = families_.back().get();
      // The name list comes from the first face of the family; names that only later faces carry
      // are not added.
      family->names_ = LocalizedStrings(font->record_.familyNames);
      family->collection_ = this;
    }
    font->family_ = family;
    family->fonts_.push_back(font.get());
    fonts_.push_back(std::move(font));
  }
  for (auto& family : families_) {
    std::stable_sort(family->fonts_.begin(), family->fonts_.end(), [](const Font* a, const Font* b) {
      if (a->getWeight() != b->getWeight()) return a->getWeight() < b->getWeight();
      if (a->getStretch() != b->getStretch()) {
        return std::abs(a->getStretch() - kFontStretchNormal) < std::abs(b->getStretch() - kFontStretchNormal);
      }
      return a->getStyle() < b->getStyle();
    });
  }
}

std::shared_ptr<FontCollection> FontCollection::createSystem() {
  std::vector<FontRecord> records;
  FcPattern* query = FcPatternCreate();
  FcPatternAddBool(query, FC_SCALABLE, FcTrue);
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(nullptr, query, objects);
  std::set<std::pair<std::string, int>> seen;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      FcChar8* file = nullptr;
      // These defaults stand when the pattern has no plain number for a property, as a failed read
      // leaves the variable alone.
      int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
      if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(p, FC_INDEX, 0, &index);
      // One file can hold several faces, so a face is known by file and index together; a repeated
      // pair is skipped.
      if (!seen.emplace(reinterpret_cast<const char*>(file), index).second) continue;
      FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(p, FC_SLANT, 0, &slant);
      FcPatternGetInteger(p, FC_WIDTH, 0, &width);
      FontRecord record;
      splitNames(p, record);
      // The sort below and build's grouping read the first name, so a record without names is
      // dropped here.
      if (record.familyNames.empty()) continue;
      // Converts fontconfig's own scale to the usual one and rounds: its regular 80 becomes 400
      // and its bold 200 becomes 700.
      record.weight = std::clamp(static_cast<int32_t>(FcWeightToOpenTypeDouble(weight) + 0.5), 1, 999);
      record.stretch = stretchFromWidth(width);
      record.style = styleFromSlant(slant);
      record.file = reinterpret_cast<const char*>(file);
      record.faceIndex = index;
      records.push_back(std::move(record));
    }
    // The strings read above belong to the patterns in this set; the records hold copies and
    // outlast it.
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(query);
  // A stable order whatever order the font folders were scanned in.
  std::stable_sort(records.begin(), records.end(), [](const FontRecord& a, const FontRecord& b) {
    return a.familyNames.front().text < b.familyNames.front().text;
  });
  return create(std::move(records));
}

// Searches in family order, so if two families share a name the earlier one is found.
bool FontCollection::findFamilyName(const std::wstring& name, uint32_t& index) const {
  for (size_t i = 0; i < families_.size(); ++i) {
    const LocalizedStrings& names = families_[i]->getFamilyNames();
    for (uint32_t k = 0; k < names.getCount(); ++k) {
      if (equalsIgnoreCase(names.getString(k), name)) {
        index = static_cast<uint32_t>(i);
        return true;
      }
    }
  }
  return false;
}

std::wstring localeFromLanguageTag(const std::string& tag) {
  static const std::map<std::string, std::string> kRegions = {
      {"en", "en-us"}, {"ja", "ja-jp"}, {"ko", "ko-kr"}, {"zh", "zh-cn"}, {"de", "de-de"},
      {"fr", "fr-fr"}, {"es", "es-es"}, {"it", "it-it"}, {"ru", "ru-ru"}, {"pt", "pt-br"},
  };
  std::string lower;
  // "zh_TW" becomes "zh-tw", which is not in the table and is used as it is, while "ja" is looked
  // up and becomes "ja-jp". The unsigned cast matters because tolower is undefined for negative
  // values.
  for (char c : tag) lower += (c == '_') ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = kRegions.find(lower);
  return Encoding::utf8ToWide(it == kRegions.end() ? lower : it->second);
}

std::wstring userLocaleName() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset, and the next one is tried.
    if (v && *v) {
      value = v;
      break;
    }
  }
  std::string text = value ? value : "C";
  // Cuts the encoding and modifier: "ja_JP.UTF-8" becomes "ja_JP" and later "ja-jp". Without
  // either mark the whole text stays.
  text = text.substr(0, text.find_first_of(".@"));
  if (text == "C" || text == "POSIX") return L"en-us";
  if (text.empty()) return {};
  return localeFromLanguageTag(text);
}

}  // namespace Platform::Draw
