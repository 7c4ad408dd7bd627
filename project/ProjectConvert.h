#pragma once

#include <string>

#include "foundation/IniFile.h"

namespace Edit {
class Scene;
}

namespace Edit::ProjectConvert {

// The current effect name of an effect section of a legacy object file: "_name", except for the
// three old script kinds, whose section names the script ("name") or gives its type number, looked
// up in the effect settings' section "OldScript.<kind>".
std::wstring convertOldEffectName(const System::IniFile::SectionRef& section);

// Fills a fresh scene from a legacy object file (read in the legacy code page): the header of the
// section "cutlay", then the objects "0", "1", ... up to the first missing one, chained objects
// joined to the object before them. Throws "cutlay section not found" without a header; an object
// that cannot be read is skipped and one notice tells the user. The caller holds the update scope.
void loadSceneFromCuo(Scene& scene, const std::wstring& path);

// A number item's text of the legacy form (start, end, mode[@script], parameter) in the current
// form (start, end, movement, flags[|parameter]); a text of fewer than three pieces is returned as
// it is. Throws on a mode that is no number.
std::string convertOldScriptTrackMode(const std::string& text);

}  // namespace Edit::ProjectConvert
