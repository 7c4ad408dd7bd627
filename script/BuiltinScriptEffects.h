#pragma once

namespace Effect {

// Gives the built-in effects that run the project's own script text ("テキスト", "スクリプト制御") to the
// built-in effect table.
void provideScriptEffects();

}  // namespace Effect
