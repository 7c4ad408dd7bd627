#pragma once

#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"

// The input and output signature of an HLSL entry point as its source declares it. The compiler's
// HLSL front end drops inputs a shader declares but never reads, yet the drawing code builds input
// layouts and chooses how to draw a pixel shader from the declared signature; the compiled module
// carries its sources (debug information), which this reads.
namespace Platform::Gpu::Hlsl {

struct DeclaredParameter {
  std::string semanticName;  // upper case, without the index
  uint32_t semanticIndex = 0;
  ComponentType componentType = ComponentType::Unknown;
  uint8_t components = 0;
};

struct DeclaredSignature {
  std::vector<DeclaredParameter> inputs;
  std::vector<DeclaredParameter> outputs;
};

// Looks for the definition of `entry` in the sources (all structure definitions of all sources are
// known to it) and expands structure parameters into their members, in declaration order.
// False when the entry point is not found or its declaration is beyond this reader.
[[nodiscard]] bool readSignature(const std::vector<std::string>& sources, const std::string& entry,
                                 DeclaredSignature& out);

}  // namespace Platform::Gpu::Hlsl
