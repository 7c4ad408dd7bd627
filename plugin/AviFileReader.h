#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "graphics/AudioDecompressor.h"
#include "graphics/VideoDecompressor.h"
#include "plugin/InputPlugin.h"

namespace Plugin {

// One opened AVI file (AVI 1.0 with "idx1", or OpenDML with super indexes, standard indexes and
// "AVIX" parts): its frame and audio chunk indexes and the decoders of its video and audio stream.
// Frame reads hold the shared video decode buffer's mutex and audio block reads the audio one's, so
// the decode state below changes inside those locks only; the two streams read through handles of
// their own.
class AviFileInput final : public InputFile {
 public:
  struct VideoEntry {
    uint64_t offset;
    uint32_t size;
    bool delta;  // not a key frame
  };
  struct AudioEntry {
    uint64_t streamPosition;  // bytes of the stream before this chunk
    uint64_t offset;
    uint32_t size;
  };
  class FileParse;

  // Parses and prepares; false when neither stream is usable. Raises what parsing raises.
  bool open(const std::wstring& path);

  std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;
  std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block) override;

  // What parsing found, kept for preparing and reading.
  std::vector<VideoEntry> videoIndex;
  std::vector<AudioEntry> audioIndex;
  Media::VideoDecompressor video;
  Media::AudioDecompressor audio;
  uint32_t codecFourcc = 0;
  uint32_t audioBlockAlign = 0;
  uint64_t indexAudioLength = 0;
  uint32_t audioRate = 0;  // the stream header's rate, scale and length
  uint32_t audioScale = 0;
  uint32_t audioLength = 0;
  bool videoFound = false;
  bool audioFound = false;

 private:
  void prepareVideo(const std::wstring& path, uint64_t fileSize);
  void prepareAudio();
  uint64_t audioChunkAt(uint64_t streamPosition, uint64_t& offsetInChunk) const;

  System::File videoFile_;
  System::File audioFile_;
  bool directVideo_ = false;
  bool audioCodec_ = false;
  int32_t lastFrame_ = -256;
  uint64_t nextAudioChunk_ = 0;
  int32_t lastAudioBlock_ = -256;
  // Decoded bytes still to be dropped before the sound of the block being read begins.
  uint64_t dropBytes_ = 0;
};

// "AVI/AVI2 File Reader": AVI files with uncompressed, YUY2, 64-bit or codec-decoded video and PCM,
// float or codec-decoded audio.
class AviFileReader final : public InputPlugin {
 public:
  AviFileReader();
  std::shared_ptr<InputFile> open(const std::wstring& path, uint32_t track) override;
};

}  // namespace Plugin
