/*
 * Writes the frames of an OutputFrameSource in one forward pass and then patches what was not
 * known in advance. save() picks the formats; writeFile() writes headers with placeholder fields,
 * appends picture and sound chunks per frame, and closes the RIFF chunk, which adds indexes and
 * rewrites the headers. position_ mirrors the file's write position and index_ lists the chunks of
 * the current RIFF chunk, so all output has to go through write(). The header blocks stay in
 * memory because updateHeader() changes a few fields and writes the blocks again whole.
 */
#include "plugin/AviFileSave.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/Exception.h"
#include "graphics/ImageBuffer.h"
#include "plugin/RiffFile.h"

namespace Plugin {
namespace {

using Media::RiffFile;

// Room for a 24-byte index header and 100 entries of 16 bytes: 24 + 16 * 100 = 1624. It has to
// change together with kSuperIndexEntries.
constexpr uint32_t kSuperIndexSize = 1624;
constexpr uint32_t kOdmlSize = 260;
constexpr uint32_t kSuperIndexEntries = 100;

void putU16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
void putU32(uint8_t* p, uint32_t value) {
  putU16(p, value);
  putU16(p + 2, value >> 16);
}
void putU64(uint8_t* p, uint64_t value) {
  putU32(p, static_cast<uint32_t>(value));
  putU32(p + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace

AviFileSaveFile::AviFileSaveFile(std::wstring path, std::wstring videoType, std::wstring audioType,
                                 OutputFrameSource source, int64_t riffLimit)
    : path_(std::move(path)),
      videoType_(std::move(videoType)),
      audioType_(std::move(audioType)),
      source_(std::move(source)),
      riffLimit_(riffLimit) {}

AviFileSaveFile::~AviFileSaveFile() = default;

// Runs before the headers are written, since they use these values. A type text that matches no
// branch gets the 24-bit picture layout or 16-bit PCM rather than an error.
void AviFileSaveFile::applySetting() {
  if (videoType_ == L"YUY2") {
    videoFormat_ = 107;
    compression_ = RiffFile::fourcc("YUY2");
    bitCount_ = 16;
  } else if (videoType_ == L"RGBA64bit(PA64)") {
    videoFormat_ = 11;
    compression_ = RiffFile::fourcc("PA64");
    bitCount_ = 64;
  } else if (videoType_ == L"RGBA64bit(HF64)") {
    videoFormat_ = 10;
    compression_ = RiffFile::fourcc("HF64");
    bitCount_ = 64;
  } else if (videoType_ == L"RGBA32bit") {
    videoFormat_ = 87;
    compression_ = 0;
    bitCount_ = 32;
  } else {
    videoFormat_ = 88;
    compression_ = 0;
    bitCount_ = 24;
  }
  if (audioType_ == L"PCM(float)32bit") {
    audioTag_ = 3;
    audioBits_ = 32;
  } else {
    audioTag_ = 1;
    audioBits_ = 16;
  }
  audioChannels_ = 2;
}

bool AviFileSaveFile::save() {
  applySetting();
  file_ = std::make_unique<System::File>();
  try {
    writeFile();
  } catch (...) {
    file_.reset();  // the temporary goes; an older file of that name stays
    throw;
  }
  return true;
}

void AviFileSaveFile::writeFile() {
  file_->open(path_, 1);
  position_ = 0;
  writeHeader();
  const bool audio = source_.audio;
  const uint32_t blockAlign = audioBits_ / 8 * audioChannels_;
  // An abort only ends the loop. The closing steps below still run, so the file holds the frames
  // written so far with matching counts and indexes.
  for (int32_t i = 0; i < source_.frameCount && !(source_.isAborted && source_.isAborted()); ++i) {
    if (source_.setProgress) source_.setProgress(i, source_.frameCount);
    const int32_t frame = source_.start + i;
    if (auto image = source_.getVideoFrame ? source_.getVideoFrame(frame, videoFormat_) : nullptr) {
      Platform::Media::BitmapInfoHeader header{};
      Media::ImageBuffer::getBitmapInfoHeader(header, image->format, image->width, image->height);
      frameBytes_.resize(header.biSizeImage);
      if (image->copyToDIB(header, frameBytes_.data(), frameBytes_.size())) {
        // The entry has to be made before writeChunk() moves position_, because it records where
        // the chunk's header starts.
        index_.push_back({position_, header.biSizeImage, 0, 0});
        largestVideo_ = std::max(largestVideo_, header.biSizeImage);
        ++framesWritten_;
        writeChunk(RiffFile::fourcc("00db"), frameBytes_.data(), frameBytes_.size());
      }
    }
    if (audio && source_.getAudioBlock) {
      audioBytes_.clear();
      if (source_.getAudioBlock(frame, audioTag_, audioBytes_)) {
        const auto size = static_cast<uint32_t>(audioBytes_.size());
        index_.push_back({position_, size, 1, 0});
        largestAudio_ = std::max(largestAudio_, size);
        // One sample covers both channels. With 16-bit stereo blockAlign is 2 * 2 = 4, so a block
        // of 5880 bytes counts as 1470 samples, one frame at 44100 Hz and 30 fps.
        samplesWritten_ += size / blockAlign;
        writeChunk(RiffFile::fourcc("01wb"), audioBytes_.data(), audioBytes_.size());
      }
    }
    // Checked after the whole frame, so its picture and sound stay in the same RIFF chunk; the
    // chunk may pass the limit by that frame and its indexes.
    if (position_ - riffStart_ >= riffLimit_) changeRiffChunk();
  }
  closeRiffChunk();
  file_->close();
  file_.reset();
}

void AviFileSaveFile::writeHeader() {
  const bool audio = source_.audio;
  riffStart_ = position_;
  riffData_ = beginList(RiffFile::fourcc("RIFF"), RiffFile::fourcc("AVI "));
  hdrlData_ = beginList(RiffFile::fourcc("LIST"), RiffFile::fourcc("hdrl"));

  mainHeader_.bytes.assign(56, 0);
  uint8_t* avih = mainHeader_.bytes.data();
  // Frame duration in microseconds: scale 1001 and rate 30000 give 33366. The product is taken in
  // 64 bits because it overflows 32 bits from scale 4295 on, and a zero rate yields 0 instead of a
  // division by zero.
  const uint64_t microSeconds = source_.rate ? uint64_t{source_.scale} * 1000000 / source_.rate : 0;
  putU32(avih, static_cast<uint32_t>(std::min<uint64_t>(microSeconds, UINT32_MAX)));
  putU32(avih + 12, 0x810);
  putU32(avih + 24, audio ? 2 : 1);
  putU32(avih + 32, source_.width);
  putU32(avih + 36, static_cast<uint32_t>(source_.height));
  mainHeader_.position = position_ + 8;
  writeChunk(RiffFile::fourcc("avih"), avih, 56);

  strlData_ = beginList(RiffFile::fourcc("LIST"), RiffFile::fourcc("strl"));
  videoHeader_.bytes.assign(64, 0);
  uint8_t* strh = videoHeader_.bytes.data();
  putU32(strh, RiffFile::fourcc("vids"));
  putU32(strh + 4, compression_);
  putU32(strh + 20, source_.scale);
  putU32(strh + 24, source_.rate);
  putU32(strh + 56, source_.width);
  putU32(strh + 60, static_cast<uint32_t>(source_.height));
  videoHeader_.position = position_ + 8;
  writeChunk(RiffFile::fourcc("strh"), strh, 64);
  Platform::Media::BitmapInfoHeader info{};
  Media::ImageBuffer::getBitmapInfoHeader(info, videoFormat_, source_.width, source_.height);
  uint8_t strf[40] = {};
  putU32(strf, 40);
  putU32(strf + 4, source_.width);
  putU32(strf + 8, static_cast<uint32_t>(std::abs(source_.height)));
  putU16(strf + 12, 1);
  putU16(strf + 14, bitCount_);
  putU32(strf + 16, compression_);
  putU32(strf + 20, info.biSizeImage);
  writeChunk(RiffFile::fourcc("strf"), strf, sizeof(strf));
  // Reserves space for the super index under the id JUNK, which readers skip. closeRiffChunk()
  // changes the id to "indx" only if the file grows beyond one RIFF chunk.
  videoSuperIndex_.bytes.assign(kSuperIndexSize, 0);
  videoSuperIndex_.position = position_ + 8;
  writeChunk(RiffFile::fourcc("JUNK"), videoSuperIndex_.bytes.data(), kSuperIndexSize);
  closeList(strlData_);

  if (audio) {
    const uint32_t blockAlign = audioBits_ / 8 * audioChannels_;
    strlData_ = beginList(RiffFile::fourcc("LIST"), RiffFile::fourcc("strl"));
    audioHeader_.bytes.assign(64, 0);
    uint8_t* ah = audioHeader_.bytes.data();
    putU32(ah, RiffFile::fourcc("auds"));
    putU32(ah + 4, audioTag_);
    putU32(ah + 20, blockAlign);
    putU32(ah + 24, blockAlign * source_.sampleRate);
    putU32(ah + 44, blockAlign);
    audioHeader_.position = position_ + 8;
    writeChunk(RiffFile::fourcc("strh"), ah, 64);
    uint8_t wave[18] = {};
    putU16(wave, audioTag_);
    putU16(wave + 2, audioChannels_);
    putU32(wave + 4, source_.sampleRate);
    putU32(wave + 8, blockAlign * source_.sampleRate);
    putU16(wave + 12, blockAlign);
    putU16(wave + 14, audioBits_);
    writeChunk(RiffFile::fourcc("strf"), wave, sizeof(wave));
    audioSuperIndex_.bytes.assign(kSuperIndexSize, 0);
    audioSuperIndex_.position = position_ + 8;
    writeChunk(RiffFile::fourcc("JUNK"), audioSuperIndex_.bytes.data(), kSuperIndexSize);
    closeList(strlData_);
  }

  odmlHeader_.bytes.assign(kOdmlSize, 0);
  odmlHeader_.position = position_ + 8;
  writeChunk(RiffFile::fourcc("JUNK"), odmlHeader_.bytes.data(), kOdmlSize);
  closeList(hdrlData_);
  writePadding();
  moviData_ = beginList(RiffFile::fourcc("LIST"), RiffFile::fourcc("movi"));
  index_.reserve(static_cast<size_t>(std::max(source_.frameCount, 0)) * 2);
}

// A "JUNK" chunk that puts the first chunk of the following "movi" list on a 2048-byte boundary.
void AviFileSaveFile::writePadding() {
  // The 20 bytes are this chunk's own 8-byte header and the 12-byte "movi" list header after it.
  // At position 1000 the size is 2048 - 1020 = 1028, and 1000 + 8 + 1028 + 12 = 2048. If the sum
  // is already aligned, a full 2048 bytes are added.
  const uint32_t size = static_cast<uint32_t>(2048 - (position_ + 20) % 2048);
  frameBytes_.assign(size, 0);
  writeChunk(RiffFile::fourcc("JUNK"), frameBytes_.data(), size);
}

void AviFileSaveFile::changeRiffChunk() {
  // Set before closing, so that the chunk being closed gets its standard indexes. avixCount_ goes
  // up only afterwards: closeRiffChunk() must still see 0 for the first chunk to give it "idx1"
  // and to convert the placeholders.
  openDml_ = true;
  closeRiffChunk();
  ++avixCount_;
  riffStart_ = position_;
  framesBeforeRiff_ = framesWritten_;
  samplesBeforeRiff_ = samplesWritten_;
  index_.clear();
  // The first RIFF chunk and 99 AVIX chunks use up the 100 super index entries, so the hundredth
  // AVIX chunk is refused before its header is written.
  if (avixCount_ >= kSuperIndexEntries)
    throw System::makeException("Plugin::AviFileSaveFile::changeRiffChunk", "exceeded super index entry max.");
  riffData_ = beginList(RiffFile::fourcc("RIFF"), RiffFile::fourcc("AVIX"));
  writePadding();
  moviData_ = beginList(RiffFile::fourcc("LIST"), RiffFile::fourcc("movi"));
}

// The order fixes the nesting: standard indexes go inside the "movi" list, so they come before its
// size is set; "idx1" follows the list but still lies inside the RIFF chunk; the headers are
// updated last, from the counts reached.
void AviFileSaveFile::closeRiffChunk() {
  const bool audio = source_.audio;
  if (openDml_) {
    if (avixCount_ == 0) {
      const uint32_t indx = RiffFile::fourcc("indx");
      uint8_t id[4];
      putU32(id, indx);
      rewrite(videoSuperIndex_.position - 8, id, 4);
      if (audio) rewrite(audioSuperIndex_.position - 8, id, 4);
    }
    writeStandardIndex(0, framesWritten_ - framesBeforeRiff_, framesWritten_ - framesBeforeRiff_);
    if (audio) {
      const auto entries = static_cast<uint32_t>(
          std::count_if(index_.begin(), index_.end(), [](const IndexEntry& e) { return e.stream == 1; }));
      writeStandardIndex(1, entries, samplesWritten_ - samplesBeforeRiff_);
    }
  }
  closeList(moviData_);
  if (avixCount_ == 0) {
    std::vector<uint8_t> idx1(index_.size() * 16);
    uint8_t* p = idx1.data();
    for (const IndexEntry& e : index_) {
      putU32(p, RiffFile::fourcc(e.stream == 1 ? "01wb" : "00db"));
      putU32(p + 4, 0x10);
      // Counted from the list type "movi", not from the file's start: with moviData_ at 2044 the
      // first chunk, at 2048, gets offset 4.
      putU32(p + 8, static_cast<uint32_t>(e.position - moviData_));
      putU32(p + 12, e.size);
      p += 16;
    }
    writeChunk(RiffFile::fourcc("idx1"), idx1.data(), idx1.size());
  }
  closeList(riffData_);
  updateHeader();
}

void AviFileSaveFile::updateHeader() {
  // The main header counts the frames of the first RIFF chunk only, so it is left alone after
  // that; the totals go to the "dmlh" block and the stream headers.
  if (avixCount_ == 0) {
    putU32(mainHeader_.bytes.data() + 16, framesWritten_);
    rewrite(mainHeader_.position, mainHeader_.bytes.data(), mainHeader_.bytes.size());
  }
  if (openDml_) {
    uint8_t* odml = odmlHeader_.bytes.data();
    putU32(odml, RiffFile::fourcc("odml"));
    putU32(odml + 4, RiffFile::fourcc("dmlh"));
    putU32(odml + 8, kOdmlSize - 12);
    putU32(odml + 12, framesWritten_);
    uint8_t list[4];
    putU32(list, RiffFile::fourcc("LIST"));
    rewrite(odmlHeader_.position - 8, list, 4);
    rewrite(odmlHeader_.position, odml, kOdmlSize);
  }
  putU32(videoHeader_.bytes.data() + 32, framesWritten_);
  putU32(videoHeader_.bytes.data() + 36, largestVideo_);
  rewrite(videoHeader_.position, videoHeader_.bytes.data(), videoHeader_.bytes.size());
  if (source_.audio) {
    putU32(audioHeader_.bytes.data() + 32, samplesWritten_);
    putU32(audioHeader_.bytes.data() + 36, largestAudio_);
    rewrite(audioHeader_.position, audioHeader_.bytes.data(), audioHeader_.bytes.size());
  }
}

void AviFileSaveFile::writeStandardIndex(uint16_t stream, uint32_t entries, uint32_t duration) {
  const uint32_t chunkId = RiffFile::fourcc(stream == 1 ? "01wb" : "00db");
  const uint32_t size = 24 + 8 * entries;
  // Has to come before writeChunk(): position_ is still the start of the index chunk here, and
  // that is what the super index entry must point to.
  writeSuperIndex(stream == 1 ? audioSuperIndex_ : videoSuperIndex_, chunkId, position_, size, duration);
  std::vector<uint8_t> bytes(size, 0);
  uint8_t* p = bytes.data();
  const int64_t base = moviData_ + 4;
  putU16(p, 2);
  p[2] = 0;
  p[3] = 1;
  putU32(p + 4, entries);
  putU32(p + 8, chunkId);
  putU64(p + 12, static_cast<uint64_t>(base));
  p += 24;
  uint32_t written = 0;
  for (const IndexEntry& e : index_) {
    if (e.stream != stream || written == entries) continue;
    // Points at the chunk's data, hence the + 8, unlike "idx1", which points at the header. The
    // first chunk of the list starts at base and gets offset 8.
    putU32(p, static_cast<uint32_t>(e.position + 8 - base));
    putU32(p + 4, e.size | (e.delta ? 0x80000000u : 0));
    p += 8;
    ++written;
  }
  writeChunk(RiffFile::fourcc(stream == 1 ? "ix01" : "ix00"), bytes.data(), bytes.size());
}

void AviFileSaveFile::writeSuperIndex(HeaderBlock& block, uint32_t chunkId, int64_t offset, uint32_t size,
                                      uint32_t duration) {
  uint8_t* p = block.bytes.data();
  const uint32_t used = Media::readU32(p + 4);
  putU16(p, 4);
  p[2] = 0;
  p[3] = 0;
  putU32(p + 8, chunkId);
  if (used < kSuperIndexEntries) {
    uint8_t* entry = p + 24 + 16 * used;
    putU64(entry, static_cast<uint64_t>(offset));
    putU32(entry + 8, size);
    putU32(entry + 12, duration);
    putU32(p + 4, used + 1);
  }
  rewrite(block.position, p, block.bytes.size());
}

void AviFileSaveFile::write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // File::write() is given its length as int32_t, so larger blocks go out in parts of at most 1
    // GiB.
    const auto part = static_cast<int32_t>(std::min<size_t>(size, 1u << 30));
    file_->write(bytes, part);
    bytes += part;
    size -= static_cast<size_t>(part);
    position_ += part;
  }
}

void AviFileSaveFile::writeU32(uint32_t value) {
  uint8_t bytes[4];
  putU32(bytes, value);
  write(bytes, 4);
}

void AviFileSaveFile::writeChunk(uint32_t id, const void* data, size_t size) {
  writeU32(id);
  writeU32(static_cast<uint32_t>(size));
  write(data, size);
  // RIFF chunks are aligned to 2 bytes. The padding byte is not part of the stored size: 5 bytes
  // of data store size 5 and take 8 + 5 + 1 = 14 bytes.
  if (size & 1) {
    const uint8_t zero = 0;
    write(&zero, 1);
  }
}

// Leaves the size at 0 and returns the position right after it, where the type stands. closeList()
// needs that value to find the size field and to count the type into the size.
int64_t AviFileSaveFile::beginList(uint32_t id, uint32_t type) {
  writeU32(id);
  writeU32(0);
  const int64_t data = position_;
  writeU32(type);
  return data;
}

void AviFileSaveFile::closeList(int64_t dataPosition) {
  uint8_t size[4];
  putU32(size, static_cast<uint32_t>(position_ - dataPosition));
  rewrite(dataPosition - 4, size, 4);
}

// Overwrites earlier bytes and goes back to the end. write() advances position_, so it is saved
// and restored; the range must already exist in full, since position_ returns to the old end
// whatever was written.
void AviFileSaveFile::rewrite(int64_t position, const void* data, size_t size) {
  const int64_t end = position_;
  file_->seek(position);
  position_ = position;
  write(data, size);
  file_->seek(end);
  position_ = end;
}

}  // namespace Plugin
