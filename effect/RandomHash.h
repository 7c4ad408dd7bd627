#pragma once

#include <cstdint>
#include <string_view>

namespace Effect {

// The random hash of the random movement and the script API's random functions: a stable 64-bit
// mix of a seed and a key (both sign-extended from 32 bits by the callers).
// It is the successor of the state that the seed rounds give.
uint64_t randomHash(uint64_t seed, uint64_t key);

// The rounds themselves (wrapping 64-bit arithmetic), which the particle output walks further:
// the state of a seed and a key, and a state's successor.
uint64_t randomSeedState(uint64_t seed, uint64_t key);
uint64_t randomNextState(uint64_t state);

// FNV-1a 64 over the text as UTF-16 little-endian bytes.
uint64_t hashLabelUtf16(std::wstring_view text);

}  // namespace Effect
