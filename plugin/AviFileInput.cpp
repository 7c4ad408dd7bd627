// Preparing the streams of an opened AVI file, and reading its frames and audio blocks.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "foundation/Exception.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "plugin/AviFileReader.h"
#include "plugin/ReaderSupport.h"
#include "plugin/RiffFile.h"

namespace Plugin {

namespace {

using Platform::Media::makeFourcc;

constexpr uint32_t kYuy2 = makeFourcc('Y', 'U', 'Y', '2');
constexpr uint32_t kPa64 = makeFourcc('P', 'A', '6', '4');
constexpr uint32_t kHf64 = makeFourcc('H', 'F', '6', '4');

// The image format of a decoder's output; 0 when no image format holds it.
int32_t formatOfOutput(const Platform::Media::BitmapInfoHeader& out) {
  const uint32_t compression = Media::VideoDecompressor::normalizeFourcc(out.biCompression);
  if (compression == 0 && out.biBitCount == 32) return 87;
  if (compression == 0 && out.biBitCount == 24) return 88;
  if (compression == kYuy2 && out.biBitCount == 16) return 107;
  if (compression == kPa64 && out.biBitCount == 64) return 11;
  if (compression == kHf64 && out.biBitCount == 64) return 10;
  return 0;
}

}  // namespace

void AviFileInput::prepareVideo(const std::wstring& path, uint64_t fileSize) {
  if (!videoFound || frameCount <= 0 || video.sourceFormat.size() == 0) return;
  const uint32_t fourcc = codecFourcc;
  directVideo_ = fourcc == 0 || fourcc == kYuy2 || fourcc == kPa64 || fourcc == kHf64;
  if (!directVideo_) {
    const auto key = std::find_if(videoIndex.begin(), videoIndex.begin() + frameCount,
                                  [](const VideoEntry& e) { return !e.delta && e.size != 0; });
    if (key != videoIndex.begin() + frameCount) {
      System::File file;
      file.open(path, 0);
      video.keyFrame.allocMemory(key->size);
      Media::readAt(file, key->offset, video.keyFrame.data(), key->size);
    }
  }
  const bool opened = video.open(fourcc);
  video.keyFrame.freeMemory();
  if (!opened) return;
  format = formatOfOutput(video.outputFormat);
  // A picture too large for 31-bit sizes has image size 0. An uncompressed stream's frames are in
  // the file: a header claiming pictures larger than the whole file is not taken.
  const uint32_t imageBytes = video.outputFormat.biSizeImage;
  if (format == 0 || imageBytes == 0 || (directVideo_ && imageBytes > fileSize)) {
    video.close();
    return;
  }
  flags |= HasVideo;
}

void AviFileInput::prepareAudio() {
  if (!audioFound || sampleCount <= 0) return;
  Platform::Media::WaveFormat source;
  if (!Platform::Media::readWaveFormat(audio.sourceFormat.data(), audio.sourceFormat.size(), source)) return;
  uint32_t tag = source.formatTag;
  uint32_t bits = source.bitsPerSample;
  if (tag != 1 && tag != 3) {
    if (tag == 0xFFFE || !audio.open()) return;
    audioCodec_ = true;
    tag = audio.targetFormat.formatTag;
    bits = audio.targetFormat.bitsPerSample;
  }
  const bool usable = (tag == 1 && (bits == 16 || bits == 24)) || (tag == 3 && bits == 32);
  if (!usable || !isSaneAudio(source.samplesPerSec, source.channels, bits)) return;
  formatTag = tag;
  bitsPerSample = bits;
  channels = source.channels;
  sampleRate = source.samplesPerSec;
  flags |= HasAudio;
}

std::shared_ptr<Media::ImageBuffer> AviFileInput::readVideo(int32_t frame) {
  if (!videoFile_.isOpen()) return nullptr;
  const int32_t t = std::clamp(frame, 0, frameCount - 1);
  Cache::SharedBuffer& shared = readBuffer(Cache::SharedBufferKind::VideoRead);
  std::lock_guard lock(shared.mutex);
  System::AlignedBuffer& buffer = shared.buffer;
  auto image = Media::ImageBuffer::create(format, static_cast<uint32_t>(width), height, 0);

  if (directVideo_) {
    // Frames of an uncompressed stream stand alone. An empty entry (a dropped frame) shows the
    // nearest earlier picture; a chunk shorter than the picture is padded with zeros.
    int32_t s = t;
    while (s > 0 && videoIndex[s].size == 0) --s;
    const VideoEntry& entry = videoIndex[s];
    const uint32_t imageBytes = video.outputFormat.biSizeImage;
    buffer.allocMemory(imageBytes);
    auto* bytes = static_cast<uint8_t*>(buffer.data());
    const uint32_t n = std::min(entry.size, imageBytes);
    if (n) Media::readAt(videoFile_, entry.offset, bytes, n);
    std::memset(bytes + n, 0, imageBytes - n);
    image->convertFrom(video.outputFormat, bytes, imageBytes);
    return image;
  }

  int32_t s = t;
  while (s > 0 && videoIndex[s].delta && s != lastFrame_ + 1) --s;
  // The decoder's state is unknown until this run has decoded every frame up to t.
  lastFrame_ = -256;
  for (int32_t i = s; i <= t; ++i) {
    const VideoEntry& entry = videoIndex[i];
    // An empty entry repeats the previous picture, which the decoder's output still holds.
    if (entry.size == 0) continue;
    buffer.allocMemory(entry.size);
    Media::readAt(videoFile_, entry.offset, buffer.data(), entry.size);
    if (!video.decode(static_cast<const uint8_t*>(buffer.data()), entry.size, entry.delta)) {
      throw System::makeException("Media::VideoDecompressor::decode", "ICDecompress failed.");
    }
  }
  lastFrame_ = t;
  if (video.frame.size() < video.outputFormat.biSizeImage) {
    // Nothing decoded yet (only empty entries): a black picture.
    video.frame.allocMemory(video.outputFormat.biSizeImage);
    std::memset(video.frame.data(), 0, video.frame.size());
  }
  image->convertFrom(video.outputFormat, video.frame.data(), video.frame.size());
  return image;
}

uint64_t AviFileInput::audioChunkAt(uint64_t streamPosition, uint64_t& offsetInChunk) const {
  const auto after = std::upper_bound(audioIndex.begin(), audioIndex.end(), streamPosition,
                                      [](uint64_t p, const AudioEntry& e) { return p < e.streamPosition; });
  const uint64_t index = after == audioIndex.begin() ? 0 : static_cast<uint64_t>(after - audioIndex.begin()) - 1;
  offsetInChunk = audioIndex.empty() ? 0 : streamPosition - std::min(streamPosition, audioIndex[index].streamPosition);
  return index;
}

std::shared_ptr<Media::AudioBlockBuffer> AviFileInput::readAudio(int32_t block) {
  if (!audioFile_.isOpen()) return nullptr;
  AudioBlockFill fill(*this);
  if (block < 0) return fill.finish();
  const uint64_t b = static_cast<uint64_t>(block);

  if (!audioCodec_) {
    uint64_t offset = 0;
    uint64_t chunk = audioChunkAt(b * sampleRate * audioBlockAlign, offset);
    for (; !fill.full() && chunk < audioIndex.size(); ++chunk, offset = 0) {
      const AudioEntry& entry = audioIndex[chunk];
      if (offset >= entry.size) continue;
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(entry.size - offset, fill.room()));
      Media::readAt(audioFile_, entry.offset + offset, fill.next(), n);
      fill.advance(n);
    }
    return fill.finish();
  }

