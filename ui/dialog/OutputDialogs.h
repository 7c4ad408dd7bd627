#pragma once

#include "plugin/OutputService.h"

namespace Dialog {

// Fills the output service's dialog slots with the program's dialogs: the writers' save picker
// with its settings panel, the scene's output settings and the settings pages of the AVI, JPEG and
// numbered-sequence writers (opened from the panel, above the picker). remove empties them again.
void installOutputDialogs(Plugin::OutputService::Hooks& hooks);
void removeOutputDialogs(Plugin::OutputService::Hooks& hooks);

}  // namespace Dialog
