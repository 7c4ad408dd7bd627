#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The RIFF media headers that AVI and WAV files store, as plain little-endian records.
namespace Platform::Media {

// WAVEFORMATEX: 18 bytes in a file (a 16-byte record has no cbSize).
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t cbSize = 0;
};

constexpr size_t kWaveFormatSize = 18;

// Reads the record at the start of bytes; false when fewer than 16 bytes are given. cbSize is 0 for a
// 16-byte record and is cut to the bytes that actually follow the record.
[[nodiscard]] inline bool readWaveFormat(const uint8_t* bytes, size_t size, WaveFormat& out) {
  if (!bytes || size < 16) return false;
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | (static_cast<uint32_t>(u16(at + 2)) << 16)); };
  out.formatTag = u16(0);
  out.channels = u16(2);
  out.samplesPerSec = u32(4);
  out.avgBytesPerSec = u32(8);
  out.blockAlign = u16(12);
  out.bitsPerSample = u16(14);
  out.cbSize = 0;
  if (size >= kWaveFormatSize) {
    const size_t extra = size - kWaveFormatSize;
    out.cbSize = u16(16) <= extra ? u16(16) : static_cast<uint16_t>(extra);
  }
  return true;
}

// BITMAPINFOHEADER: 40 bytes.
struct BitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// A FOURCC from its four characters, first character in the low byte.
constexpr uint32_t makeFourcc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// fourcc with the letters a to z upper-cased, so that FOURCCs compare without regard to case.
constexpr uint32_t upperFourcc(uint32_t fourcc) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t c = (fourcc >> shift) & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    out |= c << shift;
  }
  return out;
}

// Reads a BITMAPINFOHEADER at the start of bytes (the host is little-endian, as the files are); false
// when fewer than 40 bytes are given.
[[nodiscard]] inline bool readBitmapInfoHeader(const uint8_t* bytes, size_t size, BitmapInfoHeader& out) {
  if (!bytes || size < sizeof(BitmapInfoHeader)) return false;
  std::memcpy(&out, bytes, sizeof(BitmapInfoHeader));
  return true;
}

}  // namespace Platform::Media
