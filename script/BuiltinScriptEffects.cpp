/*
 * Binds each effect class to the exact name it is looked up by.
 */
#include "script/BuiltinScriptEffects.h"

#include "effect/BuiltinEffectTable.h"
#include "script/TextInput.h"

namespace Effect {

void provideScriptEffects() {
  provideBuiltinEffect<TextInput>(L"テキスト");
  provideBuiltinEffect<ScriptEdit>(L"スクリプト制御");
}

}  // namespace Effect
