#include "script/BuiltinScriptEffects.h"

#include "effect/BuiltinEffectTable.h"
#include "script/TextInput.h"

namespace Effect {

void provideScriptEffects() { provideBuiltinEffect<TextInput>(L"テキスト"); }

}  // namespace Effect
