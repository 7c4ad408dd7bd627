// Parsing of an AVI file's headers and indexes into a Plugin::AviFileInput.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "plugin/AviFileReader.h"
#include "plugin/ReaderSupport.h"
#include "plugin/RiffFile.h"

namespace Plugin {

namespace {

using Media::readU16;
using Media::readU32;
using Media::readU64;
using Media::RiffFile;

// Walks the RIFF chunks of an AVI file and fills an AviFileInput with stream formats, timing and
// tables that give the file offset and size of video and audio chunks. Stream headers come first,
// because the two-character stream codes they yield decide which index entries are kept. The
// entries then come from one source: OpenDML standard indexes if super indexes named some, else
// "idx1", else a walk through "movi". Last, the lengths claimed by the headers are cut to what the
// tables hold, and AviFileInput::open prepares the decoders from the result. Missing basic chunks
// raise, while an unusable stream is merely skipped.
constexpr const char* kOpenPlace = "Plugin::AviFileInput::FileParse::open";
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxFormatSize = 65536;
constexpr size_t kStreamHeaderSize = 56;
// Super indexes and standard indexes both have this many bytes ahead of their entries.
constexpr size_t kIndexHeaderSize = 24;

// The two characters that open the chunk ids of stream k: "00" .. "09", then "10", "11" ..; 0 for
// streams past 99, which no chunk can name.
uint16_t streamCode(uint32_t k) {
  if (k > 99) return 0;
  const char tens = static_cast<char>('0' + k / 10);
  const char ones = static_cast<char>('0' + k % 10);
  // The first character goes in the low byte, so the code compares directly with readU16 of a
  // chunk id: stream 1 gives 0x3130, stream 12 gives 0x3231.
  return static_cast<uint16_t>(static_cast<uint8_t>(tens) | static_cast<uint8_t>(ones) << 8);
}

}  // namespace

// Holds the state needed only while parsing and writes its findings into input_. The offsets and
// the audio byte count accumulate, so one object serves one open().
class AviFileInput::FileParse {
 public:
  explicit FileParse(AviFileInput& input) : input_(input) {}

  // Returns the file's size.
  uint64_t open(const std::wstring& path) {
    path_ = path;
    file_.open(path, 0);
    RiffFile riff(file_);
    fileSize_ = riff.fileSize();
    RiffFile::Chunk form;
    if (!riff.getRiffChunk(RiffFile::fourcc("AVI "), form))
      throw System::makeException(kOpenPlace, "AVI chunk not found.");
    RiffFile::Chunk hdrl;
    if (!riff.findChunk(RiffFile::fourcc("hdrl"), form, hdrl))
      throw System::makeException(kOpenPlace, "hdrl chunk not found.");
    RiffFile::Chunk odml;
    // Must be known before the streams are parsed, since parseStream looks for super indexes only
    // when it is set.
    openDml_ = riff.findChunk(RiffFile::fourcc("odml"), hdrl, odml);
    // The search for "odml" has moved through hdrl, so it is rewound before the streams are
    // enumerated.
    hdrl.reset();
    RiffFile::Chunk strl;
    // k counts skipped streams too, because chunk ids number the streams by their place in the
    // header list.
    for (uint32_t k = 0; riff.findChunk(RiffFile::fourcc("strl"), hdrl, strl); ++k) parseStream(riff, strl, k);

    // A single offset gathered from either stream selects the standard indexes for both; "idx1" is
    // then not consulted.
    if (indexOffsets_.empty()) {
      RiffFile::Chunk movi;
      if (!riff.findChunk(RiffFile::fourcc("movi"), form, movi))
        throw System::makeException(kOpenPlace, "movi chunk not found.");
      form.reset();
      RiffFile::Chunk idx1;
      if (riff.findChunk(RiffFile::fourcc("idx1"), form, idx1)) {
        readIdx1(idx1, movi);
      } else {
        scanMovi(movi);
      }
    } else {
      readStandardIndexes();
    }
    finishAudioLength();

    // readVideo clamps to frameCount and then indexes videoIndex directly, so the count must not
    // exceed the table. It is only lowered, never raised.
    if (input_.videoFound && static_cast<uint64_t>(input_.frameCount) > input_.videoIndex.size()) {
      System::Log::info(kOpenPlace, "invalid video frame num info.");
      input_.frameCount = static_cast<int32_t>(input_.videoIndex.size());
    }
    if (input_.audioFound && input_.audioLength > input_.indexAudioLength) {
      System::Log::info(kOpenPlace, "invalid audio sample num info.");
      input_.audioLength = static_cast<uint32_t>(input_.indexAudioLength);
      // The reported count follows the index too: blocks past it would only be silence.
      input_.sampleCount = sampleCountOf(input_.audioLength);
    }
    return fileSize_;
  }

