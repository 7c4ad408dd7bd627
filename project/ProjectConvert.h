#pragma once

#include <string>

#include "foundation/IniFile.h"

namespace Edit::ProjectConvert {

// The current effect name of an effect section of a legacy object file: "_name", except for the
// three old script kinds, whose section names the script ("name") or gives its type number, looked
// up in the effect settings' section "OldScript.<kind>".
std::wstring convertOldEffectName(const System::IniFile::SectionRef& section);

}  // namespace Edit::ProjectConvert
