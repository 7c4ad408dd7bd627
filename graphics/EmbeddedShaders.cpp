/*
 * Finds a built-in shader by exact, case-sensitive name with a linear scan of the table.
 */
#include "graphics/EmbeddedShaders.h"

namespace Media::EmbeddedShaders {

const Entry* find(std::string_view name) {
  for (size_t i = 0; i < kEntryCount; ++i) {
    if (name == kEntries[i].name) return &kEntries[i];
  }
  return nullptr;
}

}  // namespace Media::EmbeddedShaders
