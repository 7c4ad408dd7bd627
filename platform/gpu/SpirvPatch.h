#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Rewrites of compiled SPIR-V that close the gaps between HLSL as the drawing code writes it and
// what the HLSL front end of the compiler emits for Vulkan. Every shader passes through here when
// the device creates it, whichever compiler made it.
namespace Platform::Gpu::Spirv {

bool isValidModule(const uint32_t* words, size_t count);

// The name of the (first) entry point.
std::string entryPointName(const uint32_t* words, size_t count);
// The source texts the compiler kept as debug information, one per file.
std::vector<std::string> embeddedSources(const uint32_t* words, size_t count);

// The semantic of an interface variable as HLSL names it: "TEXCOORD1" -> ("TEXCOORD", 1); the
// index is 0 when the name has no trailing digits. Names are compared in upper case.
void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index);

// A second colour output (SV_Target1) becomes the second source of dual-source blending:
// Location 0 with Index 1. Returns true when something changed.
bool rewriteDualSourceOutput(std::vector<uint32_t>& words);

// Gives each input variable that carries a semantic the location locationOf(semantic) returns
// (negative: keep). Links the inputs of one stage to the outputs of the stage before it by semantic
// instead of by declaration order.
bool remapInputLocations(std::vector<uint32_t>& words, const std::function<int(const std::string&)>& locationOf);

// The module without the semantic strings and their extension: they serve linking and reflection
// here and mean nothing to the driver.
std::vector<uint32_t> withoutSemantics(const std::vector<uint32_t>& words);

// Storage images declared without a format come out of the compiler as Rgba32f; every storage image
// the program binds is half float, so those become Rgba16f. Returns true when something changed.
bool storageImagesAsHalfFloat(std::vector<uint32_t>& words);

// Adds delta to the binding number of every resource.
void offsetBindings(std::vector<uint32_t>& words, uint32_t delta);

// Brackets the entry point of a fragment shader in an ordered pixel interlock, so that its
// storage-image accesses of one pixel happen in primitive order.
bool addPixelInterlock(std::vector<uint32_t>& words);

}  // namespace Platform::Gpu::Spirv