 private:
  // Samples per channel that length units of the audio stream header hold.
  int64_t sampleCountOf(uint32_t length) const {
    // Here one header unit is one sample, as with rate 44100, scale 1 and 44100 samples per
    // second, so no rounding is involved. Otherwise a unit lasts scale / rate seconds: 100 units
    // at rate 44100 and scale 1152 make 115200 samples. The product is taken in 64 bits so that it
    // cannot wrap.
    if (input_.audioRate == uint64_t{input_.audioScale} * input_.sampleRate) return length;
    return reachableSampleCount(static_cast<double>(length) / input_.audioRate * input_.audioScale * input_.sampleRate,
                                input_.sampleRate);
  }

  // Reads a chunk of at most kMaxFormatSize bytes whole; false when it is absent or too large.
  bool readFormat(RiffFile& riff, RiffFile::Chunk& strl, const char* place, std::vector<uint8_t>& out) {
    // The caller has already searched strl for "strh", so the search starts over.
    strl.reset();
    RiffFile::Chunk strf;
    if (!riff.findChunk(RiffFile::fourcc("strf"), strl, strf)) return false;
    if (strf.size >= kMaxFormatSize) {
      System::Log::info(place, "invalid stream format size.");
      return false;
    }
    out.resize(strf.size);
    Media::readAt(file_, strf.start, out.data(), out.size());
    return true;
  }

