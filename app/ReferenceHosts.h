#pragma once

#include <memory>

#include "app/HolderStack.h"

namespace App {

// Answers the reference items of the effect framework (scenes, video lengths, the media-file
// filter, fonts and the YUV table's names) from the edit service, the input service, the font
// manager and the YUV table for as long as it is held. Acquired after the Direct3D and the input
// services, before the effect registry builds its prototypes.
std::unique_ptr<HolderStack::Held> makeReferenceHosts();

}  // namespace App
