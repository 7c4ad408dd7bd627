#pragma once

#include <cstddef>
#include <string_view>

#include "graphics/ComputeShader.h"
#include "graphics/EmbeddedShaders.h"
#include "graphics/PixelShader.h"

// The filters' shaders, compiled at build time from effects/filters/shaders/<name>.<ps|cs>.hlsl.
namespace Effect::FilterShaders {

extern const Media::EmbeddedShaders::Entry kEntries[];
extern const size_t kEntryCount;

// The shader of that name; null when there is none.
const Media::EmbeddedShaders::Entry* find(std::string_view name);

// Creates the shader on the device; "filter shader not found." when there is none of that name.
void load(Media::PixelShader& shader, const char* name);
void load(Media::ComputeShader& shader, const char* name);

}  // namespace Effect::FilterShaders
