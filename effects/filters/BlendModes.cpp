/*
 * Keeps one fixed list of blend modes and answers lookups between their numbers and identifiers.
 * The maps and the choice list are built from it on first use and then shared, so a mode added to
 * the list shows up in all of them.
 */
#include "effects/filters/BlendModes.h"

#include <cstring>

namespace Effect::BlendMode {

namespace {

// A null display name keeps a mode out of displayNames() and so out of choiceList(). Identifiers
// must not be null, as valueOf() compares them with strcmp. Of two entries with the same value,
// emplace would keep the first.
constexpr Entry kEntries[] = {
    {0, L"通常", "none"},       {1, L"加算", "add"},          {2, L"減算", "sub"},
    {3, L"乗算", "mul"},        {4, L"スクリーン", "screen"}, {5, L"オーバーレイ", "overlay"},
    {6, L"比較(明)", "light"},  {7, L"比較(暗)", "dark"},     {8, L"輝度", "brightness"},
    {9, L"色差", "chroma"},     {10, L"陰影", "shadow"},      {11, L"明暗", "light_dark"},
    {12, L"差分", "diff"},      {20, nullptr, "alpha_add"},   {21, nullptr, "alpha_add2"},
    {22, nullptr, "alpha_max"}, {23, nullptr, "alpha_sub"},   {30, nullptr, "rgba_add"},
};

}  // namespace

const std::map<int32_t, Entry>& table() {
  static const std::map<int32_t, Entry> entries = [] {
    std::map<int32_t, Entry> m;
    for (const Entry& e : kEntries) m.emplace(e.value, e);
    return m;
  }();
  return entries;
}

const std::map<int32_t, const wchar_t*>& displayNames() {
  static const std::map<int32_t, const wchar_t*> names = [] {
    std::map<int32_t, const wchar_t*> m;
    for (const Entry& e : kEntries) {
      if (e.displayName) m.emplace(e.value, e.displayName);
    }
    return m;
  }();
  return names;
}

const char* identifierOf(int32_t value) {
  const auto& t = table();
  const auto it = t.find(value);
  return it == t.end() ? nullptr : it->second.identifier;
}

// Matches the exact spelling: "mul" gives 3, while "Mul" gives -1, as null does.
int32_t valueOf(const char* identifier) {
  if (!identifier) return -1;
  for (const Entry& e : kEntries) {
    if (std::strcmp(e.identifier, identifier) == 0) return e.value;
  }
  return -1;
}

std::shared_ptr<const EffectItemSelect::SharedList> choiceList() {
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto l = std::make_shared<EffectItemSelect::SharedList>();
    // The map's key order, not the order of kEntries, sets the order of the choices.
    for (const auto& [value, name] : displayNames()) l->add(value, name);
    return l;
  }();
  return list;
}

}  // namespace Effect::BlendMode
