/*
 * Checks a single name part, so "group.name" passed whole is refused.
 */
#include "effect/PresetName.h"

namespace Effect {

bool isValidPresetName(std::wstring_view name) {
  return !name.empty() && name.find_first_of(L"./\\") == std::wstring_view::npos;
}

}  // namespace Effect
