#pragma once

#include <cstdint>
#include <string_view>

namespace Effect {

// The random hash of the random movement and the script API's random functions: a stable 64-bit
// mix of a seed and a key (both sign-extended from 32 bits by the callers).
uint64_t randomHash(uint64_t seed, uint64_t key);

// FNV-1a 64 over the text as UTF-16 little-endian bytes.
uint64_t hashLabelUtf16(std::wstring_view text);

}  // namespace Effect
