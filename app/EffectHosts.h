#pragma once

#include <memory>

#include "app/HolderStack.h"

namespace App {

// Connects the effect framework's message boxes and translations to the dialogs and the
// translation service for as long as it is held.
std::unique_ptr<HolderStack::Held> makeEffectHosts();
// Installs the effect registry as the project model's effect lookup and the project model as the
// effect framework's edit host; the registry must exist.
std::unique_ptr<HolderStack::Held> makeModelEffectLookup();

}  // namespace App
