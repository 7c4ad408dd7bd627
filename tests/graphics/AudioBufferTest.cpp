/*
 * Checks the sample buffer and its conversions against small inputs whose results can be worked
 * out by hand. One group of tests shapes, clears, copies and mixes float rows; a second builds PCM
 * blocks from byte vectors and reads them back as float rows; a third turns float rows into
 * interleaved output. Nearly all values are compared by exact equality, so the inputs are chosen
 * to survive float arithmetic without rounding. Lengths such as 11, 13 and 19 are not multiples of
 * eight, so both the whole eight-sample steps and the tail after them are exercised.
 */
#include "graphics/AudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/support/MediaTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using Media::AudioBuffer;

// Fills the front of one row; a shorter vector leaves the samples behind it as they were. The size
// check keeps the copy inside the row, but being an ASSERT in a helper it ends only this function,
// not the calling test.
void setRow(AudioBuffer& b, int ch, const std::vector<float>& values) {
  ASSERT_LE(values.size(), b.samples);
  std::memcpy(b.getChannel(ch), values.data(), values.size() * sizeof(float));
}

// Returns a copy, so the result stays valid and unchanged when the buffer is later cleared,
// resized or mixed into.
std::vector<float> row(const AudioBuffer& b, int ch) {
  return std::vector<float>(b.getChannel(ch), b.getChannel(ch) + b.samples);
}

// Each value is computed from its index rather than by adding up steps, so no rounding error
// builds up: ramp(10, 100, 1) gives 100 to 109.
std::vector<float> ramp(uint32_t n, float start, float step) {
  std::vector<float> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = start + step * static_cast<float>(i);
  return v;
}

// Sizes are in bytes: 13 floats take 52, and the capacity is rounded up to 64. Both rows have to
// start on a 32-byte boundary.
TEST(AudioBufferTest, ResizeShapesRowsAndOneChannelAnswersItsRowForBoth) {
  AudioBuffer b;
  b.resize(13, 2);
  EXPECT_EQ(b.channel0.size(), 52u);
  EXPECT_EQ(b.channel0.capacity(), 64u);
  EXPECT_EQ(b.channel1.size(), 52u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.channel0.data()) % 32, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.channel1.data()) % 32, 0u);
  EXPECT_NE(b.getChannel(1), b.getChannel(0));

  // Five floats need 20 bytes and fit the 64 already there, so the first row must keep its
  // address. The second row gives its memory back, and channel 1 then answers with the first row.
  void* kept = b.channel0.data();
  b.resize(5, 1);
  EXPECT_EQ(b.channel0.data(), kept);  // big enough: not reallocated
  EXPECT_EQ(b.channel0.size(), 20u);
  EXPECT_EQ(b.channel1.data(), nullptr);
  EXPECT_EQ(b.channel1.capacity(), 0u);
  EXPECT_EQ(b.channel1.size(), 0u);
  EXPECT_EQ(b.getChannel(1), b.getChannel(0));
  EXPECT_EQ(b.samples, 5u);
  EXPECT_EQ(b.channels, 1);
}

// A start at or past the end (11 and 40 for 11 samples) must change nothing; a start of 3 keeps
// samples 0 to 2 and zeroes the other eight in both rows.
TEST(AudioBufferTest, ClearFromSilencesTheTailOfEveryRow) {
  AudioBuffer b;
  b.resize(11, 2);
  setRow(b, 0, std::vector<float>(11, 1.0f));
  setRow(b, 1, std::vector<float>(11, -1.0f));
  b.clearFrom(11);  // nothing
  b.clearFrom(40);  // nothing
  EXPECT_EQ(row(b, 0), std::vector<float>(11, 1.0f));
  b.clearFrom(3);
  std::vector<float> left(11, 0.0f), right(11, 0.0f);
  for (int i = 0; i < 3; ++i) left[i] = 1.0f, right[i] = -1.0f;
  EXPECT_EQ(row(b, 0), left);
  EXPECT_EQ(row(b, 1), right);
  b.clear();
  EXPECT_EQ(row(b, 0), std::vector<float>(11, 0.0f));
  EXPECT_EQ(row(b, 1), std::vector<float>(11, 0.0f));
}

