#pragma once

#include <string_view>

#include "graphics/EmbeddedShaders.h"
#include "graphics/PixelShader.h"

// The object effects' shaders, compiled at build time from effects/objects/shaders/<name>.ps.hlsl.
namespace Effect::ObjectShaders {

extern const Media::EmbeddedShaders::Entry kEntries[];
extern const size_t kEntryCount;

// Creates the shader on the device; "object shader not found." when there is none of that name.
void load(Media::PixelShader& shader, const char* name);

}  // namespace Effect::ObjectShaders
