#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/RiffBuilder.h"

namespace PluginTest {

// Small AVI files of 4 × 2 RGB24 frames (frame i filled with the byte i + 1) and 8 kHz mono PCM
// sound, laid out the ways the reader must follow.
struct AviLayout {
  enum class Index { Relative, Absolute, None };
  int32_t frames = 3;
  uint32_t headerFrames = 0;  // the video header's length; 0: frames
  Index index = Index::Relative;
  bool framesInList = false;       // frames inside a "LIST" "rec " of "movi"
  int32_t leadingStreams = 0;      // text streams before the video stream
  std::vector<char> audioStreams;  // one byte value per PCM stream (one chunk of 8000 samples each)
  uint32_t videoRate = 30;
  std::vector<uint32_t> frameSizes;  // bytes of each frame's chunk; empty: whole frames
};

constexpr int32_t kAviWidth = 4;
constexpr int32_t kAviHeight = 2;
constexpr uint32_t kAviFrameBytes = 12 * kAviHeight;

inline std::string streamCodeOf(int32_t k) { return {char('0' + k / 10), char('0' + k % 10)}; }

inline std::string makeAvi(const AviLayout& layout) {
  using TestSupport::RiffBuilder;
  RiffBuilder riff;
  riff.begin("RIFF", "AVI ");
  riff.begin("LIST", "hdrl");
  riff.chunk("avih", std::string(56, '\0'));
  int32_t k = 0;
  for (; k < layout.leadingStreams; ++k) {
    riff.begin("LIST", "strl");
    riff.chunk("strh", RiffBuilder::streamHeader("txts", 0, 1, 30, 1, 0));
    riff.end();
  }
  const int32_t videoStream = k++;
  riff.begin("LIST", "strl");
  riff.chunk("strh", RiffBuilder::streamHeader("vids", 0, 1, layout.videoRate,
                                               layout.headerFrames ? layout.headerFrames : layout.frames, 0));
  riff.chunk("strf", RiffBuilder::bitmapInfo(kAviWidth, kAviHeight, 24, 0));
  riff.end();
  std::vector<int32_t> audio;
  for (size_t a = 0; a < layout.audioStreams.size(); ++a) {
    audio.push_back(k++);
    riff.begin("LIST", "strl");
    riff.chunk("strh", RiffBuilder::streamHeader("auds", 0, 2, 16000, 8000, 2));
    riff.chunk("strf", RiffBuilder::waveFormat(1, 1, 8000, 16));
    riff.end();
  }
  riff.end();

  struct Entry {
    std::string id;
    uint32_t flags;
    size_t header;  // offset of the chunk header
    uint32_t size;
  };
  std::vector<Entry> entries;
  riff.begin("LIST", "movi");
  const size_t moviType = riff.size() - 4;
  if (layout.framesInList) riff.begin("LIST", "rec ");
  for (int32_t i = 0; i < layout.frames; ++i) {
    const std::string id = streamCodeOf(videoStream) + "db";
    const uint32_t size = layout.frameSizes.empty() ? kAviFrameBytes : layout.frameSizes[static_cast<size_t>(i)];
    const size_t data = riff.chunk(id.c_str(), std::string(size, char(i + 1)));
    entries.push_back({id, 0x10, data - 8, size});
  }
  for (size_t a = 0; a < audio.size(); ++a) {
    const std::string id = streamCodeOf(audio[a]) + "wb";
    const size_t data = riff.chunk(id.c_str(), std::string(16000, layout.audioStreams[a]));
    entries.push_back({id, 0x10, data - 8, 16000});
  }
  if (layout.framesInList) riff.end();
  riff.end();
  if (layout.index != AviLayout::Index::None) {
    std::string idx1;
    for (const Entry& e : entries) {
      const size_t offset = layout.index == AviLayout::Index::Relative ? e.header - moviType : e.header;
      idx1 +=
          e.id + RiffBuilder::u32(e.flags) + RiffBuilder::u32(static_cast<uint32_t>(offset)) + RiffBuilder::u32(e.size);
    }
    riff.chunk("idx1", idx1);
  }
  riff.end();
  return riff.bytes();
}

}  // namespace PluginTest

namespace PluginTest {

// An OpenDML file: two frames in the first RIFF part and two in an "AVIX" part at avixAt (0:
// straight after the first), reached through an "indx" super index and one "ix00" per part. No
// "idx1". head goes at offset 0, avix at the returned part's offset.
struct OpenDmlFile {
  std::string head;
  std::string avix;
  uint64_t avixAt = 0;
};

inline std::string standardIndex(uint64_t base, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
  using TestSupport::RiffBuilder;
  std::string ix = RiffBuilder::u16(2) + std::string(1, '\0') + std::string(1, '\1') +
                   RiffBuilder::u32(static_cast<uint32_t>(entries.size())) + "00db" + RiffBuilder::u64(base) +
                   RiffBuilder::u32(0);
  for (const auto& [offset, size] : entries) ix += RiffBuilder::u32(offset) + RiffBuilder::u32(size);
  return ix;
}

inline OpenDmlFile makeOpenDml(uint64_t avixAt) {
  using TestSupport::RiffBuilder;
  OpenDmlFile out;
  RiffBuilder riff;
  riff.begin("RIFF", "AVI ");
  riff.begin("LIST", "hdrl");
  riff.chunk("avih", std::string(56, '\0'));
  riff.begin("LIST", "strl");
  riff.chunk("strh", RiffBuilder::streamHeader("vids", 0, 1, 30, 4, 0));
  riff.chunk("strf", RiffBuilder::bitmapInfo(kAviWidth, kAviHeight, 24, 0));
  const size_t indx = riff.chunk("indx", RiffBuilder::u16(4) + std::string(2, '\0') + RiffBuilder::u32(2) + "00db" +
                                             std::string(12, '\0') + std::string(32, '\0'));
  riff.end();
  riff.begin("LIST", "odml");
  riff.chunk("dmlh", RiffBuilder::u32(4));
  riff.end();
  riff.end();
  riff.begin("LIST", "movi");
  const size_t f0 = riff.chunk("00db", std::string(kAviFrameBytes, '\1'));
  const size_t f1 = riff.chunk("00db", std::string(kAviFrameBytes, '\2'));
  const size_t ix0 = riff.size();
  riff.chunk("ix00", standardIndex(0, {{uint32_t(f0), kAviFrameBytes}, {uint32_t(f1), kAviFrameBytes}}));
  riff.end();
  riff.end();
  out.head = riff.bytes();
  out.avixAt = avixAt ? avixAt : out.head.size();

  RiffBuilder part;
  part.begin("RIFF", "AVIX");
  part.begin("LIST", "movi");
  const size_t f2 = part.chunk("00db", std::string(kAviFrameBytes, '\3'));
  // The last frame is a key frame too, its size without the delta bit.
  const size_t f3 = part.chunk("00db", std::string(kAviFrameBytes, '\4'));
  const size_t ix1 = part.size();
  part.chunk("ix00", standardIndex(out.avixAt, {{uint32_t(f2), kAviFrameBytes}, {uint32_t(f3), kAviFrameBytes}}));
  part.end();
  part.end();
  out.avix = part.bytes();

  const uint32_t ixSize = 8 + 24 + 16;
  std::string entries = RiffBuilder::u64(ix0) + RiffBuilder::u32(ixSize) + RiffBuilder::u32(2) +
                        RiffBuilder::u64(out.avixAt + ix1) + RiffBuilder::u32(ixSize) + RiffBuilder::u32(2);
  out.head.replace(indx + 24, entries.size(), entries);
  return out;
}

}  // namespace PluginTest
