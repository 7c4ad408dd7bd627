#pragma once

namespace Effect {

// Gives the built-in effects that run script text (the text object) to the built-in effect table.
void provideScriptEffects();

}  // namespace Effect
