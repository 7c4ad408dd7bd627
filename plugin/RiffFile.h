#pragma once

#include <cstdint>

#include "foundation/File.h"

namespace Media {

// Chunk access of RIFF files (AVI, WAV) on an open file. Every chunk found is cut to what its parent
// holds, and the form to what the file holds, so that no size or offset of a crafted header points
// past the data that is there. Used by the thread that owns the file.
class RiffFile {
 public:
  // A chunk's data: size bytes from start; cursor is where the next search inside it continues.
  struct Chunk {
    uint64_t size = 0;
    uint64_t start = 0;
    uint64_t cursor = 0;
    uint64_t end() const { return start + size; }
    void reset() { cursor = start; }
  };

  explicit RiffFile(System::File& file);

  // The RIFF form at the start of the file; false when its form type is another. A file that is no
  // RIFF file raises "invalid RIFF file.".
  bool getRiffChunk(uint32_t formType, Chunk& out);
  // The next chunk id (or "LIST" of list type id) inside parent from its cursor, whose cursor moves
  // past every chunk looked at; false at the end of the parent.
  bool findChunk(uint32_t id, Chunk& parent, Chunk& out);

  uint64_t fileSize() const { return fileSize_; }
  System::File& file() { return file_; }

  static constexpr uint32_t fourcc(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
  }

 private:
  System::File& file_;
  uint64_t fileSize_;
};

// Little-endian fields of header bytes read from a file.
inline uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(readU16(p)) | static_cast<uint32_t>(readU16(p + 2)) << 16;
}
inline uint64_t readU64(const uint8_t* p) {
  return static_cast<uint64_t>(readU32(p)) | static_cast<uint64_t>(readU32(p + 4)) << 32;
}

// Reads count bytes (any size) at position into out: the whole index chunks of a file in one go.
void readAt(System::File& file, uint64_t position, void* out, uint64_t count);

}  // namespace Media
