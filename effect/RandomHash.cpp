/*
 * Mixes seeds and keys into repeatable random states and hashes text independently of the width of
 * wchar_t. The arithmetic is unsigned and relies on wrapping; changing a constant, shift or step
 * changes the results for existing seeds.
 */
#include "effect/RandomHash.h"

namespace Effect {

namespace {
constexpr uint64_t C1 = 0x137BD137BD137BD1ull;
constexpr uint64_t C2 = 0x37BD137BD137BD13ull;
constexpr uint64_t C3 = 0x7BD137BD137BD137ull;
constexpr uint64_t C4 = 0xBD137BD137BD137Bull;

constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

uint64_t fnvByte(uint64_t h, uint8_t byte) { return (h ^ byte) * kFnvPrime; }

// Low byte first: "A" feeds 0x41, then 0x00.
uint64_t fnvUnit(uint64_t h, uint16_t unit) {
  return fnvByte(fnvByte(h, static_cast<uint8_t>(unit)), static_cast<uint8_t>(unit >> 8));
}
}  // namespace

uint64_t randomSeedState(uint64_t seed, uint64_t key) {
  uint64_t h = seed * 135829u + key * 97553u;
  h = ((h << 17) ^ h ^ C1) + seed;
  h = ((h >> 19) ^ h ^ C2) + key;
  h = ((h << 41) ^ h ^ C3) + seed;
  return ((h >> 47) ^ h ^ C4) + key;
}

uint64_t randomNextState(uint64_t state) {
  uint64_t h = state * 97555u - (state / 135829u) * 135829u;
  h = (h << 17) ^ h ^ C1;
  h = (h >> 19) ^ h ^ C2;
  h = (h << 41) ^ h ^ C3;
  return (h >> 47) ^ h ^ C4;
}

uint64_t randomHash(uint64_t seed, uint64_t key) { return randomNextState(randomSeedState(seed, key)); }

uint64_t hashLabelUtf16(std::wstring_view text) {
  uint64_t h = kFnvBasis;
  for (wchar_t c : text) {
    const uint32_t code = static_cast<uint32_t>(c);
    // Where wchar_t has 32 bits, a character above 0xFFFF is split into its surrogate pair, so it
    // hashes as in UTF-16: 0x1F600 gives v = 0xF600 and the units 0xD83D and 0xDE00.
    if (code >= 0x10000 && code <= 0x10FFFF) {
      const uint32_t v = code - 0x10000;
      h = fnvUnit(h, static_cast<uint16_t>(0xD800 + (v >> 10)));
      h = fnvUnit(h, static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      h = fnvUnit(h, static_cast<uint16_t>(code));
    }
  }
  return h;
}

}  // namespace Effect