// The return value is the destination index just after the copied samples: copying 3 to 6 to index
// 2 returns 5. When nothing is copied the index comes back as given, even 9 for a buffer of six.
TEST(AudioBufferTest, CopyFromCopiesWhatFitsAndNeverLeavesEitherBuffer) {
  AudioBuffer source;
  source.resize(10, 2);
  setRow(source, 0, ramp(10, 0.0f, 1.0f));
  setRow(source, 1, ramp(10, 100.0f, 1.0f));
  struct Case {
    int dstChannels;
    // The source range is half open: begin is copied, end is not.
    uint32_t dstIndex, begin, end;
    uint32_t returned;
    // The rows expected afterwards; -1 marks samples that the copy must leave alone.
    std::vector<float> left, right;
  };
  const Case cases[] = {
      {2, 2, 3, 6, 5, {-1, -1, 3, 4, 5, -1}, {-1, -1, 103, 104, 105, -1}},
      {2, 4, 0, 10, 6, {-1, -1, -1, -1, 0, 1}, {-1, -1, -1, -1, 100, 101}},  // cut at the destination's end
      {2, 1, 8, 50, 3, {-1, 8, 9, -1, -1, -1}, {-1, 108, 109, -1, -1, -1}},  // cut at the source's end
      {2, 1, 5, 5, 1, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},   // empty range
      {2, 9, 0, 3, 9, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},   // index past the end
      // one row: the second copy lands on the same row, so channel 1 wins
      {1, 0, 0, 2, 2, {100, 101, -1, -1, -1, -1}, {100, 101, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    AudioBuffer dst;
    dst.resize(6, c.dstChannels);
    setRow(dst, 0, std::vector<float>(6, -1.0f));
    // With one destination row this writes the same row a second time, and the read of channel 1
    // below returns that row too, which is why the one-row case expects equal left and right
    // values.
    setRow(dst, 1, std::vector<float>(6, -1.0f));
    EXPECT_EQ(dst.copyFrom(c.dstIndex, source, c.begin, c.end), c.returned) << c.dstIndex << " " << c.begin;
    EXPECT_EQ(row(dst, 0), c.left) << c.dstIndex << " " << c.begin;
    EXPECT_EQ(row(dst, 1), c.right) << c.dstIndex << " " << c.begin;
  }
}

// Equal contents alone would also hold for two buffers sharing memory, so the copy is changed at
// the end and the source must still read 0.5.
TEST(AudioBufferTest, CloneIsAnIndependentCopy) {
  AudioBuffer b;
  b.resize(9, 2);
  setRow(b, 0, ramp(9, 0.5f, 0.25f));
  setRow(b, 1, ramp(9, -0.5f, 0.125f));
  auto copy = b.clone();
  ASSERT_EQ(copy->samples, 9u);
  ASSERT_EQ(copy->channels, 2);
  EXPECT_EQ(row(*copy, 0), row(b, 0));
  EXPECT_EQ(row(*copy, 1), row(b, 1));
  copy->getChannel(0)[0] = 9.0f;
  EXPECT_EQ(b.getChannel(0)[0], 0.5f);
}

// The destination is longer than the source here, so samples 13 to 39 must keep their starting
// values of 0.5 and 0.25.
TEST(AudioBufferTest, AddScaledMixesOnlyTheSamplesTheSourceHas) {
  // 13 samples: one whole eight-sample step and a tail of five.
  AudioBuffer source;
  source.resize(13, 2);
  setRow(source, 0, ramp(13, 1.0f, 1.0f));
  setRow(source, 1, ramp(13, -2.0f, -1.0f));
  AudioBuffer dst;
  dst.resize(40, 2);
  setRow(dst, 0, std::vector<float>(40, 0.5f));
  setRow(dst, 1, std::vector<float>(40, 0.25f));
  dst.addScaled(source, 0.5f, 0.25f);
  const auto left = row(dst, 0);
  const auto right = row(dst, 1);
  for (uint32_t i = 0; i < 40; ++i) {
    // All terms are multiples of a quarter and exact in float, so equality is a fair test. Sample
    // 12 gives 0.5 + 13 * 0.5 = 7 on the left and 0.25 - 14 * 0.25 = -3.25 on the right.
    const float s0 = i < 13 ? 0.5f + (1.0f + static_cast<float>(i)) * 0.5f : 0.5f;
    const float s1 = i < 13 ? 0.25f + (-2.0f - static_cast<float>(i)) * 0.25f : 0.25f;
    EXPECT_EQ(left[i], s0) << i;
    EXPECT_EQ(right[i], s1) << i;
  }

  // A one-row destination takes both source channels; a one-row source gives its row to both.
  AudioBuffer mono;
  mono.resize(3, 1);
  setRow(mono, 0, {0.0f, 0.0f, 0.0f});
  mono.addScaled(source, 1.0f, 2.0f);
  // Left is scaled by 1 and right by 2, both onto zeros: 1 + (-2 * 2) = -3, then -4 and -5. The
  // source's other ten samples find no room and are left out.
  EXPECT_EQ(row(mono, 0), (std::vector<float>{1 - 4, 2 - 6, 3 - 8}));
  AudioBuffer stereo;
  stereo.resize(2, 2);
  stereo.clear();
  // The mono row is now -3, -4, -5. The two-sample destination takes the first two, unchanged on
  // the left and negated on the right.
  stereo.addScaled(mono, 1.0f, -1.0f);
  EXPECT_EQ(row(stereo, 0), (std::vector<float>{-3, -4}));
  EXPECT_EQ(row(stereo, 1), (std::vector<float>{3, 4}));
}

// ---- PCM blocks to float ----

std::unique_ptr<Media::PcmAudioBlock> makeBlock(int format, int bits, int channels, const std::vector<uint8_t>& bytes) {
  // Callers pass the block as a temporary that is destroyed once the buffer is constructed, so the
  // rows they read afterwards cannot lie in the block's memory.
  auto block = std::make_unique<Media::PcmAudioBlock>();
  block->formatTag = format;
  block->bitsPerSample = bits;
  block->channels = channels;
  block->data.allocMemory(static_cast<uint32_t>(bytes.size()));
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(block->data.data(), bytes.data(), bytes.size());
  return block;
}

// Writes the low byte first, whatever the host's byte order: -2 becomes FE FF.
std::vector<uint8_t> bytesOf16(const std::vector<int16_t>& v) {
  std::vector<uint8_t> out;
  for (int16_t s : v) {
    out.push_back(static_cast<uint8_t>(s & 0xFF));
    out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return out;
}

std::vector<uint8_t> bytesOf24(const std::vector<int32_t>& v) {
  std::vector<uint8_t> out;
  for (int32_t s : v) {
    // The unsigned form makes the shifts plain bit moves. The top byte is dropped, since it only
    // repeats the sign: -0x800000 becomes 00 00 80.
    const auto u = static_cast<uint32_t>(s);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
    out.push_back(static_cast<uint8_t>(u >> 16));
  }
  return out;
}

// Copies the bit patterns unchanged, so a float read back from these bytes equals the original
// exactly.
std::vector<uint8_t> bytesOfFloat(const std::vector<float>& v) {
  std::vector<uint8_t> out(v.size() * 4);
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

TEST(AudioBlockBufferTest, SixteenBitFramesBecomeExactFloats) {
  // 11 stereo frames: a whole eight-frame step and a tail; three stray bytes are dropped.
  const std::vector<int16_t> pcm = {0,    32767, -32768, 1,  -1,  16384, -16384, 2, 3,  -3,    100,
                                    -100, 7,     -7,     12, -12, 20000, -20000, 5, -5, 32767, -32768};
  auto bytes = bytesOf16(pcm);
  bytes.insert(bytes.end(), {1, 2, 3});
  // 44 bytes of frames and 3 stray ones make 47; at 4 bytes a frame only 11 frames are whole.
  Media::AudioBlockBuffer b(*makeBlock(1, 16, 2, bytes));
  ASSERT_EQ(b.channels, 2);
  ASSERT_EQ(b.samples, 11u);
  for (uint32_t i = 0; i < 11; ++i) {
    EXPECT_EQ(b.getChannel(0)[i], static_cast<float>(pcm[i * 2]) / 32768.0f) << i;
    EXPECT_EQ(b.getChannel(1)[i], static_cast<float>(pcm[i * 2 + 1]) / 32768.0f) << i;
  }
  // Frame 1 starts with -32768, the one value that reaches full scale; 32767 stays just below 1.
  EXPECT_EQ(b.getChannel(0)[1], -1.0f);

  // Mono becomes two identical rows.
  Media::AudioBlockBuffer mono(*makeBlock(1, 16, 1, bytesOf16(pcm)));
  ASSERT_EQ(mono.channels, 2);
  ASSERT_EQ(mono.samples, 22u);
  for (uint32_t i = 0; i < 22; ++i) {
    EXPECT_EQ(mono.getChannel(0)[i], static_cast<float>(pcm[i]) / 32768.0f) << i;
    EXPECT_EQ(mono.getChannel(1)[i], mono.getChannel(0)[i]) << i;
  }
}

// A 24-bit integer fits a float's precision and the divisor is a power of two, so equality can be
// asked for. The same ten values are read as five stereo frames and then as ten mono frames.
TEST(AudioBlockBufferTest, TwentyFourBitFramesBecomeExactFloats) {
  const std::vector<int32_t> pcm = {0x7FFFFF, -0x800000, 1, -1, 0x400000, -0x400000, 12345, -12345, 0, 7};
  Media::AudioBlockBuffer b(*makeBlock(1, 24, 2, bytesOf24(pcm)));
  ASSERT_EQ(b.channels, 2);
  ASSERT_EQ(b.samples, 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(b.getChannel(0)[i], static_cast<float>(pcm[i * 2]) / 8388608.0f) << i;
    EXPECT_EQ(b.getChannel(1)[i], static_cast<float>(pcm[i * 2 + 1]) / 8388608.0f) << i;
  }
  EXPECT_EQ(b.getChannel(0)[0], 8388607.0f / 8388608.0f);
  EXPECT_EQ(b.getChannel(1)[0], -1.0f);

  Media::AudioBlockBuffer mono(*makeBlock(1, 24, 1, bytesOf24(pcm)));
  ASSERT_EQ(mono.samples, 10u);
  ASSERT_EQ(mono.channels, 2);
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(mono.getChannel(0)[i], static_cast<float>(pcm[i]) / 8388608.0f) << i;
    EXPECT_EQ(mono.getChannel(1)[i], mono.getChannel(0)[i]) << i;
  }
}

TEST(AudioBlockBufferTest, FloatFramesStayAsTheyAre) {
  std::vector<float> pcm;
  for (int i = 0; i < 18; ++i) pcm.push_back(static_cast<float>(i) * 0.37f - 2.5f);  // beyond ±1 too
  Media::AudioBlockBuffer b(*makeBlock(3, 32, 2, bytesOfFloat(pcm)));
  ASSERT_EQ(b.channels, 2);
  ASSERT_EQ(b.samples, 9u);
  for (uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(b.getChannel(0)[i], pcm[i * 2]);
    EXPECT_EQ(b.getChannel(1)[i], pcm[i * 2 + 1]);
  }
  Media::AudioBlockBuffer mono(*makeBlock(3, 32, 1, bytesOfFloat(pcm)));
  // Float mono stays a single row, whereas integer mono is spread over two rows in the tests
  // above.
  EXPECT_EQ(mono.channels, 1);
  EXPECT_EQ(row(mono, 0), pcm);
}

TEST(AudioBlockBufferTest, UnsupportedBlocksWarnAndGiveAnEmptyStereoBuffer) {
  // The 48 bytes given to each case hold whole frames in all of these layouts, so an empty result
  // comes from the refusal and not from too little data.
  struct Case {
    int format, bits, channels;
  } const cases[] = {{1, 8, 2}, {1, 8, 1}, {1, 32, 2}, {3, 64, 2}, {1, 16, 3}, {2, 16, 2}};
  for (const Case& c : cases) {
    // The warning is raised during construction, so the capture has to exist before the buffer. A
    // new one for each case keeps the count at exactly one.
    TestSupport::LogCapture log;
    Media::AudioBlockBuffer b(*makeBlock(c.format, c.bits, c.channels, std::vector<uint8_t>(48, 0x40)));
    EXPECT_EQ(b.samples, 0u);
    EXPECT_EQ(b.channels, 2);
    const std::string text = "can not convert audio data. format=" + std::to_string(c.format) +
                             " bit=" + std::to_string(c.bits) + " channel=" + std::to_string(c.channels);
    EXPECT_EQ(log.count("WARN", "Media::AudioBlockBuffer::AudioBlockBuffer", text), 1u) << text;
  }
}

// ---- float to interleaved ----

std::unique_ptr<Media::RawAudioBuffer> rawFormat(int channels, int format, int bits, int blockAlign) {
  // Sets the requested layout alone; the sample count and the bytes are filled in by the
  // conversion.
  auto raw = std::make_unique<Media::RawAudioBuffer>();
  raw->channels = channels;
  raw->formatTag = format;
  raw->bitsPerSample = bits;
  raw->blockAlign = blockAlign;
  return raw;
}

TEST(AudioBufferConvertTest, SixteenBitRoundsToEvenAndSaturates) {
  // 19 frames: two whole eight-frame steps and a tail of three.
  const std::vector<float> left = {1.0f,          -1.0f,         0.5f,  2.0f,   -3.0f, 0.5f / 32768, 1.5f / 32768,
                                   -2.5f / 32768, -0.5f / 32768, 0.25f, -0.25f, 1e9f,  -1e9f,        32766.5f / 32768,
                                   0.0f,          3.5f / 32768,  -1.0f, 1.0f,   0.999f};
  // Right is left in reverse order, so the values in the tail of one row pass through the first
  // whole step of the other. The expected right value is therefore expectLeft[18 - i].
  std::vector<float> right(left.rbegin(), left.rend());
  // Halves go to the even neighbour: 0.5 to 0, 1.5 to 2, -2.5 to -2, 3.5 to 4 and 32766.5 to
  // 32766. 1.0 would be 32768 and is held at 32767, as are larger values; 0.999 * 32768 = 32735.2
  // gives 32735.
  const std::vector<int16_t> expectLeft = {32767, -32768, 16384,  32767, -32768, 0, 2,      -2,    0,    8192,
                                           -8192, 32767,  -32768, 32766, 0,      4, -32768, 32767, 32735};
  AudioBuffer b;
  b.resize(19, 2);
  setRow(b, 0, left);
  setRow(b, 1, right);
  auto rawHolder = rawFormat(2, 1, 16, 4);
  auto& raw = *rawHolder;
  b.convertTo(raw);
  ASSERT_EQ(raw.sampleCount, 19);
  EXPECT_EQ(raw.data.size(), 76u);
  EXPECT_GE(raw.data.capacity(), 128u);  // rounded to 64 bytes
  const auto* out = static_cast<const int16_t*>(raw.data.data());
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(out[i * 2], expectLeft[i]) << i;
    EXPECT_EQ(out[i * 2 + 1], expectLeft[18 - i]) << i;
  }
}

// Mono output is the plain sum of both rows, without halving: the first frame is 0 + -1 = -1 and
// the last 5 + 1.5 = 6.5.
TEST(AudioBufferConvertTest, FloatStereoInterleavesAndMonoSums) {
  AudioBuffer b;
  b.resize(11, 2);
  setRow(b, 0, ramp(11, 0.0f, 0.5f));
  setRow(b, 1, ramp(11, -1.0f, 0.25f));
  auto stereoHolder = rawFormat(2, 3, 32, 8);
  auto& stereo = *stereoHolder;
  b.convertTo(stereo);
  ASSERT_EQ(stereo.data.size(), 88u);
  const auto* s = static_cast<const float*>(stereo.data.data());
  auto monoHolder = rawFormat(1, 3, 32, 4);
  auto& mono = *monoHolder;
  b.convertTo(mono);
  ASSERT_EQ(mono.data.size(), 44u);
  const auto* m = static_cast<const float*>(mono.data.data());
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(s[i * 2], b.getChannel(0)[i]);
    EXPECT_EQ(s[i * 2 + 1], b.getChannel(1)[i]);
    EXPECT_EQ(m[i], b.getChannel(0)[i] + b.getChannel(1)[i]);
  }
  // A one-row buffer counts its row twice.
  AudioBuffer one;
  one.resize(3, 1);
  setRow(one, 0, {0.25f, -0.5f, 0.75f});
  one.convertTo(mono);
  EXPECT_EQ(mono.sampleCount, 3);
  // The same output object is filled again with fewer samples, so the data pointer is fetched anew
  // instead of trusting the one taken before.
  m = static_cast<const float*>(mono.data.data());
  EXPECT_EQ(std::vector<float>(m, m + 3), (std::vector<float>{0.5f, -1.0f, 1.5f}));
}

TEST(AudioBufferConvertTest, OtherFormatsAreRefused) {
  struct Case {
    // The last two cases name a supported format but a frame size that does not match it: 4 bytes
    // for two floats, which need 8, and 2 bytes for two 16-bit samples, which need 4.
    int channels, format, bits, blockAlign;
  } const cases[] = {{2, 1, 24, 6},  {2, 1, 8, 2},  {1, 1, 16, 2}, {2, 3, 64, 16},
                     {6, 3, 32, 24}, {2, 3, 32, 4}, {2, 1, 16, 2}};
  AudioBuffer b;
  b.resize(4, 2);
  b.clear();
  for (const Case& c : cases) {
    auto rawHolder = rawFormat(c.channels, c.format, c.bits, c.blockAlign);
    auto& raw = *rawHolder;
    try {
      b.convertTo(raw);
      // Records the failure without leaving the loop, so the remaining cases are still tried.
      ADD_FAILURE() << "accepted " << c.channels << " " << c.format << " " << c.bits << " " << c.blockAlign;
    } catch (const std::runtime_error& e) {
      const std::string detail = "format = " + std::to_string(c.format) + ", bit = " + std::to_string(c.bits) +
                                 ", ch = " + std::to_string(c.channels);
      EXPECT_EQ(std::string(e.what()),
                "audio format not supported.\n\n[Note]\n" + detail + "\n\n[Place]\nMedia::AudioBuffer::convertTo()");
    }
  }
}

}  // namespace
