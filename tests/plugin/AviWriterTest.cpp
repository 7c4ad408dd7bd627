/*
 * Saves AVI files from generated pictures and sound, then checks them by fixed byte offsets, by
 * reading them back through AviFileReader and, where it is installed, by decoding them with
 * ffmpeg. The content follows from the frame number, so a test can make the expected bytes again
 * after the save. The fixture's write puts the file in a scratch folder and returns it whole as a
 * string, which the small RIFF helpers take apart. The failure tests build their own writer,
 * because save throws there, and look at what is left in the folder.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/Exception.h"
#include "graphics/ImageBuffer.h"
#include "plugin/AviFileReader.h"
#include "plugin/AviFileSave.h"
#include "plugin/RiffFile.h"
#include "tests/plugin/FfmpegSupport.h"
#include "tests/plugin/ReaderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using Media::readU32;
using Media::readU64;
using Media::RiffFile;

// The range is not checked: offset + 4 has to lie within file. The chunk walkers below ensure this
// for chunk headers through their loop conditions.
uint32_t at32(const std::string& file, size_t offset) {
  return readU32(reinterpret_cast<const uint8_t*>(&file[offset]));
}
uint64_t at64(const std::string& file, size_t offset) {
  return readU64(reinterpret_cast<const uint8_t*>(&file[offset]));
}
// substr throws std::out_of_range for an offset past the end and gives fewer than four characters
// close to it, so a cut file fails the comparison here.
std::string code(const std::string& file, size_t offset) { return file.substr(offset, 4); }

// A render stand-in: frame n is a picture whose bytes follow from n and the position, and a sound
// block of 1601 stereo samples that follow from n.
struct Render {
  // At 48000 Hz and 30000/1001 frames a second a frame lasts 48000 * 1001 / 30000 = 1601.6
  // samples; the blocks hold the whole part of that.
  static constexpr uint32_t kSamples = 1601;
  uint32_t width = 64;
  int32_t height = 48;
  // Counts the calls of frame, also those made through expected, so a test that reads it must not
  // have asked for comparison pictures first.
  int32_t delivered = 0;

  std::shared_ptr<Media::ImageBuffer> frame(int32_t n, int32_t format) {
    auto image = Media::ImageBuffer::create(format, width, height, 0);
    // Bytes per pixel: a row of 64 pixels has 128 bytes in format 107, 512 in formats 10 and 11
    // and 256 otherwise, without the padding that the pitch adds.
    const uint32_t pixel = format == 107 ? 2 : format == 10 || format == 11 ? 8 : 4;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = image->data() + y * image->pitch;
      // The sum is cut to its low byte: frame 1, row 2, byte 3 gives 37 + 10 + 9 = 56. It depends
      // on nothing but n, y and i, so a later call makes the same picture again.
      for (uint32_t i = 0; i < width * pixel; ++i) row[i] = static_cast<uint8_t>(n * 37 + y * 5 + i * 3);
      // Format 88 goes into the file with three bytes a pixel, so a fourth byte would be lost. It
      // is cleared here because the read-back test compares all four bytes of each pixel.
      if (format == 88)
        for (uint32_t x = 0; x < width; ++x) row[4 * x + 3] = 0;
    }
    ++delivered;
    return image;
  }
  // The picture as ffmpeg decodes it: rows top-down without padding in its pixel format.
  std::string expected(int32_t n, int32_t format) {
    // This goes through frame, so it raises delivered as well.
    auto image = frame(n, format);
    std::string bytes;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = image->data() + y * image->pitch;
      if (format == 88) {
        // Keeps three of every four bytes, which turns the 256-byte row of a 64-pixel picture into
        // the 192 bytes that ffmpeg gives for bgr24.
        for (uint32_t x = 0; x < width; ++x) bytes.append(reinterpret_cast<const char*>(row + 4 * x), 3);
      } else {
        // Taking width times the pixel size, not the pitch, leaves the row padding out. The tests
        // come here with formats 87 and 107, which have four and two bytes a pixel.
        bytes.append(reinterpret_cast<const char*>(row), width * (format == 107 ? 2 : 4));
      }
    }
    return bytes;
  }
  // Replaces bytes with one interleaved stereo block: 1601 * 2 * 4 = 12808 bytes of floats for tag
  // 3, otherwise 1601 * 2 * 2 = 6404 bytes of 16-bit samples. It is static so that a callback can
  // use it without a Render object.
  static void sound(int32_t n, uint32_t tag, std::vector<uint8_t>& bytes) {
    bytes.resize(kSamples * 2 * (tag == 3 ? 4 : 2));
    for (uint32_t i = 0; i < kSamples * 2; ++i) {
      // The remainder less 1000 runs from -1000 to 999, so the value stays within one and the
      // conversion to 16 bits below cannot overflow. Frame 0 starts at -1000 / 1024 = -0.9765625,
      // which becomes -31999. Dividing by a power of two keeps the float exact.
      const float value = static_cast<float>((n * 1000 + static_cast<int32_t>(i) * 7) % 2000 - 1000) / 1024.0f;
      if (tag == 3) {
        std::memcpy(&bytes[4 * i], &value, 4);
      } else {
        const auto sample = static_cast<int16_t>(value * 32767);
        std::memcpy(&bytes[2 * i], &sample, 2);
      }
    }
  }

  // The video callback holds this, so the Render must outlive the writer that takes the source.
  // Tests replace single callbacks of the result to add an abort or missing frames.
  Plugin::OutputFrameSource source(int32_t frames, bool audio) {
    Plugin::OutputFrameSource s;
    s.width = width;
    s.height = height;
    s.rate = 30000;
    s.scale = 1001;
    s.frameCount = frames;
    s.sampleRate = 48000;
    s.audio = audio;
    s.getVideoFrame = [this](int32_t n, int32_t format) { return frame(n, format); };
    s.getAudioBlock = [](int32_t n, uint32_t tag, std::vector<uint8_t>& bytes) {
      sound(n, tag, bytes);
      // True means that the block exists; the abort test returns false to stand for missing sound.
      return true;
    };
    return s;
  }
};

// The top-level RIFF chunks of a file: (offset, form type).
std::vector<std::pair<size_t, std::string>> riffParts(const std::string& file) {
  std::vector<std::pair<size_t, std::string>> parts;
  // A chunk's size leaves out its own 8 header bytes, so the next part starts at p + 8 + size. The
  // loop condition keeps the form type at p + 8 inside the file.
  for (size_t p = 0; p + 12 <= file.size(); p += 8 + at32(file, p + 4)) {
    EXPECT_EQ(code(file, p), "RIFF");
    parts.emplace_back(p, code(file, p + 8));
  }
  return parts;
}

// The chunks of the list at offset (its header): (offset, id).
std::vector<std::pair<size_t, std::string>> listChunks(const std::string& file, size_t list) {
  std::vector<std::pair<size_t, std::string>> chunks;
  const size_t end = list + 8 + at32(file, list + 4);
  // Starts after the list's id, size and type, 12 bytes in all. Chunks begin at even offsets while
  // their size field holds the unpadded length: a size of 5 advances by 8 + 6. A RIFF chunk has
  // the same header, so this also walks a whole part.
  for (size_t p = list + 12; p + 8 <= end; p += 8 + ((at32(file, p + 4) + 1) & ~1u))
    chunks.emplace_back(p, code(file, p));
  return chunks;
}

class AviWriterTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = TestSupport::makeScratchFolder("avi-writer"); }

  // Saves to path(), replacing the result of an earlier call in the same test, and returns the
  // file's bytes. A small limit makes the writer split the file into several RIFF parts without
  // large data.
  std::string write(Plugin::OutputFrameSource source, const wchar_t* video = L"RGB24bit",
                    const wchar_t* audio = L"PCM16bit", int64_t limit = Plugin::AviFileSaveFile::kRiffLimit) {
    Plugin::AviFileSaveFile writer(path().wstring(), video, audio, std::move(source), limit);
    EXPECT_TRUE(writer.save());
    return PluginTest::readAll(path());
  }
  std::filesystem::path path() const { return folder_ / "out.avi"; }

  std::filesystem::path folder_;
  Render render_;
};

TEST_F(AviWriterTest, PlainFileHasTheLaidOutHeadersAndIndex) {
  struct Case {
    bool audio;
    size_t odml;
    size_t padding;
    uint32_t paddingSize;
  };
  // Without sound the second stream list from 1852 to 3594 is absent. The final padding grows by
  // the same 1742 bytes, from 214 to 1956, so "movi" data starts at 4096 in both cases.
  for (const Case& c : {Case{true, 3594, 3862, 214}, Case{false, 1852, 2120, 1956}}) {
    SCOPED_TRACE(c.audio);
    const std::string file = write(render_.source(3, c.audio));
    EXPECT_EQ(code(file, 0), "RIFF");
    EXPECT_EQ(at32(file, 4), file.size() - 8);
    EXPECT_EQ(code(file, 8), "AVI ");
    EXPECT_EQ(code(file, 12), "LIST");
    EXPECT_EQ(code(file, 20), "hdrl");
    EXPECT_EQ(code(file, 24), "avih");
    // 1001 / 30000 of a second is 33366.67 microseconds; the fraction is cut off.
    EXPECT_EQ(at32(file, 32), 33366u);       // dwMicroSecPerFrame at 30000/1001
    EXPECT_EQ(at32(file, 32 + 12), 0x810u);  // dwFlags
    EXPECT_EQ(at32(file, 32 + 16), 3u);      // dwTotalFrames
    EXPECT_EQ(at32(file, 32 + 24), c.audio ? 2u : 1u);
    EXPECT_EQ(at32(file, 32 + 32), 64u);
    EXPECT_EQ(at32(file, 32 + 36), 48u);
    EXPECT_EQ(code(file, 88), "LIST");
    EXPECT_EQ(code(file, 100), "strh");
    EXPECT_EQ(code(file, 108), "vids");
    EXPECT_EQ(at32(file, 108 + 20), 1001u);
    EXPECT_EQ(at32(file, 108 + 24), 30000u);
    EXPECT_EQ(at32(file, 108 + 32), 3u);            // dwLength
    EXPECT_EQ(at32(file, 108 + 36), 64u * 3 * 48);  // dwSuggestedBufferSize
    EXPECT_EQ(code(file, 172), "strf");
    // at32 reads four bytes, but biBitCount has two; the mask removes the first half of the field
    // after it.
    EXPECT_EQ(at32(file, 180 + 14) & 0xFFFF, 24u);  // biBitCount
    EXPECT_EQ(code(file, 220), "JUNK");
    // The reserved room is exactly that of a super index: a 24-byte header and 100 entries of 16
    // bytes make 1624. The next list then starts at 220 + 8 + 1624 = 1852.
    EXPECT_EQ(at32(file, 224), 1624u);
    if (c.audio) {
      EXPECT_EQ(code(file, 1864), "strh");
      EXPECT_EQ(code(file, 1872), "auds");
      EXPECT_EQ(at32(file, 1872 + 4), 1u);
      // For sound, scale is the size of one stereo sample, 2 * 2 = 4 bytes, and rate is bytes per
      // second. Rate over scale gives 48000, so the length below counts samples: 3 * 1601 = 4803.
      EXPECT_EQ(at32(file, 1872 + 20), 4u);
      EXPECT_EQ(at32(file, 1872 + 24), 4u * 48000);
      EXPECT_EQ(at32(file, 1872 + 32), 3 * Render::kSamples);
      EXPECT_EQ(code(file, 1936), "strf");
      EXPECT_EQ(at32(file, 1940), 18u);
      EXPECT_EQ(code(file, 1962), "JUNK");
    }
    EXPECT_EQ(code(file, c.odml), "JUNK");  // no OpenDML header below the limit
    EXPECT_EQ(at32(file, c.odml + 4), 260u);
    EXPECT_EQ(code(file, c.padding), "JUNK");
    EXPECT_EQ(at32(file, c.padding + 4), c.paddingSize);
    EXPECT_EQ(code(file, 4084), "LIST");
    EXPECT_EQ(code(file, 4092), "movi");
    EXPECT_EQ(code(file, 4096), "00db");

    const auto parts = riffParts(file);
    ASSERT_EQ(parts.size(), 1u);
    const auto top = listChunks(file, 0);
    ASSERT_GE(top.size(), 2u);
    const auto [idx1, idx1Code] = top.back();
    ASSERT_EQ(idx1Code, "idx1");
    const auto movi = listChunks(file, 4084);
    // Each of the three frames adds a picture chunk and, with sound, a sound chunk.
    ASSERT_EQ(movi.size(), c.audio ? 6u : 3u);
    ASSERT_EQ(at32(file, idx1 + 4), 16 * movi.size());
    for (size_t i = 0; i < movi.size(); ++i) {
      const size_t entry = idx1 + 8 + 16 * i;
      EXPECT_EQ(code(file, entry), movi[i].second);
      EXPECT_EQ(at32(file, entry + 4), 0x10u);
      // Offsets in idx1 count from the "movi" type at 4092, not from the start of the file, so the
      // first chunk at 4096 has offset 4.
      EXPECT_EQ(at32(file, entry + 8), movi[i].first - 4092);
      EXPECT_EQ(at32(file, entry + 12), at32(file, movi[i].first + 4));
    }
  }
}

TEST_F(AviWriterTest, FramesReadBackThroughTheReader) {
  struct Case {
    const char* name;
    int32_t frames;
    int64_t limit;
  };
  for (const Case& c : {Case{"plain", 5, Plugin::AviFileSaveFile::kRiffLimit}, Case{"OpenDML", 9, 20000},
                        Case{"empty", 0, Plugin::AviFileSaveFile::kRiffLimit}}) {
    SCOPED_TRACE(c.name);
    write(render_.source(c.frames, true), L"RGB24bit", L"PCM16bit", c.limit);
    Plugin::AviFileReader reader;
    const auto input = reader.open(path().wstring(), 0);
    if (c.frames == 0) {
      // A file without frames may be refused by the reader or opened with a count of zero; both
      // are accepted.
      EXPECT_TRUE(!input || input->frameCount == 0);
      continue;
    }
    ASSERT_TRUE(input);
    ASSERT_EQ(input->frameCount, c.frames);
    for (int32_t n = 0; n < c.frames; ++n) {
      const auto got = input->readVideo(n);
      const auto want = render_.frame(n, 88);
      ASSERT_TRUE(got);
      // Rows are compared one by one because the two images may have different pitches, and
      // padding bytes are not part of the picture.
      for (int32_t y = 0; y < want->height; ++y)
        ASSERT_EQ(0, std::memcmp(got->data() + y * got->pitch, want->data() + y * want->pitch, 4 * want->width))
            << "frame " << n << " row " << y;
    }
  }
}

TEST_F(AviWriterTest, CrossingTheLimitWritesOpenDmlParts) {
  // 9216-byte frames and 6404-byte sound blocks: a limit of 20000 bytes takes two frames a part.
  const int32_t frames = 9;
  const std::string file = write(render_.source(frames, true), L"RGB24bit", L"PCM16bit", 20000);
  const auto parts = riffParts(file);
  // After one frame the first part reaches 4096 + 9224 + 6412 = 19732 bytes, just under the limit,
  // so it takes a second frame, which passes it.
  ASSERT_GT(parts.size(), 2u);
  EXPECT_EQ(parts[0].second, "AVI ");
  for (size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i].second, "AVIX");

  // The super indexes take the places that are "JUNK" in a plain file, at 220 and 1962, and the
  // "odml" list takes the one at 3594. Nothing behind them moves.
  EXPECT_EQ(code(file, 220), "indx");
  EXPECT_EQ(code(file, 1962), "indx");
  EXPECT_EQ(code(file, 3594), "LIST");
  EXPECT_EQ(code(file, 3594 + 8), "odml");
  EXPECT_EQ(code(file, 3594 + 12), "dmlh");
  EXPECT_EQ(at32(file, 3594 + 20), static_cast<uint32_t>(frames));  // every frame of the file
  EXPECT_EQ(at32(file, 108 + 32), static_cast<uint32_t>(frames));   // video dwLength
  EXPECT_EQ(at32(file, 1872 + 32), frames * Render::kSamples);      // audio dwLength

  uint32_t framesInParts = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    const auto chunks = listChunks(file, parts[i].first);
    const auto movi = std::find_if(chunks.begin(), chunks.end(), [&](const auto& chunk) {
      return chunk.second == "LIST" && code(file, chunk.first + 8) == "movi";
    });
    ASSERT_NE(movi, chunks.end());
    // The old-style index exists in the first part alone; the later parts are reached through the
    // super indexes.
    EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(), [](const auto& chunk) { return chunk.second == "idx1"; }),
              i == 0 ? 1 : 0);
    const auto inside = listChunks(file, movi->first);
    ASSERT_GE(inside.size(), 2u);
    EXPECT_EQ(inside.front().first % 2048, 0u);
    // Each "movi" ends in its standard indexes, which the super indexes point to.
    const auto ix01 = inside.back();
    const auto ix00 = inside[inside.size() - 2];
    EXPECT_EQ(ix00.second, "ix00");
    EXPECT_EQ(ix01.second, "ix01");
    uint32_t videoChunks = 0;
    for (const auto& chunk : inside) videoChunks += chunk.second == "00db";
    // Within the index chunk the entry count is at 12, the base offset at 20 and the first entry
    // at 32, all counted from the chunk's id.
    EXPECT_EQ(at32(file, ix00.first + 12), videoChunks);
    EXPECT_EQ(at64(file, ix00.first + 20), movi->first + 12);  // the first byte after "movi"
    // An entry points at a chunk's data, behind its 8-byte header, relative to the base. If the
    // first chunk directly follows "movi", the value is 8.
    EXPECT_EQ(at32(file, ix00.first + 8 + 24), inside.front().first + 8 - (movi->first + 12));
    // 228 and 1970 are the data of the two super indexes, 8 bytes behind their ids at 220 and
    // 1962.
    for (const auto& [super, ix] : {std::pair<size_t, size_t>{228, ix00.first}, {1970, ix01.first}}) {
      EXPECT_EQ(at32(file, super + 4), parts.size());  // nEntriesInUse
      // Part i has entry i behind the 24-byte header: for the video stream, part 1 is at 228 + 24
      // + 16 = 268.
      const size_t entry = super + 24 + 16 * i;
      EXPECT_EQ(at64(file, entry), ix);
      // The size in the entry equals the index chunk's own size field, without the 8 header bytes.
      EXPECT_EQ(at32(file, entry + 8), 8 + at32(file, ix + 4) - 8 + 0u);
    }
    EXPECT_EQ(at32(file, 228 + 24 + 16 * i + 12), videoChunks);
    if (i == 0) {
      // This header counts the first part's frames, while "dmlh" and the stream header count those
      // of the whole file.
      EXPECT_EQ(at32(file, 32 + 16), videoChunks);  // avih: the first part's frames
    }
    framesInParts += videoChunks;
  }
  EXPECT_EQ(framesInParts, static_cast<uint32_t>(frames));
}

TEST_F(AviWriterTest, TheHundredAndFirstPartFailsAndLeavesTheOlderFile) {
  PluginTest::writeFile(path(), "older");
  // With a limit of one byte each frame fills a part of its own, so the hundred super index
  // entries are used up after 100 of the 150 frames.
  Plugin::AviFileSaveFile writer(path().wstring(), L"RGB24bit", L"PCM16bit", render_.source(150, false), 1);
  try {
    writer.save();
    FAIL() << "no error";
  } catch (const System::Error& error) {
    EXPECT_NE(std::string(error.what()).find("exceeded super index entry max."), std::string::npos);
  }
  // The error comes before the picture for part 101 is asked for.
  EXPECT_EQ(render_.delivered, 100);
  EXPECT_EQ(PluginTest::readAll(path()), "older");
  // One entry in the folder means that no temporary is left. The writer still exists at this
  // point, so the clean-up cannot depend on its destructor.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(AviWriterTest, AWriteErrorLeavesTheOlderFileAndNoTemporary) {
  const std::string older = "older file of that name";
  PluginTest::writeFile(path(), older);
  auto source = render_.source(20, true);
  // Files may not grow past 50,000 bytes while it saves: the write that would fails with EFBIG.
  rlimit usual{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &usual), 0);
  // By default SIGXFSZ ends the process. Ignoring it lets the write return an error that the
  // writer can report.
  const auto handler = signal(SIGXFSZ, SIG_IGN);
  // Lowering just the soft limit keeps the hard one, so the usual value can be set again without
  // privileges. Twenty frames with sound need over 300,000 bytes, so the save is bound to reach
  // 50,000.
  const rlimit limit{50000, usual.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string error;
  try {
    Plugin::AviFileSaveFile writer(path().wstring(), L"RGB24bit", L"PCM16bit", std::move(source));
    writer.save();
  } catch (const System::Error& e) {
    error = e.what();
  }
  // The process-wide limit and signal handler are put back before the checks, so that later tests
  // and output do not run under them.
  setrlimit(RLIMIT_FSIZE, &usual);
  signal(SIGXFSZ, handler);
  EXPECT_NE(error, "");
  EXPECT_EQ(PluginTest::readAll(path()), older);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(AviWriterTest, AbortAndMissingFramesLeaveAValidFileOfWhatWasWritten) {
  auto source = render_.source(10, true);
  int32_t asked = 0;
  // Progress is reported before the abort is asked about: the fourth report, for frame 3, raises
  // asked to 4, and the save stops with frames 0, 1 and 2 written.
  source.isAborted = [&] { return asked >= 4; };
  source.setProgress = [&](int32_t done, int32_t total) {
    EXPECT_EQ(done, asked++);
    EXPECT_EQ(total, 10);
  };
  source.getVideoFrame = [this](int32_t n, int32_t format) { return n == 1 ? nullptr : render_.frame(n, format); };
  source.getAudioBlock = [](int32_t n, uint32_t tag, std::vector<uint8_t>& bytes) {
    Render::sound(n, tag, bytes);
    return n != 2;
  };
  const std::string file = write(std::move(source));
  EXPECT_EQ(at32(file, 32 + 16), 3u);
  EXPECT_EQ(at32(file, 1872 + 32), 3 * Render::kSamples);
  const auto movi = listChunks(file, 4084);
  std::vector<std::string> ids;
  for (const auto& chunk : movi) ids.push_back(chunk.second);
  // In pairs these are the chunks of frames 0, 1 and 2. Missing data still gets a chunk, so both
  // streams keep three and stay in step; the chunk for the missing picture of frame 1 follows that
  // frame's sound.
  EXPECT_EQ(ids, (std::vector<std::string>{"00db", "01wb", "01wb", "00db", "00db", "01wb"}));
  Plugin::AviFileReader reader;
  const auto input = reader.open(path().wstring(), 0);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->frameCount, 3);
}

TEST_F(AviWriterTest, SettingsPickTheStreamFormats) {
  struct Case {
    const wchar_t* video;
    const wchar_t* audio;
    std::string handler;
    uint32_t bits;
    uint32_t tag;
    uint32_t sampleBits;
  };
  // An unknown setting falls back to 24-bit video and 16-bit sound, which the last case shows. The
  // handler of four zero bytes belongs to the plain RGB formats.
  const Case cases[] = {
      {L"RGB24bit", L"PCM16bit", std::string(4, '\0'), 24, 1, 16},
      {L"RGBA32bit", L"PCM(float)32bit", std::string(4, '\0'), 32, 3, 32},
      {L"YUY2", L"PCM16bit", "YUY2", 16, 1, 16},
      {L"RGBA64bit(PA64)", L"PCM16bit", "PA64", 64, 1, 16},
      {L"RGBA64bit(HF64)", L"PCM16bit", "HF64", 64, 1, 16},
      {L"rgba32bit", L"pcm(float)32bit", std::string(4, '\0'), 24, 1, 16},  // compared case-sensitively
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.video, c.video + std::wcslen(c.video)));
    const std::string file = write(render_.source(1, true), c.video, c.audio);
    EXPECT_EQ(code(file, 108 + 4), c.handler);
    EXPECT_EQ(at32(file, 180 + 14) & 0xFFFF, c.bits);
    EXPECT_EQ(code(file, 180 + 16), c.handler);
    EXPECT_EQ(at32(file, 1944) & 0xFFFF, c.tag);
    EXPECT_EQ(at32(file, 1944 + 14) & 0xFFFF, c.sampleBits);
    // The size field of the first picture chunk: 64 * 48 * 24 / 8 = 9216 bytes for 24 bits and
    // 24576 for 64 bits.
    EXPECT_EQ(at32(file, 4096 + 4), 64u * 48 * c.bits / 8);
  }
}

TEST_F(AviWriterTest, FfmpegDecodesWhatTheRenderDelivered) {
  if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    const wchar_t* video;
    int32_t format;
    const char* pixels;
    const wchar_t* audio;
    uint32_t tag;
    const char* samples;
    int64_t limit;
  };
  // The last case also takes ffmpeg across RIFF parts: a picture and its float sound need 9224 +
  // 12816 = 22040 bytes, over the limit of 20000, so each frame ends its part.
  const Case cases[] = {
      {L"RGB24bit", 88, "bgr24", L"PCM16bit", 1, "s16le", Plugin::AviFileSaveFile::kRiffLimit},
      {L"RGBA32bit", 87, "bgra", L"PCM(float)32bit", 3, "f32le", Plugin::AviFileSaveFile::kRiffLimit},
      {L"YUY2", 107, "yuyv422", L"PCM16bit", 1, "s16le", Plugin::AviFileSaveFile::kRiffLimit},
      {L"RGB24bit", 88, "bgr24", L"PCM(float)32bit", 3, "f32le", 20000},
  };
  const int32_t frames = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixels << " limit " << c.limit);
    write(render_.source(frames, true), c.video, c.audio, c.limit);
    const std::string probe = PluginTest::output(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=width,height,r_frame_rate,nb_read_frames -of csv=p=0 '" +
        path().string() + "'");
    EXPECT_EQ(probe, "64,48,30000/1001,5\n");
    // The comparison sits inside EXPECT_TRUE because EXPECT_EQ would print both pictures as text
    // on a mismatch. The sound below is compared the same way.
    for (int32_t n = 0; n < frames; ++n)
      EXPECT_TRUE(PluginTest::ffmpegFrame(path(), n, c.pixels) == render_.expected(n, c.format)) << "frame " << n;
    std::string sound;
    std::vector<uint8_t> block;
    for (int32_t n = 0; n < frames; ++n) {
      Render::sound(n, c.tag, block);
      sound.append(block.begin(), block.end());
    }
    EXPECT_TRUE(PluginTest::ffmpegSound(path(), c.samples) == sound);
  }
}

// The writer's own limit of 0x7E000000 bytes crossed: 4000 x 2000 RGBA frames of 32,000,000 bytes,
// 67 of them in the first RIFF chunk, the last two in an "AVIX" part; about 2.2 GB of file, which
// goes at the end (also when a check fails). The first part ends after the frame that passes the
// limit; with frames of this size it stays under 2 GiB. Where the scratch folder's file system has less than
// 6 GB free the test is skipped. Each frame is made of whole-row copies of one pattern, so that
// making 2.2 GB of distinct frames costs little more than writing them.
TEST_F(AviWriterTest, AFilePastTheRealRiffLimitReadsBackWholeInFfmpegAndTheReader) {
  if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  constexpr std::uintmax_t kRoom = 6'000'000'000;
  const std::uintmax_t room = std::filesystem::space(folder_).available;
  if (room < kRoom) {
    GTEST_SKIP() << "the scratch folder " << folder_ << " has " << room / 1'000'000 << " MB free, less than the "
                 << kRoom / 1'000'000 << " MB this 2.2 GB file needs";
  }
  // Declared before the writer and the reader, so its destructor runs after theirs. It also runs
  // when an ASSERT returns early, and the error_code overload keeps remove from throwing inside
  // it.
  struct Removal {
    std::filesystem::path file;
    ~Removal() {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  } const removal{path()};

  constexpr uint32_t kWidth = 4000;
  constexpr int32_t kHeight = 2000;
  constexpr int32_t kFrames = 69;
  constexpr size_t kRow = size_t{kWidth} * 4;
  // Byte i of row y of frame n is n * 37 + y * 5 + i * 3 (mod 256): since 3 * 171 = 1 (mod 256), a
  // row is the run of multiples of 3 starting at index 171 * (n * 37 + y * 5).
  std::string pattern(kRow + 256, '\0');
  for (size_t k = 0; k < pattern.size(); ++k) pattern[k] = static_cast<char>(k * 3);
  // The 256 extra pattern bytes leave a full row behind even the highest start index, 255. Frame
  // 1, row 0 starts at 171 * 37 mod 256 = 183, and 183 * 3 mod 256 is 37, as the formula asks.
  const auto rowOf = [&](int32_t n, int32_t y) {
    return pattern.data() + (171u * static_cast<uint32_t>(n * 37 + y * 5)) % 256;
  };
  // One image serves all frames and is filled anew at each request, so a frame's bytes last until
  // the next call.
  const auto image = Media::ImageBuffer::create(87, kWidth, kHeight, 0);
  ASSERT_TRUE(image);
  int32_t made = 0;
  Plugin::OutputFrameSource source;
  source.width = kWidth;
  source.height = kHeight;
  source.rate = 30;
  source.frameCount = kFrames;
  source.getVideoFrame = [&](int32_t n, int32_t format) -> std::shared_ptr<Media::ImageBuffer> {
    if (format != 87) return nullptr;
    for (int32_t y = 0; y < kHeight; ++y)
      std::memcpy(image->data() + static_cast<size_t>(y) * image->pitch, rowOf(n, y), kRow);
    ++made;
    return image;
  };
  const auto expected = [&](int32_t n) {
    std::string bytes;
    bytes.reserve(kRow * kHeight);
    for (int32_t y = 0; y < kHeight; ++y) bytes.append(rowOf(n, y), kRow);
    return bytes;
  };
  {
    // The block destroys the writer before the file is opened for reading.
    Plugin::AviFileSaveFile writer(path().wstring(), L"RGBA32bit", L"PCM16bit", std::move(source));
    ASSERT_TRUE(writer.save());
  }
  ASSERT_EQ(made, kFrames);

  // The first part holds the frames up to the limit, the file goes on past it in "AVIX".
  std::string head(4096, '\0');
  {
    std::ifstream in(path(), std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
  }
  // Widened to 64 bits before the addition, and 8 is added for the part's own header. Each frame
  // takes 32,000,008 bytes: 66 of them end at 2,112,004,624, below the limit of 2,113,929,216, and
  // the 67th passes it.
  const uint64_t firstPart = 8 + uint64_t{at32(head, 4)};
  EXPECT_GE(firstPart, uint64_t{Plugin::AviFileSaveFile::kRiffLimit});
  EXPECT_LT(firstPart, uint64_t{1} << 31);
  const uint32_t framesInFirst = at32(head, 32 + 16);
  EXPECT_EQ(framesInFirst, 67u);
  ASSERT_LT(framesInFirst, static_cast<uint32_t>(kFrames));
  {
    std::ifstream in(path(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(firstPart));
    std::string next(12, '\0');
    in.read(next.data(), 12);
    EXPECT_EQ(code(next, 0), "RIFF");
    EXPECT_EQ(code(next, 8), "AVIX");
  }

  // ffprobe reads every frame of both parts, ffmpeg decodes the first one after the limit as made.
  const std::string probe = PluginTest::output(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=width,height,nb_frames,nb_read_frames -of csv=p=0 '" +
      path().string() + "'");
  EXPECT_EQ(probe, "4000,2000,69,69\n");
  // Frames count from zero, so the number of frames in the first part is also the number of the
  // first frame behind it.
  const auto after = static_cast<int32_t>(framesInFirst);
  const std::string decoded = PluginTest::ffmpegFrame(path(), after, "bgra");
  EXPECT_EQ(decoded.size(), kRow * kHeight);
  EXPECT_TRUE(decoded == expected(after)) << "frame " << after;

  // The program's own reader finds the frames through the super index and reads the same.
  Plugin::AviFileReader reader;
  const auto input = reader.open(path().wstring(), 0);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->frameCount, kFrames);
  // Frame 66 is the last of the first part and frame 68 the last of the file, so the reader is
  // tested on both sides of the limit.
  for (const int32_t n : {after - 1, kFrames - 1}) {
    const auto got = input->readVideo(n);
    ASSERT_TRUE(got) << "frame " << n;
    ASSERT_EQ(got->width, kWidth);
    ASSERT_EQ(got->height, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
      ASSERT_EQ(0, std::memcmp(got->data() + static_cast<size_t>(y) * got->pitch, rowOf(n, y), kRow))
          << "frame " << n << " row " << y;
  }
}

}  // namespace
