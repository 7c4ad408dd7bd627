#include "effects/filters/FilterEffects.h"

#include "effect/BuiltinEffectTable.h"
#include "effects/filters/AudioFilters.h"
#include "effects/filters/BokashiFilter.h"

namespace Effect {

void provideFilterEffects() {
  provideBuiltinEffect<BokashiFilter>(L"ぼかし");
  provideBuiltinEffect<BorderBlurFilter>(L"境界ぼかし");
  provideAudioFilters();
}

}  // namespace Effect
