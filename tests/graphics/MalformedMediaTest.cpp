// Damaged and unusual media that once made the decoders write past their buffers or compute sizes
// that overflow: each is refused or decoded cleanly, and nothing beyond the buffers is touched.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/VideoDecompressor.h"
#include "platform/media/AudioCodec.h"
#include "platform/media/VideoCodec.h"
#include "tests/platform/support/MediaTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Platform::Media::BitmapInfoHeader;
using Platform::Media::makeFourcc;

constexpr uint32_t kYuy2 = makeFourcc('Y', 'U', 'Y', '2');
constexpr uint32_t kMjpg = makeFourcc('M', 'J', 'P', 'G');

std::vector<uint8_t> readFixture(const char* name) {
  std::ifstream in(fs::path(KINELO_FIXTURE_DIR) / "fuzz" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A buffer of size bytes with guard bytes of a known pattern on either side.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t size) : bytes_(size + 2 * kGuard, kPattern), size_(size) {}
  uint8_t* data() { return bytes_.data() + kGuard; }
  uint32_t size() const { return static_cast<uint32_t>(size_); }
  // The first guard byte that was written, or -1 when both guards are intact.
  long touchedGuard() const {
    for (size_t i = 0; i < bytes_.size(); ++i) {
      if ((i < kGuard || i >= kGuard + size_) && bytes_[i] != kPattern) {
        return static_cast<long>(i) - static_cast<long>(kGuard);
      }
    }
    return -1;
  }

 private:
  static constexpr size_t kGuard = 256;
  static constexpr uint8_t kPattern = 0xA5;
  std::vector<uint8_t> bytes_;
  size_t size_;
};

BitmapInfoHeader header(int32_t width, int32_t height, uint16_t bits, uint32_t compression) {
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = bits;
  h.biCompression = compression;
  return h;
}

// The test files of the readers: a 16-bit format size, the stream's handler, the format, then the
// bytes of one frame.
struct StreamInput {
  uint32_t handler = 0;
  std::vector<uint8_t> format;
  std::vector<uint8_t> frame;
};

StreamInput splitStreamInput(const std::vector<uint8_t>& bytes, bool withHandler) {
  StreamInput input;
  if (bytes.size() < 2) return input;
  const size_t formatSize = bytes[0] | (bytes[1] << 8);
  size_t at = 2;
  if (withHandler) {
    if (bytes.size() < 6) return input;
    std::memcpy(&input.handler, bytes.data() + 2, 4);
    at = 6;
  }
  const size_t formatEnd = std::min(bytes.size(), at + formatSize);
  input.format.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(formatEnd));
  input.frame.assign(bytes.begin() + static_cast<long>(formatEnd), bytes.end());
  return input;
}

TEST(MalformedMediaTest, PictureSizesThatDoNotFitIn31BitsAreZero) {
  struct Case {
    int32_t width, height;
    uint32_t bits;
    uint32_t size;
  } const cases[] = {
      {1, 3, 16, 12},
      {33, -7, 24, 700},
      {0, 5, 24, 0},
      {5, 0, 24, 0},
      {-4, 4, 32, 0},
      {5, 5, 4, 0},                     // less than a byte a pixel makes no rows
      {16384, 32767, 32, 2147418112u},  // the largest that fits
      {16384, 32768, 32, 0},
      // Rows of terabytes and heights of millions: the product once wrapped into a small number.
      {1092096266, 57229626, 13100, 0},
      {INT32_MAX, INT32_MIN, 65535, 0},
      {536870912, 4, 64, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::Media::imageSize(c.width, c.height, c.bits), c.size) << c.width << "x" << c.height;
  }

  // The header of such a picture as an uncompressed stream describes a frame of no bytes.
  const StreamInput input = splitStreamInput(readFixture("video-1"), true);
  ASSERT_EQ(input.format.size(), sizeof(BitmapInfoHeader));
  Media::VideoDecompressor v;
  MediaTest::fill(v.sourceFormat, input.format);
  v.open(input.handler);
  EXPECT_EQ(v.outputFormat.biSizeImage, 0u);
  EXPECT_FALSE(v.decode(input.frame.data(), static_cast<uint32_t>(input.frame.size()), false));
}

