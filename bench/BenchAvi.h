/*
 * Builds a whole RIFF file in memory, with stream headers, a list of identical frames and their
 * index, then writes it out in one go and notes its path for removal at exit.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/MediaFormats.h"
#include "tests/support/RiffBuilder.h"

namespace BenchAvi {

// An uncompressed AVI of frames width × height at bits per pixel (compression: 0 or "YUY2") with an
// "idx1" index, written once per process under the temporary folder and removed when it ends.
inline std::filesystem::path makeAvi(const char* name, int32_t width, int32_t height, uint16_t bits,
                                     uint32_t compression, uint32_t frames) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes and are stored as
  // 12.
  const uint32_t frameBytes = (static_cast<uint32_t>(width) * bits / 8 + 3) / 4 * 4 * static_cast<uint32_t>(height);
  TestSupport::RiffBuilder riff;
  riff.begin("RIFF", "AVI ");
  riff.begin("LIST", "hdrl");
  riff.chunk("avih", std::string(56, '\0'));
  riff.begin("LIST", "strl");
  riff.chunk("strh", TestSupport::RiffBuilder::streamHeader("vids", compression, 1, 30, frames, 0));
  // The negative height marks the rows as stored top-down.
  riff.chunk("strf", TestSupport::RiffBuilder::bitmapInfo(width, -height, bits, compression));
  riff.end();
  riff.end();
  riff.begin("LIST", "movi");
  // Has to be read before the first frame is added, while the list's type is still the last four
  // bytes; the index offsets count from here.
  const size_t moviType = riff.size() - 4;
  std::string idx1;
  idx1.reserve(size_t{frames} * 16);
  std::string picture(frameBytes, '\0');
  for (uint32_t i = 0; i < frameBytes; ++i) picture[i] = static_cast<char>(i * 13 + i / 977);
  for (uint32_t f = 0; f < frames; ++f) {
    const size_t data = riff.chunk("00db", picture);
    // An entry takes 16 bytes. Its offset leads to the chunk's 8-byte header, not to the data, so
    // the first frame gets 4.
    idx1 += "00db" + TestSupport::RiffBuilder::u32(0x10) +
            TestSupport::RiffBuilder::u32(static_cast<uint32_t>(data - 8 - moviType)) +
            TestSupport::RiffBuilder::u32(frameBytes);
  }
  riff.end();
  riff.chunk("idx1", idx1);
  riff.end();
  std::ofstream(path, std::ios::binary).write(riff.bytes().data(), static_cast<std::streamsize>(riff.size()));
  static std::vector<std::filesystem::path> written;
  // Registered with the first file only, and after the vector is constructed, so the handler runs
  // before the vector is destroyed.
  if (written.empty()) {
    std::atexit([] {
      std::error_code ec;
      for (const auto& p : written) std::filesystem::remove(p, ec);
    });
  }
  written.push_back(path);
  return path;
}

}  // namespace BenchAvi
