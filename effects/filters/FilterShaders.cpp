/*
 * Finds embedded shaders by name with a linear scan of the entry table and creates pixel or
 * compute shaders from the entry found.
 */
#include "effects/filters/FilterShaders.h"

#include "foundation/Exception.h"

namespace Effect::FilterShaders {

namespace {

// Turns find's null into an exception carrying the name, so both load overloads can use the entry
// unchecked.
const Media::EmbeddedShaders::Entry& entryOf(const char* name) {
  const Media::EmbeddedShaders::Entry* entry = find(name);
  if (!entry) throw System::makeException("Effect::FilterShaders::load", "filter shader not found.", name);
  return *entry;
}

}  // namespace

const Media::EmbeddedShaders::Entry* find(std::string_view name) {
  for (size_t i = 0; i < kEntryCount; ++i) {
    if (name == kEntries[i].name) return &kEntries[i];
  }
  return nullptr;
}

void load(Media::PixelShader& shader, const char* name) {
  const Media::EmbeddedShaders::Entry& entry = entryOf(name);
  shader.loadFromMemory(entry.code, entry.size);
}

void load(Media::ComputeShader& shader, const char* name) {
  const Media::EmbeddedShaders::Entry& entry = entryOf(name);
  shader.loadFromMemory(entry.code, entry.size);
}

}  // namespace Effect::FilterShaders
