#include "project/ObjectClipboard.h"

namespace Edit {

ObjectClipboard::ObjectClipboard() {
  // The copies belong to the project they were taken from.
  if (eventService) eventService->projectLoadListeners.add(this, [this] { clear(); });
}

}  // namespace Edit