  // Returning early leaves the stream out without failing the file. A later usable stream of the
  // same kind replaces the earlier one's code, and index entries bearing the old code are then
  // ignored.
  void parseStream(RiffFile& riff, RiffFile::Chunk& strl, uint32_t k) {
    RiffFile::Chunk strh;
    if (!riff.findChunk(RiffFile::fourcc("strh"), strl, strh) || strh.size < kStreamHeaderSize) return;
    uint8_t header[kStreamHeaderSize];
    Media::readAt(file_, strh.start, header, sizeof(header));
    const uint32_t type = readU32(header);
    const uint32_t handler = readU32(header + 4);
    const uint32_t scale = readU32(header + 20);
    const uint32_t rate = readU32(header + 24);
    const uint32_t length = readU32(header + 32);
    const uint32_t sampleSize = readU32(header + 44);
    const uint16_t code = streamCode(k);
    // A stream without a rate has no timing: nothing of it can be placed.
    if (rate == 0 || scale == 0 || code == 0) return;
    std::vector<uint8_t> format;

    if (type == RiffFile::fourcc("vids")) {
      if (!readFormat(riff, strl, "Plugin::AviFileInput::FileParse::getVideoStreamHeader", format)) return;
      Platform::Media::BitmapInfoHeader bih;
      if (!Platform::Media::readBitmapInfoHeader(format.data(), format.size(), bih)) return;
      // Heights may be negative for top-down pictures. Widening first keeps the absolute value of
      // the smallest 32-bit integer representable.
      const int64_t height = std::abs(static_cast<int64_t>(bih.biHeight));
      if (bih.biWidth < 1 || bih.biWidth > static_cast<int32_t>(kMaxSide) || height < 1 || height > kMaxSide) return;
      videoCode_ = code;
      input_.video.sourceFormat.allocMemory(static_cast<uint32_t>(format.size()));
      std::memcpy(input_.video.sourceFormat.data(), format.data(), format.size());
      input_.width = bih.biWidth;
      input_.height = static_cast<int32_t>(height);
      input_.rate = rate;
      input_.scale = scale;
      input_.frameCount = static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX));
      // The stream header's handler takes precedence; the format's compression field is used only
      // when the handler normalizes to 0.
      uint32_t fourcc = Media::VideoDecompressor::normalizeFourcc(handler);
      if (fourcc == 0) fourcc = Media::VideoDecompressor::normalizeFourcc(bih.biCompression);
      input_.codecFourcc = fourcc;
      input_.videoFound = true;
      if (openDml_) readSuperIndex(riff, strl);
    } else if (type == RiffFile::fourcc("auds")) {
      if (!readFormat(riff, strl, "Plugin::AviFileInput::FileParse::getAudioStreamHeader", format)) return;
      // A sample size of 0 means units of varying size, while readAudio finds its place by
      // multiplying a unit number by a fixed block size.
      if (declinesMp3Sound(path_, format.data(), format.size()) || sampleSize == 0) return;
      Platform::Media::WaveFormat wave;
      if (!Platform::Media::readWaveFormat(format.data(), format.size(), wave)) return;
      // Without a stored block size it is derived: 16 bits and 2 channels give 4 bytes. A result
      // of 0 is refused below, as later code divides by it.
      const uint32_t blockAlign = wave.blockAlign ? wave.blockAlign : uint32_t{wave.bitsPerSample} * wave.channels / 8u;
      if (blockAlign == 0 || !isSaneAudioShape(wave.samplesPerSec, wave.channels)) return;
      audioCode_ = code;
      input_.audio.sourceFormat.allocMemory(static_cast<uint32_t>(format.size()));
      std::memcpy(input_.audio.sourceFormat.data(), format.data(), format.size());
      // Works on the stored copy, which prepareAudio reads again; a tag of 0xFFFE left there makes
      // it decline the stream.
      rewriteExtensibleTag(input_.audio.sourceFormat);
      input_.bitsPerSample = wave.bitsPerSample;
      input_.sampleRate = wave.samplesPerSec;
      input_.channels = wave.channels;
      input_.audioRate = rate;
      input_.audioScale = scale;
      input_.audioLength = length;
      // Reads audioRate, audioScale and sampleRate, so it has to follow their assignment.
      input_.sampleCount = sampleCountOf(length);
      input_.audioBlockAlign = blockAlign;
      input_.audioFound = true;
      if (openDml_) readSuperIndex(riff, strl);
    }
  }

  // Takes all offsets of a super index or none: they are collected locally, so one bad entry
  // leaves indexOffsets_ unchanged and the other index sources remain possible.
  void readSuperIndex(RiffFile& riff, RiffFile::Chunk& strl) {
    strl.reset();
    RiffFile::Chunk indx;
    if (!riff.findChunk(RiffFile::fourcc("indx"), strl, indx) || indx.size < kIndexHeaderSize) return;
    std::vector<uint8_t> bytes(indx.size);
    Media::readAt(file_, indx.start, bytes.data(), bytes.size());
    const uint32_t entries = readU32(bytes.data() + 4);
    // Dividing the space avoids overflow from a huge claimed count. A 56-byte chunk has room for
    // (56 - 24) / 16 = 2 entries.
    if (entries > (indx.size - kIndexHeaderSize) / 16) return;
    std::vector<uint64_t> offsets;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* entry = bytes.data() + kIndexHeaderSize + 16 * size_t{i};
      if (readU32(entry + 8) < kIndexHeaderSize) return;
      offsets.push_back(readU64(entry));
    }
    indexOffsets_.insert(indexOffsets_.end(), offsets.begin(), offsets.end());
  }

  // Entries whose data lies past the end of the file cannot be read: they are left out.
  bool inFile(uint64_t offset, uint32_t size) const { return offset <= fileSize_ && size <= fileSize_ - offset; }

  void addVideo(uint64_t offset, uint32_t size, bool delta) {
    if (inFile(offset, size)) input_.videoIndex.push_back({offset, size, delta});
  }

  // streamPosition counts only the bytes of chunks kept so far, so it never decreases, which the
  // binary search in audioChunkAt requires. Chunks of 1000 and 500 bytes get positions 0 and 1000,
  // leaving audioBytes_ at 1500.
  void addAudio(uint64_t offset, uint32_t size) {
    if (!inFile(offset, size)) return;
    input_.audioIndex.push_back({audioBytes_, offset, size});
    audioBytes_ += size;
  }

  void readStandardIndexes() {
    std::vector<uint8_t> bytes;
    // Index chunks that do not overlap hold at most one 8-byte entry per 8 bytes of the file; a
    // super index naming the same chunk over and over gets no more than that.
    uint64_t budget = fileSize_ / 8;
    for (const uint64_t offset : indexOffsets_) {
      // The first test keeps the subtraction from wrapping; together they guarantee that the
      // header read and the room computed below stay inside the file.
      if (offset > fileSize_ || fileSize_ - offset < 8 + kIndexHeaderSize) continue;
      uint8_t header[8 + kIndexHeaderSize];
      Media::readAt(file_, offset, header, sizeof(header));
      const uint32_t chunkSize = readU32(header + 4);
      const uint32_t declared = readU32(header + 12);
      const uint16_t streamId = readU16(header + 16);
      const uint64_t base = readU64(header + 20);
      if (streamId != videoCode_ && streamId != audioCode_) continue;
      // No more entries than the chunk and the file hold.
      const uint64_t room = std::min<uint64_t>(chunkSize < kIndexHeaderSize ? 0 : chunkSize - kIndexHeaderSize,
                                               fileSize_ - offset - sizeof(header));
      // With a chunk size of 824, room is 800 bytes, so a declared 5000 entries become 100, or
      // fewer if the budget is nearly spent.
      const uint64_t entries = std::min<uint64_t>({declared, room / 8, budget});
      budget -= entries;
      bytes.resize(entries * 8);
      Media::readAt(file_, offset + sizeof(header), bytes.data(), bytes.size());
      for (uint64_t i = 0; i < entries; ++i) {
        const uint32_t dataOffset = readU32(bytes.data() + 8 * i);
        const uint32_t size = readU32(bytes.data() + 8 * i + 4);
        if (streamId == videoCode_) {
          // The top bit of the size marks a delta frame and the rest is the length: 0x80000400 is
          // a delta frame of 1024 bytes.
          addVideo(base + dataOffset, size & 0x7FFFFFFFu, (size & 0x80000000u) != 0);
        } else {
          addAudio(base + dataOffset, size & 0x7FFFFFFFu);
        }
      }
    }
  }

  void readIdx1(const RiffFile::Chunk& idx1, const RiffFile::Chunk& movi) {
    const uint64_t entries = idx1.size / 16;
    std::vector<uint8_t> bytes(entries * 16);
    Media::readAt(file_, idx1.start, bytes.data(), bytes.size());
    if (entries == 0) return;
    // Offsets count from the "movi" list type unless the first one lies beyond it (absolute).
    const bool relative = readU32(bytes.data() + 8) < movi.start;
    // Entries point at chunk headers, so both bases include 8 bytes to reach the data. With
    // movi.start at 2048, a first offset of 4 is relative and gives 2052 + 4 = 2056; a first
    // offset of 2048 is absolute and gives 8 + 2048 = 2056.
    const uint64_t base = relative ? movi.start + 4 : 8;
    for (uint64_t i = 0; i < entries; ++i) {
      const uint8_t* entry = bytes.data() + 16 * i;
      const uint16_t streamId = readU16(entry);
      const uint64_t offset = base + readU32(entry + 8);
      const uint32_t size = readU32(entry + 12);
      if (streamId == videoCode_) {
        // The flag marks key frames, so its absence makes the entry a delta frame.
        addVideo(offset, size, (readU32(entry + 4) & 0x10) == 0);
      } else if (streamId == audioCode_) {
        addAudio(offset, size);
      }
    }
  }

  void scanMovi(const RiffFile::Chunk& movi) {
    // A list claiming to run past the end of a truncated file is scanned only as far as the file
    // goes.
    const uint64_t end = std::min(movi.end(), fileSize_);
    const uint16_t db = 'd' | 'b' << 8, dc = 'd' | 'c' << 8, wb = 'w' | 'b' << 8;
    for (uint64_t position = movi.start; position + 8 <= end;) {
      uint8_t header[8];
      Media::readAt(file_, position, header, sizeof(header));
      const uint16_t streamId = readU16(header);
      const uint16_t suffix = readU16(header + 2);
      const uint32_t size = readU32(header + 4);
      if (streamId == videoCode_ && (suffix == db || suffix == dc)) {
        // Chunk headers do not tell key frames apart, so every "dc" chunk counts as delta. Unless
        // the read continues from the last frame, readVideo then decodes from the nearest earlier
        // "db" chunk or from frame 0.
        addVideo(position + 8, size, suffix == dc);
      } else if (streamId == audioCode_ && suffix == wb) {
        addAudio(position + 8, size);
      }
      // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes. Even an empty
      // chunk advances 8, so the loop ends.
      position += 8 + uint64_t{size} + (size & 1);
    }
  }

  void finishAudioLength() {
    // Whole blocks only. With no audio bytes the length stays 0, open() cuts the sample count to
    // 0, and prepareAudio declines the stream.
    if (audioBytes_ != 0 && input_.audioBlockAlign != 0) input_.indexAudioLength = audioBytes_ / input_.audioBlockAlign;
  }

  AviFileInput& input_;
  std::wstring path_;
  System::File file_;
  uint64_t fileSize_ = 0;
  bool openDml_ = false;
  uint16_t videoCode_ = 0;
  uint16_t audioCode_ = 0;
  // File positions of standard index chunks, from the super indexes of all accepted streams
  // together.
  std::vector<uint64_t> indexOffsets_;
  uint64_t audioBytes_ = 0;
};

bool AviFileInput::open(const std::wstring& path) {
  uint64_t fileSize = 0;
  {
    // The inner scope destroys the parser, with its file handle and tables, before the decoders
    // are prepared.
    FileParse parse(*this);
    fileSize = parse.open(path);
  }
  prepareVideo(path, fileSize);
  prepareAudio();
  // Only usable streams get a handle; readVideo and readAudio return null when theirs is not open.
  if (flags & HasVideo) videoFile_.open(path, 0);
  if (flags & HasAudio) audioFile_.open(path, 0);
  return (flags & (HasVideo | HasAudio)) != 0;
}

}  // namespace Plugin
