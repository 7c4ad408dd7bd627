#pragma once

namespace Effect {

class EffectBase;

// Provides the prototypes of the media input objects and the output effects to the built-in effect table; called at
// start-up before the registry is built.
void provideObjectEffects();

// Whether the effect is the standard drawing output or one derived from it.
bool isBasicOutput(const EffectBase& effect);

}  // namespace Effect
