/*
 * Finds an embedded object shader by a linear search of the entry table and loads its bytecode,
 * throwing when no name matches.
 */
#include "effects/objects/ObjectShaders.h"

#include "foundation/Exception.h"

namespace Effect::ObjectShaders {

void load(Media::PixelShader& shader, const char* name) {
  for (size_t i = 0; i < kEntryCount; ++i) {
    if (std::string_view(name) == kEntries[i].name) {
      shader.loadFromMemory(kEntries[i].code, kEntries[i].size);
      return;
    }
  }
  throw System::makeException("Effect::ObjectShaders::load", "object shader not found.", name);
}

}  // namespace Effect::ObjectShaders
