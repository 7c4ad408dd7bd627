#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/File.h"

namespace Media {
class ImageBuffer;
}

namespace Plugin {

// What a file writer pulls from the render for one output: the range, the picture and sound
// formats, and per frame the picture and the sound block. The file output worker fills it.
struct OutputFrameSource {
  uint32_t width = 0;
  int32_t height = 0;
  uint32_t rate = 30;
  uint32_t scale = 1;
  int32_t start = 0;
  int32_t frameCount = 0;
  uint32_t sampleRate = 44100;
  bool audio = false;  // the output has sound (a sample count above 0)
  // The picture of a frame in the image format asked for; empty when the render delivered none.
  std::function<std::shared_ptr<Media::ImageBuffer>(int32_t frame, int32_t format)> getVideoFrame;
  // The stereo sound of a frame in the format tag asked for (1: 16-bit PCM, 3: 32-bit float) into
  // bytes; false when the render delivered none.
  std::function<bool(int32_t frame, uint32_t formatTag, std::vector<uint8_t>& bytes)> getAudioBlock;
  std::function<bool()> isAborted;
  std::function<void(int32_t done, int32_t total)> setProgress;
};

// Writes an output range as an uncompressed AVI file: one video stream in one of five pixel layouts
// and, with sound, one stereo PCM stream. Past riffLimit bytes in one RIFF chunk the file goes on in
// "AVIX" chunks with OpenDML super and standard indexes; "idx1" covers the first chunk only.
// The file is written beside the target and put in place when it is closed (finished or aborted);
// an exception leaves an older file of that name as it was. Runs on one thread.
class AviFileSaveFile {
 public:
  static constexpr int64_t kRiffLimit = 0x7E000000;

  AviFileSaveFile(std::wstring path, std::wstring videoType, std::wstring audioType, OutputFrameSource source,
                  int64_t riffLimit = kRiffLimit);
  ~AviFileSaveFile();

  // True after a complete run (finished or aborted); errors are exceptions.
  bool save();

 private:
  struct IndexEntry {
    int64_t position;  // of the chunk's header
    uint32_t size;
    uint16_t stream;  // 0 video, 1 audio
    uint8_t delta;
  };
  struct HeaderBlock {
    int64_t position = 0;  // data position of the block
    std::vector<uint8_t> bytes;
  };

  void applySetting();
  void writeFile();
  void writeHeader();
  void writePadding();
  void changeRiffChunk();
  void closeRiffChunk();
  void updateHeader();
  void writeStandardIndex(uint16_t stream, uint32_t entries, uint32_t duration);
  void writeSuperIndex(HeaderBlock& block, uint32_t chunkId, int64_t offset, uint32_t size, uint32_t duration);

  void write(const void* data, size_t size);
  void writeU32(uint32_t value);
  void writeChunk(uint32_t id, const void* data, size_t size);
  int64_t beginList(uint32_t id, uint32_t type);
  void closeList(int64_t dataPosition);
  void rewrite(int64_t position, const void* data, size_t size);

  std::wstring path_;
  std::wstring videoType_;
  std::wstring audioType_;
  OutputFrameSource source_;
  int64_t riffLimit_;

  int32_t videoFormat_ = 88;
  uint32_t compression_ = 0;
  uint16_t bitCount_ = 24;
  uint32_t audioTag_ = 1;
  uint32_t audioBits_ = 16;
  uint32_t audioChannels_ = 2;

  std::unique_ptr<System::File> file_;
  int64_t position_ = 0;
  int64_t riffData_ = 0;
  int64_t hdrlData_ = 0;
  int64_t strlData_ = 0;
  int64_t moviData_ = 0;
  HeaderBlock mainHeader_;
  HeaderBlock videoHeader_;
  HeaderBlock audioHeader_;
  HeaderBlock odmlHeader_;
  HeaderBlock videoSuperIndex_;
  HeaderBlock audioSuperIndex_;
  int64_t riffStart_ = 0;
  uint32_t avixCount_ = 0;
  uint32_t framesBeforeRiff_ = 0;
  uint32_t samplesBeforeRiff_ = 0;
  bool openDml_ = false;
  uint32_t framesWritten_ = 0;
  uint32_t samplesWritten_ = 0;
  uint32_t largestVideo_ = 0;
  uint32_t largestAudio_ = 0;
  std::vector<IndexEntry> index_;
  std::vector<uint8_t> frameBytes_;
  std::vector<uint8_t> audioBytes_;
};

}  // namespace Plugin
