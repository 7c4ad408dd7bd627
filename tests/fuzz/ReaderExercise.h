#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "plugin/InputPlugin.h"

namespace FuzzSupport {

// What one pass over a file found: whether it opened, its counts, how many frames and blocks came
// back, and a sum over every byte and sample of them.
struct ReadResult {
  bool opened = false;
  uint32_t flags = 0;
  int32_t frameCount = 0;
  int64_t sampleCount = 0;
  int32_t framesRead = 0;
  int32_t blocksRead = 0;
  uint64_t checksum = 0;
};

// Opens path with reader and reads what a media object reads first: the first, the last and the
// second frame, then blocks 0 and 1 in order and a jump to block 3. Errors of a read reach the
// caller, as they reach a cache. Every byte delivered is summed, so a short or misplaced copy shows
// under the sanitizers.
inline ReadResult readThrough(Plugin::InputPlugin& reader, const std::wstring& path) {
  ReadResult result;
  const std::shared_ptr<Plugin::InputFile> file = reader.open(path, 0);
  if (!file) return result;
  result.opened = true;
  result.flags = file->flags;
  result.frameCount = file->frameCount;
  result.sampleCount = file->sampleCount;
  if (file->flags & Plugin::InputFile::HasVideo) {
    for (const int32_t n : {0, file->frameCount - 1, 1}) {
      const auto image = file->readVideo(n);
      if (!image) continue;
      ++result.framesRead;
      for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = image->data() + static_cast<size_t>(y) * image->pitch;
        for (int32_t x = 0; x < image->pitch; ++x) result.checksum += row[x];
      }
    }
  }
  if (file->flags & Plugin::InputFile::HasAudio) {
    for (const int32_t k : {0, 1, 3}) {
      const auto block = file->readAudio(k);
      if (!block) continue;
      ++result.blocksRead;
      for (int32_t c = 0; c < block->channels; ++c) {
        const float* samples = block->getChannel(c);
        for (uint32_t i = 0; i < block->samples; ++i) {
          uint32_t bits = 0;
          std::memcpy(&bits, samples + i, sizeof(bits));
          result.checksum += bits;
        }
      }
    }
  }
  return result;
}

}  // namespace FuzzSupport