  uint64_t offset = 0;
  // The decode state is unknown until the block has been read whole.
  const int32_t last = lastAudioBlock_;
  lastAudioBlock_ = -256;
  if (block == last + 1) {
    fill.takeDecoded(audio, dropBytes_);
  } else {
    // The stream unit holding second b; its decoded sound before second b is dropped. Units are
    // blocks of the codec (ADPCM) or bytes; a non-integral ratio of rate to scale does not drift.
    const uint64_t scaled = b * audioRate;
    const uint64_t unit = scaled / audioScale;
    const uint64_t dropSamples = (scaled % audioScale) * sampleRate / audioRate;
    nextAudioChunk_ = audioChunkAt(unit * audioBlockAlign, offset);
    audio.seek();
    dropBytes_ = dropSamples * audio.targetFormat.blockAlign;
  }
  while (!fill.full() && nextAudioChunk_ < audioIndex.size()) {
    const AudioEntry& entry = audioIndex[nextAudioChunk_++];
    const uint64_t available = entry.size > offset ? entry.size - offset : 0;
    if (available) {
      const uint64_t at = entry.offset + offset;
      audio.insertSourceData(static_cast<uint32_t>(available),
                             [&](uint8_t* destination) { Media::readAt(audioFile_, at, destination, available); });
      audio.decode();
      fill.takeDecoded(audio, dropBytes_);
    }
    offset = 0;
  }
  lastAudioBlock_ = block;
  return fill.finish();
}

AviFileReader::AviFileReader()
    : InputPlugin(L"AVI/AVI2 File Reader", makeFileFilter({L"AviFile (*.avi)", L"*.avi"}), Video | Audio) {}

std::shared_ptr<InputFile> AviFileReader::open(const std::wstring& path, uint32_t) {
  return openOrDecline<AviFileInput>(path);
}

}  // namespace Plugin