// The scaler writes whole blocks of pixels; rows of other widths, and bottom-up rows, once took
// bytes beyond the frame's last row.
TEST(MalformedMediaTest, DecodedFramesStayInsideTheirBuffer) {
  struct Output {
    uint32_t compression;
    uint16_t bits;
    bool topDown;
  } const outputs[] = {{kYuy2, 16, true}, {0, 32, false}, {0, 24, false}, {0, 32, true}, {0, 24, true}};
  const int widths[] = {2, 6, 10, 18, 30, 32, 34, 64, 100, 1366};
  constexpr int kHeight = 8;
  for (const char* chroma : {"yuvj444p", "yuvj422p", "yuvj420p"}) {
    for (const int width : widths) {
      const std::vector<uint8_t> jpeg = MediaTest::encodeMjpegFrame(width, kHeight, 200, 50, chroma);
      ASSERT_FALSE(jpeg.empty()) << chroma << " " << width;
      const BitmapInfoHeader source = header(width, kHeight, 24, kMjpg);
      Platform::Media::VideoCodec codec;
      ASSERT_EQ(codec.open(kMjpg, reinterpret_cast<const uint8_t*>(&source), sizeof(source)), 0);
      for (const Output& o : outputs) {
        const int32_t height = o.topDown && o.compression == 0 ? -kHeight : kHeight;
        const BitmapInfoHeader out = header(width, height, o.bits, o.compression);
        ASSERT_EQ(codec.begin(out), 0);
        const uint32_t size = Platform::Media::imageSize(width, height, o.bits);
        GuardedBuffer frame(size);
        ASSERT_EQ(codec.decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), true, frame.data(), frame.size()), 0);
        const std::string what = std::string(chroma) + " width " + std::to_string(width) + " bits " +
                                 std::to_string(o.bits) + (o.topDown ? " top-down" : " bottom-up");
        EXPECT_EQ(frame.touchedGuard(), -1) << what;
        // The picture lands the right way up, up to its last pixel: grey 200 above, 50 below.
        const uint32_t stride = size / kHeight;
        const int bytes = o.bits / 8;
        const bool firstRowIsTop = o.topDown;
        const int firstLevel = firstRowIsTop ? 200 : 50;
        const int lastLevel = firstRowIsTop ? 50 : 200;
        const uint8_t* first = frame.data();
        const uint8_t* last = frame.data() + (kHeight - 1) * stride;
        if (o.compression == kYuy2) {
          // Y in video range: 16 + Y × 219 / 255.
          EXPECT_NEAR(first[(width - 1) * 2], 16 + firstLevel * 219 / 255, 4) << what;
          EXPECT_NEAR(last[(width - 1) * 2], 16 + lastLevel * 219 / 255, 4) << what;
        } else {
          EXPECT_NEAR(first[(width - 1) * bytes + 1], firstLevel, 5) << what;
          EXPECT_NEAR(last[(width - 1) * bytes + 1], lastLevel, 5) << what;
          EXPECT_NEAR(last[0], lastLevel, 5) << what;
        }
        codec.end();
      }
    }
  }
}

// Stream headers of damaged files, decoded into each output the decompressor offers.
TEST(MalformedMediaTest, DamagedVideoStreamsWriteNothingBeyondTheFrame) {
  for (const char* name : {"video-2", "video-2-handmade"}) {
    const StreamInput input = splitStreamInput(readFixture(name), true);
    ASSERT_EQ(input.format.size(), sizeof(BitmapInfoHeader)) << name;
    BitmapInfoHeader source;
    ASSERT_TRUE(Platform::Media::readBitmapInfoHeader(input.format.data(), input.format.size(), source));
    Platform::Media::VideoCodec codec;
    const uint32_t fourcc = Platform::Media::upperFourcc(input.handler);
    ASSERT_TRUE(codec.open(fourcc, input.format.data(), input.format.size()) == 0 ||
                codec.open(source.biCompression, input.format.data(), input.format.size()) == 0)
        << name;
    int decoded = 0;
    for (const auto& [compression, bits] : {std::pair<uint32_t, uint16_t>{kYuy2, 16}, {0, 32}, {0, 24}}) {
      const BitmapInfoHeader out = header(source.biWidth, source.biHeight, bits, compression);
      if (codec.begin(out) != 0) continue;
      GuardedBuffer frame(Platform::Media::imageSize(source.biWidth, source.biHeight, bits));
      if (codec.decode(input.frame.data(), static_cast<uint32_t>(input.frame.size()), true, frame.data(),
                       frame.size()) == 0) {
        ++decoded;
      }
      EXPECT_EQ(frame.touchedGuard(), -1) << name << " bits " << bits;
      codec.end();
    }
    EXPECT_GT(decoded, 0) << name << ": the frame reaches the scaler";
  }
}

// A sound stream that starts with nothing carried over from an earlier call, and a destination
// without room.
TEST(MalformedMediaTest, AConversionWithNothingCarriedOverIsClean) {
  // A 16-bit format size, a byte of the converter's choice, the format and the stream's bytes.
  std::vector<uint8_t> bytes = readFixture("audio-1");
  ASSERT_GE(bytes.size(), 3u);
  bytes.erase(bytes.begin() + 2);
  const StreamInput input = splitStreamInput(bytes, false);
  Platform::Media::WaveFormat format;
  ASSERT_TRUE(Platform::Media::readWaveFormat(input.format.data(), input.format.size(), format));
  const std::vector<Platform::Media::AudioDriverId> drivers = Platform::Media::findAudioDrivers(format.formatTag);
  ASSERT_FALSE(drivers.empty()) << "tag " << format.formatTag;
  Platform::Media::WaveFormat target;
  target.formatTag = 1;
  target.channels = 2;
  target.samplesPerSec = 44100;
  target.blockAlign = 4;
  target.bitsPerSample = 16;
  target.avgBytesPerSec = 44100 * 4;
  int opened = 0;
  for (const Platform::Media::AudioDriverId driver : drivers) {
    Platform::Media::AudioCodecStream stream;
    if (stream.open(driver, input.format.data(), input.format.size(), target) != 0) continue;
    ++opened;
    std::vector<uint8_t> source = input.frame;
    for (const uint32_t room : {0u, 4096u}) {
      GuardedBuffer out(room);
      Platform::Media::AudioCodecStream::Header h;
      h.source = source.data();
      h.sourceLength = static_cast<uint32_t>(source.size());
      h.destination = room ? out.data() : nullptr;
      h.destinationLength = room;
      const int result = stream.convert(h);
      EXPECT_LE(result, 0);
      EXPECT_LE(h.destinationLengthUsed, room);
      EXPECT_LE(h.sourceLengthUsed, h.sourceLength);
      EXPECT_EQ(out.touchedGuard(), -1);
    }
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
