#include "plugin/WaveFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "graphics/AudioBuffer.h"
#include "plugin/ReaderSupport.h"
#include "plugin/RiffFile.h"

namespace Plugin {

namespace {

constexpr const char* kParsePlace = "Plugin::WaveFileReader::WavFileInput::FileParse::open";

}  // namespace

class WaveFileReader::WavFileInput::FileParse {
 public:
  explicit FileParse(WavFileInput& input) : input_(input) {}

  // False when the file has no audio that can be read.
  bool open(const std::wstring& path) {
    using Media::RiffFile;
    file_.open(path, 0);
    RiffFile riff(file_);
    RiffFile::Chunk form;
    if (!riff.getRiffChunk(RiffFile::fourcc("WAVE"), form))
      throw System::makeException(kParsePlace, "WAVE chunk not found.");
    RiffFile::Chunk fmt;
    if (!riff.findChunk(RiffFile::fourcc("fmt "), form, fmt))
      throw System::makeException(kParsePlace, "fmt chunk not found.");
    if (fmt.size >= 65536) {
      System::Log::info(kParsePlace, "invalid wav fmt size.");
      return false;
    }
    System::DataBuffer& record = input_.audio.sourceFormat;
    record.allocMemory(static_cast<uint32_t>(fmt.size));
    Media::readAt(file_, fmt.start, record.data(), fmt.size);
    rewriteExtensibleTag(record);

    form.reset();
    RiffFile::Chunk data;
    if (!riff.findChunk(RiffFile::fourcc("data"), form, data))
      throw System::makeException(kParsePlace, "data chunk not found.");
    // The chunk is cut to the bytes the file holds, so the last block never reads past its end.
    input_.dataOffset = data.start;
    input_.dataSize = data.size;

    Platform::Media::WaveFormat wave;
    if (!Platform::Media::readWaveFormat(record.data(), record.size(), wave)) return false;
    if (declinesMp3Sound(path, record.data(), record.size())) return false;
    input_.bitsPerSample = wave.bitsPerSample;
    input_.sampleRate = wave.samplesPerSec;
    input_.channels = wave.channels;
    // Both 16-bit fields are widened first: their product overflows an int.
    const uint32_t frameBytes = uint32_t{wave.channels} * wave.bitsPerSample / 8u;
    input_.blockAlign = wave.blockAlign ? wave.blockAlign : frameBytes;
    // PCM and float samples, and any file without a byte rate, go by frames of their channels and
    // bits: a rate of such frames past 32 bits describes no file that can be read.
    const bool plain = wave.formatTag == 1 || wave.formatTag == 3;
    const uint64_t frameRate = uint64_t{frameBytes} * wave.samplesPerSec;
    if ((plain || !wave.avgBytesPerSec) && frameRate > UINT32_MAX) return false;
    input_.bytesPerSecond = wave.avgBytesPerSec ? wave.avgBytesPerSec : static_cast<uint32_t>(frameRate);
    if (input_.blockAlign == 0 || input_.bytesPerSecond == 0) return false;
    // Alignment fields of PCM and float samples that say otherwise are not followed.
    if (plain && frameBytes && (input_.blockAlign != frameBytes || input_.bytesPerSecond != frameRate)) {
      System::Log::warn(kParsePlace,
                        L"%ls: nBlockAlign %u and nAvgBytesPerSec %u disagree with %u channels of %u bits; read as "
                        L"%u-byte frames",
                        path.c_str(), input_.blockAlign, input_.bytesPerSecond, unsigned{wave.channels},
                        unsigned{wave.bitsPerSample}, frameBytes);
      input_.blockAlign = frameBytes;
      input_.bytesPerSecond = static_cast<uint32_t>(frameRate);
    }

    input_.samplesPerBlock = adpcmSamplesPerBlock(record, wave);
    if (input_.samplesPerBlock) {
      // ADPCM files state a nominal byte rate: the samples are counted from "fact" or the blocks.
      const uint64_t blocks = (input_.dataSize + input_.blockAlign - 1) / input_.blockAlign;
      const int64_t blockSamples = static_cast<int64_t>(blocks * input_.samplesPerBlock);
      form.reset();
      RiffFile::Chunk fact;
      int64_t count = blockSamples;
      if (riff.findChunk(RiffFile::fourcc("fact"), form, fact) && fact.size >= 4) {
        uint8_t bytes[4];
        Media::readAt(file_, fact.start, bytes, 4);
        count = std::min<int64_t>(Media::readU32(bytes), blockSamples);
      }
      input_.sampleCount = count;
    } else if (input_.bytesPerSecond == uint64_t{input_.blockAlign} * input_.sampleRate) {
      input_.sampleCount = static_cast<uint32_t>(input_.dataSize) / input_.blockAlign;
    } else {
      input_.sampleCount = reachableSampleCount(
          static_cast<double>(input_.dataSize) * input_.sampleRate / input_.bytesPerSecond, input_.sampleRate);
    }
    input_.flags |= HasAudio;
    return true;
  }

