#pragma once

#include <cstddef>
#include <string_view>

// The built-in shaders compiled at build time from graphics/shaders/<name>.<vs|ps|cs>.hlsl.
namespace Media::EmbeddedShaders {

struct Entry {
  const char* name;
  const void* code;  // SPIR-V, 4-byte aligned
  size_t size;       // bytes
};

extern const Entry kEntries[];
extern const size_t kEntryCount;

// The shader of that name; null when there is none.
const Entry* find(std::string_view name);

}  // namespace Media::EmbeddedShaders
