#pragma once

#include <string>

#include "script/ScriptVariables.h"

namespace Effect {
class EffectItem;
struct EffectContext;
}  // namespace Effect

namespace Plugin {

// Adds what one parameter item of a script effect hands its script, by the item's type code and
// key: a key "@local name" declares a local of the chunk, "@name" assigns a global, any other key
// an `obj` field or, for the text kinds, a global of the whole key. Texts enter as Lua strings
// byte for byte; the code-100 and code-102 texts are project expressions. Group, data and label
// items add nothing; a type code the host does not know throws "not implement.".
void addScriptItemVariable(ScriptVariables& variables, const std::string& key, const Effect::EffectItem& item,
                           const Effect::EffectContext& context);

}  // namespace Plugin
