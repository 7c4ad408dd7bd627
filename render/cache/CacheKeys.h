#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Cache {

// The key of a cached media value: a source name and a number (the one-second block of audio,
// the frame of images and video frames, 0 for models and waveforms). Equal when both are equal,
// the source code unit for code unit.
struct MediaCacheKey {
  std::wstring source;
  int32_t number = 0;

  bool operator==(const MediaCacheKey& other) const { return number == other.number && source == other.source; }
};

using AudioCacheKey = MediaCacheKey;
using ImageCacheKey = MediaCacheKey;
using ModelCacheKey = MediaCacheKey;
using WaveformCacheKey = MediaCacheKey;

// FNV-1a over the number widened to 64 bits (low byte first) XOR FNV-1a over the source's UTF-16
// code units as bytes (low byte first).
struct MediaCacheKeyHash {
  size_t operator()(const MediaCacheKey& key) const noexcept {
    constexpr uint64_t kBasis = 0xcbf29ce484222325ull;
    constexpr uint64_t kPrime = 0x100000001b3ull;
    uint64_t n = kBasis;
    const uint64_t wide = static_cast<uint64_t>(static_cast<int64_t>(key.number));
    for (int i = 0; i < 8; ++i) n = (n ^ ((wide >> (8 * i)) & 0xff)) * kPrime;
    uint64_t s = kBasis;
    for (const wchar_t c : key.source) {
      const uint32_t unit = static_cast<uint32_t>(c) & 0xffff;
      s = (s ^ (unit & 0xff)) * kPrime;
      s = (s ^ (unit >> 8)) * kPrime;
    }
    return static_cast<size_t>(n ^ s);
  }
};

// "*" and the scene id in decimal: a scene used as a source.
std::wstring makeSceneSourceName(int32_t sceneId);
// ":" and the object id in decimal, unsigned: a per-object GPU image.
std::wstring makeObjectSourceName(uint64_t objectId);
inline bool isSceneSource(const std::wstring& source) { return !source.empty() && source[0] == L'*'; }
// The scene id of a scene source: the decimal number after "*" (an optional sign, then the leading
// digits; reading stops at the first other character). False when it is no scene source or the
// number is 0 (no scene) or beyond int32.
bool parseSceneSource(const std::wstring& source, int32_t& sceneId);

}  // namespace Cache
