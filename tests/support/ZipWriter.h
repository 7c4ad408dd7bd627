#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

// Writes zip archives of stored (uncompressed) entries, names exactly as given: nothing is checked,
// so tests can craft archives a careful tool would refuse to make (two entries of one name, "../"
// parts, symbolic links, names in a legacy code page).
class ZipWriter {
 public:
  static constexpr uint32_t kSymbolicLink = 0120777;
  static constexpr uint32_t kCharacterDevice = 0020644;

  void add(const std::string& name, const std::string& data, bool utf8Flag = true) {
    entries_.push_back({name, data, utf8Flag, 0});
  }
  // An entry made on Unix with that file mode (a link's data is its target).
  void addWithMode(const std::string& name, const std::string& data, uint32_t unixMode) {
    entries_.push_back({name, data, true, unixMode});
  }
  void write(const std::filesystem::path& path) const {
    std::string out, central;
    for (const auto& e : entries_) {
      const uint32_t offset = static_cast<uint32_t>(out.size());
      const uint32_t crc = crc32(e.data);
      const uint16_t flags = e.utf8 ? 0x0800 : 0;
      put32(out, 0x04034b50);
      putCommon(out, e, flags, crc);
      out += e.name;
      out += e.data;

      put32(central, 0x02014b50);
      put16(central, e.unixMode ? (3 << 8) | 20 : 20);  // made by (3: Unix, whose mode is read)
      putCommon(central, e, flags, crc);
      put16(central, 0);  // comment
      put16(central, 0);
      put16(central, 0);
      put32(central, (e.unixMode << 16) | (!e.name.empty() && e.name.back() == '/' ? 0x10 : 0));
      put32(central, offset);
      central += e.name;
    }
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint16_t>(entries_.size()));
    put16(out, static_cast<uint16_t>(entries_.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    std::ofstream(path, std::ios::binary) << out;
  }

 private:
  struct Entry {
    std::string name, data;
    bool utf8;
    uint32_t unixMode;
  };
  // The fields the local and the central header share: version, flags, method, time, date, CRC,
  // sizes, name and extra lengths.
  static void putCommon(std::string& s, const Entry& e, uint16_t flags, uint32_t crc) {
    put16(s, 20);
    put16(s, flags);
    put16(s, 0);  // stored
    put16(s, 0);
    put16(s, 0x21);
    put32(s, crc);
    put32(s, static_cast<uint32_t>(e.data.size()));
    put32(s, static_cast<uint32_t>(e.data.size()));
    put16(s, static_cast<uint16_t>(e.name.size()));
    put16(s, 0);
  }
  static void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  }
  static void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
  }
  static uint32_t crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  }
  std::vector<Entry> entries_;
};

}  // namespace TestSupport
