/*
 * Walks RIFF chunks by moving a cursor kept in the parent chunk. getRiffChunk yields the outermost
 * parent, findChunk searches inside it, and each result can serve as the parent of a deeper
 * search. Searches only go forward, so a caller looking for a chunk that may lie earlier must
 * reset the parent first.
 */
#include "plugin/RiffFile.h"

#include <algorithm>

#include "foundation/Exception.h"

namespace Media {

RiffFile::RiffFile(System::File& file) : file_(file), fileSize_(file.size()) {}

bool RiffFile::getRiffChunk(uint32_t formType, Chunk& out) {
  uint8_t header[12];
  file_.seek(0);
  file_.readBlock(header, 8);
  if (readU32(header) != fourcc("RIFF"))
    throw System::makeException("Media::RiffFile::getRiffChunk", "invalid RIFF file.");
  file_.readBlock(header + 8, 4);
  if (readU32(header + 8) != formType) return false;
  const uint64_t size = readU32(header + 4);
  // The declared size includes the 4-byte form type already read: 36 leaves 32 bytes of chunks.
  // Sizes below 4 count as empty instead of wrapping round.
  const uint64_t declared = size >= 4 ? size - 4 : 0;
  out.start = 12;
  out.size = std::min(declared, fileSize_ - 12);
  out.cursor = 12;
  return true;
}

bool RiffFile::findChunk(uint32_t id, Chunk& parent, Chunk& out) {
  const uint64_t end = std::min(parent.end(), fileSize_);
  while (parent.cursor >= parent.start && parent.cursor + 8 <= end) {
    const uint64_t position = parent.cursor;
    uint8_t header[8];
    file_.seek(static_cast<int64_t>(position));
    file_.readBlock(header, 8);
    const uint32_t chunkId = readU32(header);
    const uint64_t size = readU32(header + 4);
    // Chunks are padded to even length: one at 12 with size 5 puts the next at 12 + 8 + 5 + 1 =
    // 26. The declared size is used uncut, so an oversized chunk moves the cursor past the end and
    // stops later searches.
    parent.cursor = position + 8 + size + (size & 1);
    const uint64_t start = position + 8;
    const uint64_t present = std::min(size, end - start);
    if (chunkId == id) {
      out = {present, start, start};
      return true;
    }
    if (chunkId == fourcc("LIST") && present >= 4) {
      uint8_t type[4];
      file_.readBlock(type, 4);
      if (readU32(type) == id) {
        // The result starts after the list type. The parent's cursor has already passed the whole
        // list, so its contents are reached only through out.
        out = {present - 4, start + 4, start + 4};
        return true;
      }
    }
  }
  return false;
}

void readAt(System::File& file, uint64_t position, void* out, uint64_t count) {
  file.seek(static_cast<int64_t>(position));
  auto* bytes = static_cast<uint8_t*>(out);
  // readBlock takes 31-bit counts.
  constexpr uint64_t kStep = 1u << 30;
  while (count > 0) {
    const uint64_t n = std::min(count, kStep);
    file.readBlock(bytes, static_cast<int32_t>(n));
    bytes += n;
    count -= n;
  }
}

}  // namespace Media
