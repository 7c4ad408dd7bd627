/*
 * Fills the interface's style globals in two phases. During static initialisation each value is
 * cleared and a closure that can compute it is appended to a shared registry. Later the setting
 * service passes itself to the registry run, and the closures read its tables and store the
 * results. Until that run the numbers are 0 and the font family is empty.
 */
#include "foundation/StyleValues.h"

#include "foundation/SettingService.h"

namespace Setting {

constinit std::vector<StyleEvaluator> styleRegistry;

void pushStyleReader(StyleEvaluator evaluator) { styleRegistry.push_back(std::move(evaluator)); }

bool registerStyleInt(int32_t& target, StyleIntReader reader) {
  target = 0;
  // The closure keeps a reference to target, so target must live as long as the registry can be
  // run; namespace-scope variables do.
  pushStyleReader([&target, reader = std::move(reader)](SettingService& service) { target = reader(service); });
  return true;
}

bool registerStyleText(std::wstring& target, StyleTextReader reader) {
  target.clear();
  pushStyleReader([&target, reader = std::move(reader)](SettingService& service) { target = reader(service); });
  return true;
}

void runStyleRegistry(SettingService& service) {
  // An evaluator must not register another one here, since growing the vector would invalidate
  // this loop.
  for (const StyleEvaluator& evaluate : styleRegistry) evaluate(service);
}

namespace Style {

// Declared and registered in this order, which is the order they are evaluated in.
std::wstring DefaultFamily;
int32_t WindowSeparatorSize;
int32_t FooterHeight;
int32_t ScrollBarSize;
int32_t SettingItemHeight;
int32_t SettingItemRowHeight;
int32_t TitleHeaderHeight;
int32_t ExplorerHeaderHeight;
int32_t ListItemHeight;
int32_t GroupTabHeight;

namespace {

// Only the key's pointer is captured, so pass a string literal or other text that outlives the
// registry.
StyleIntReader layoutInt(const char* key, int32_t defaultValue) {
  return [key, defaultValue](SettingService& s) { return s.layoutSection.get(key).toInt(defaultValue); };
}
// Passes no default to toInt; add is applied after the read, so a SettingItemHeight of 24 gives a
// row height of 26.
StyleIntReader requiredLayoutInt(const char* key, int32_t add = 0) {
  return [key, add](SettingService& s) { return s.layoutSection.get(key).toInt() + add; };
}

// Braced initialisers run from first to last, so moving an entry changes the evaluation order.
[[maybe_unused]] const bool registered[] = {
    registerStyleText(DefaultFamily,
                      [](SettingService& s) { return s.fontSection.get("DefaultFamily").toString(L"Yu Gothic UI"); }),
    registerStyleInt(WindowSeparatorSize, layoutInt("WindowSeparatorSize", 5)),
    registerStyleInt(FooterHeight, layoutInt("FooterHeight", 24)),
    registerStyleInt(ScrollBarSize, layoutInt("ScrollBarSize", 20)),
    registerStyleInt(SettingItemHeight, requiredLayoutInt("SettingItemHeight")),
    registerStyleInt(SettingItemRowHeight, requiredLayoutInt("SettingItemHeight", 2)),
    registerStyleInt(TitleHeaderHeight, layoutInt("TitleHeaderHeight", 22)),
    registerStyleInt(ExplorerHeaderHeight, requiredLayoutInt("ExplorerHeaderHeight")),
    registerStyleInt(ListItemHeight, requiredLayoutInt("ListItemHeight")),
    registerStyleInt(GroupTabHeight, layoutInt("GroupTabHeight", 20)),
};

}  // namespace

}  // namespace Style

}  // namespace Setting
