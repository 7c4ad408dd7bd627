#pragma once

#include "foundation/IniFile.h"

namespace Effect {

class EffectBase;

// Throws where EffectBase::loadIniSectionParameter would refuse the block (a header or hidden flag
// that is no number), changing nothing: a reader that applies several blocks checks them all first.
void checkIniSectionParameter(const EffectBase& effect, const System::IniFile::SectionRef& section);

}  // namespace Effect
