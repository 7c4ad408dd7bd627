#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Media {

class ResourceBuffer;

// The two procedural noise textures the noise and raster filters, the scene changes and the
// scripts' random input read: 256 x 256 single floats (R32_FLOAT). Each is the same for every run.
namespace Noise {

constexpr uint32_t kSize = 256;
constexpr uint64_t kSeed = 0xE6664C4F32C445C6ull;

// One step of the generator (unsigned 64-bit arithmetic with wrap-around).
uint64_t next(uint64_t x);

// (k + 0.5) / 65536 for k = 0 .. 65535, each value exactly once, in a shuffled order.
std::vector<float> makePermutation();
// Generator values wrapped into [0, 1), smoothed by the 3 x 3 kernel (1 2 1) over the texture
// wrapped at its edges, then stretched to span exactly [-0.5, 0.5].
std::vector<float> makeSmooth();

// A new 256 x 256 R32_FLOAT GPU image of the values, row y holding values[256 y .. 256 y + 255].
std::shared_ptr<ResourceBuffer> upload(const std::vector<float>& values);

}  // namespace Noise

}  // namespace Media
