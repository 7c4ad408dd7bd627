#pragma once

namespace Effect {

// Provides the prototypes of the built-in filter effects to the built-in effect table; called at
// start-up before the registry is built.
void provideFilterEffects();

}  // namespace Effect
