#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "effect/EffectItemSelect.h"

// The object blend modes (the int blendMode of an output view, 0..30): 0 to 12 are offered to the
// user under their display names, 20 to 23 and 30 are the alpha and channel modes of group
// images; scripts name every defined mode by its identifier. Values without an entry draw as 0.
namespace Effect::BlendMode {

struct Entry {
  int32_t value;
  const wchar_t* displayName;  // null for the modes without one
  const char* identifier;
};

// Every defined mode in ascending value order.
const std::map<int32_t, Entry>& table();
// The display names of the offered modes, value -> name, in value order.
const std::map<int32_t, const wchar_t*>& displayNames();
// The identifier of a defined mode, or null.
const char* identifierOf(int32_t value);
// The value of an identifier, or -1 when no mode has it.
int32_t valueOf(const char* identifier);
// The choices of the "合成モード" items (the 13 offered modes), shared by every output effect.
std::shared_ptr<const EffectItemSelect::SharedList> choiceList();

}  // namespace Effect::BlendMode