 private:
  WavFileInput& input_;
  System::File file_;
};

bool WaveFileReader::WavFileInput::open(const std::wstring& path) {
  {
    FileParse parse(*this);
    if (!parse.open(path)) return false;
  }
  if (!prepare()) {
    flags &= ~HasAudio;
    return false;
  }
  file_.open(path, 0);
  return true;
}

bool WaveFileReader::WavFileInput::prepare() {
  if (sampleCount <= 0 || channels > 2 || !isSaneAudioShape(sampleRate, channels)) return false;
  const std::optional<DeliveredAudio> delivered = deliveredAudio(audio);
  if (!delivered) return false;
  codec_ = delivered->decoded;
  formatTag = delivered->formatTag;
  bitsPerSample = delivered->bitsPerSample;
  return true;
}

std::shared_ptr<Media::AudioBlockBuffer> WaveFileReader::WavFileInput::readAudio(int32_t block) {
  if (!file_.isOpen()) return nullptr;
  AudioBlockFill fill(*this);
  if (block < 0) return fill.finish();
  const uint64_t b = static_cast<uint64_t>(block);

  if (!codec_) {
    const uint64_t p = b * bytesPerSecond;
    const uint64_t end = std::min<uint64_t>(dataSize, p + fill.room());
    if (end > p) Media::readAt(file_, dataOffset + p, fill.next(), end - p);
    return fill.finish();
  }

  const int32_t last = lastAudioBlock_;
  lastAudioBlock_ = -256;
  uint64_t p = 0;
  if (block == last + 1) {
    p = sourcePosition_;
    fill.takeDecoded(audio, dropBytes_);
  } else {
    audio.seek();
    if (samplesPerBlock) {
      // Start at the block holding the block's first sample and drop what comes before it.
      const AdpcmStart start = adpcmStart(b * sampleRate, samplesPerBlock, blockAlign);
      p = start.byteOffset;
      dropBytes_ = start.dropSamples * audio.targetFormat.blockAlign;
    } else {
      p = uint64_t{bytesPerSecond} * b;
      dropBytes_ = 0;
    }
  }
  // About a second of source per step: whole blocks for ADPCM, whose byte rate is nominal.
  const uint64_t step = samplesPerBlock ? uint64_t{blockAlign} * (sampleRate / samplesPerBlock + 1) : bytesPerSecond;
  while (!fill.full()) {
    // The count the buffer is checked for is the count read.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({dataSize > p ? dataSize - p : 0, step, UINT32_MAX}));
    if (n == 0) break;
    const uint64_t at = dataOffset + p;
    audio.insertSourceData(n, [&](uint8_t* destination) { Media::readAt(file_, at, destination, n); });
    p += n;
    audio.decode();
    fill.takeDecoded(audio, dropBytes_);
  }
  sourcePosition_ = p;
  lastAudioBlock_ = block;
  return fill.finish();
}

WaveFileReader::WaveFileReader()
    : InputPlugin(L"Wave File Reader", makeFileFilter({L"WavFile (*.wav)", L"*.wav"}), Audio) {}

std::shared_ptr<InputFile> WaveFileReader::open(const std::wstring& path, uint32_t) {
  return openOrDecline<WavFileInput>(path);
}

}  // namespace Plugin
