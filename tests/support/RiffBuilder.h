#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TestSupport {

// Writes RIFF files byte by byte for the reader tests: nested RIFF/LIST forms whose sizes are patched
// when they end, plain chunks, and the AVI and WAV header records.
class RiffBuilder {
 public:
  static std::string u16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
  static std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
  static std::string u64(uint64_t v) { return u32(static_cast<uint32_t>(v)) + u32(static_cast<uint32_t>(v >> 32)); }

  // "RIFF" or "LIST" with its form or list type; sizes are filled by end().
  RiffBuilder& begin(const char* kind, const char* type) {
    bytes_ += std::string(kind, 4) + u32(0) + std::string(type, 4);
    open_.push_back(bytes_.size() - 12);
    return *this;
  }
  RiffBuilder& end() {
    const size_t start = open_.back();
    open_.pop_back();
    patch32(start + 4, static_cast<uint32_t>(bytes_.size() - start - 8));
    return *this;
  }
  // A chunk of the given data, padded to an even size; returns the offset of its data.
  size_t chunk(const char* id, const std::string& data) {
    bytes_ += std::string(id, 4) + u32(static_cast<uint32_t>(data.size()));
    const size_t at = bytes_.size();
    bytes_ += data;
    if (data.size() & 1) bytes_.push_back('\0');
    return at;
  }
  void patch32(size_t at, uint32_t v) { std::memcpy(&bytes_[at], u32(v).data(), 4); }
  void patch64(size_t at, uint64_t v) { std::memcpy(&bytes_[at], u64(v).data(), 8); }
  size_t size() const { return bytes_.size(); }
  std::string& bytes() { return bytes_; }

  // AVISTREAMHEADER (56 bytes).
  static std::string streamHeader(const char* type, uint32_t handler, uint32_t scale, uint32_t rate, uint32_t length,
                                  uint32_t sampleSize) {
    return std::string(type, 4) + u32(handler) + u32(0) + u32(0) + u32(0) + u32(scale) + u32(rate) + u32(0) +
           u32(length) + u32(0) + u32(0xFFFFFFFF) + u32(sampleSize) + u64(0);
  }
  // BITMAPINFOHEADER (40 bytes).
  static std::string bitmapInfo(int32_t width, int32_t height, uint16_t bits, uint32_t compression) {
    const uint32_t row = (static_cast<uint32_t>(width) * bits / 8 + 3) / 4 * 4;
    return u32(40) + u32(static_cast<uint32_t>(width)) + u32(static_cast<uint32_t>(height)) + u16(1) + u16(bits) +
           u32(compression) + u32(row * static_cast<uint32_t>(height < 0 ? -height : height)) + u32(0) + u32(0) +
           u32(0) + u32(0);
  }
  // WAVEFORMATEX (18 bytes, cbSize 0) of PCM-like sound.
  static std::string waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint32_t align = channels * bits / 8u;
    return u16(tag) + u16(channels) + u32(rate) + u32(align * rate) + u16(align) + u16(bits) + u16(0);
  }

 private:
  std::string bytes_;
  std::vector<size_t> open_;
};

}  // namespace TestSupport
