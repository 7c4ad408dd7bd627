#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/File.h"
#include "graphics/AudioDecompressor.h"
#include "plugin/InputPlugin.h"

namespace Plugin {

// "Wave File Reader": RIFF "WAVE" files of PCM (16 or 24 bits), 32-bit float or codec-decoded
// audio, mono or stereo.
class WaveFileReader final : public InputPlugin {
 public:
  // One opened WAV file. Block reads hold the shared audio decode buffer's mutex; the decode state
  // changes inside it only.
  class WavFileInput final : public InputFile {
   public:
    class FileParse;

    // Parses and prepares; false when the file has no usable audio. Raises what parsing raises.
    bool open(const std::wstring& path);
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block) override;

    Media::AudioDecompressor audio;
    uint64_t dataOffset = 0;
    uint64_t dataSize = 0;
    uint32_t blockAlign = 0;
    uint32_t bytesPerSecond = 0;
    // Samples of each ADPCM block, 0 for other formats; the "fact" chunk's sample count, or -1.
    uint32_t samplesPerBlock = 0;
    int64_t factSamples = -1;

   private:
    bool prepare();

    System::File file_;
    bool codec_ = false;
    uint64_t sourcePosition_ = 0;
    int32_t lastAudioBlock_ = -256;
    uint64_t dropBytes_ = 0;
  };

  WaveFileReader();
  std::shared_ptr<InputFile> open(const std::wstring& path, uint32_t track) override;
};

}  // namespace Plugin
