#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Style values: sizes and the default font family of the user interface, read from "style.conf"
// once, when the setting service is built (after its high-DPI scaling), and constant afterwards.
// Each value registers its reader during static initialisation; the setting service runs the
// registry in registration order at the end of its construction. Registration happens before any
// other thread exists; afterwards the values are only read, from any thread.
namespace Setting {

class SettingService;

using StyleEvaluator = std::function<void(SettingService&)>;
using StyleIntReader = std::function<int32_t(SettingService&)>;
using StyleTextReader = std::function<std::wstring(SettingService&)>;

// Empty before any code runs, so registrations from every source file find it ready.
extern constinit std::vector<StyleEvaluator> styleRegistry;

void pushStyleReader(StyleEvaluator evaluator);
// Sets the target to 0 (or empty) and registers an evaluator that stores the reader's result in it.
// Both return true so that a namespace-scope constant can hold the registration.
bool registerStyleInt(int32_t& target, StyleIntReader reader);
bool registerStyleText(std::wstring& target, StyleTextReader reader);
// Runs every evaluator in registration order; the first error leaves (values evaluated before keep
// theirs, the rest stay 0 or empty).
void runStyleRegistry(SettingService& service);

namespace Style {
extern std::wstring DefaultFamily;    // "Font" "DefaultFamily", default "Yu Gothic UI"
extern int32_t WindowSeparatorSize;   // "Layout", default 5
extern int32_t FooterHeight;          // "Layout", default 24
extern int32_t ScrollBarSize;         // "Layout", default 20
extern int32_t SettingItemHeight;     // "Layout", required
extern int32_t SettingItemRowHeight;  // "SettingItemHeight" + 2
extern int32_t TitleHeaderHeight;     // "Layout", default 22
extern int32_t ExplorerHeaderHeight;  // "Layout", required
extern int32_t ListItemHeight;        // "Layout", required
extern int32_t GroupTabHeight;        // "Layout", default 20
}  // namespace Style

}  // namespace Setting
