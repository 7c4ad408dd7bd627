/*
 * Feeds compressed audio to the stream decoder and compares the 16-bit samples that come out with
 * a reference decode or with the original tone. A test puts a wave format header into the source
 * format, opens the decompressor, then repeats the cycle of inserting bytes, decoding and reading
 * the output. The ADPCM tests demand identical samples however the input is cut up, and also cover
 * seeking, overfilling and several threads opening decoders at once. MP3 is judged by length and
 * pitch instead, because its coder adds delay and padding.
 */
#include "graphics/AudioDecompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "graphics/AudioBuffer.h"
#include "tests/platform/support/MediaTestSupport.h"

namespace {

// Left a 440 Hz tone, right a quieter 660 Hz tone.
std::vector<int16_t> makeTone(int channels, int rate, int frames) {
  // Samples are interleaved, and time is taken from the frame index so that the phase does not
  // drift. With any channel count other than 2 just the 440 Hz tone is written, one value a frame.
  std::vector<int16_t> out;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    out.push_back(static_cast<int16_t>(16000 * std::sin(2 * std::numbers::pi * 440 * t)));
    if (channels == 2) out.push_back(static_cast<int16_t>(9000 * std::sin(2 * std::numbers::pi * 660 * t)));
  }
  return out;
}

// Lays out the 18-byte WAVEFORMATEX header field by field; the last two bytes stay zero, meaning
// no extra format data follows. Two channels of 16 bits at 44100 Hz give an align of 4 and 176400
// bytes per second.
std::vector<uint8_t> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f(18, 0);
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  const uint32_t avg = align * rate;
  std::memcpy(&f[0], &tag, 2);
  std::memcpy(&f[2], &channels, 2);
  std::memcpy(&f[4], &rate, 4);
  std::memcpy(&f[8], &avg, 4);
  std::memcpy(&f[12], &align, 2);
  std::memcpy(&f[14], &bits, 2);
  return f;
}

// The decompressor supplies the destination, and the callback must write exactly the n bytes
// announced.
void insert(Media::AudioDecompressor& d, const uint8_t* bytes, uint32_t n) {
  d.insertSourceData(n, [&](uint8_t* destination) { std::memcpy(destination, bytes, n); });
}

// Drains the decoded output. The remaining count is in bytes and a sample takes two, hence the
// halving and doubling; with nothing decoded it returns an empty vector.
std::vector<int16_t> takeAll(Media::AudioDecompressor& d) {
  std::vector<int16_t> out(d.remaining / 2);
  EXPECT_EQ(d.readOutput(out.data(), static_cast<uint32_t>(out.size() * 2)), out.size() * 2);
  EXPECT_EQ(d.remaining, 0u);
  return out;
}

// Feeds the stream in chunks of `chunk` bytes (as much as the source holds), decoding after each,
// until all is in and a decode brings nothing more.
std::vector<int16_t> decodeAll(Media::AudioDecompressor& d, const std::vector<uint8_t>& data, size_t chunk) {
  std::vector<int16_t> out;
  size_t position = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    // Undecoded bytes stay in the source between rounds, so just the space behind them may be
    // filled. If it is full, n is 0 and the decode below has to make room.
    const size_t room = d.sourceBuffer.size() - d.heldBytes();
    const size_t n = std::min({chunk, data.size() - position, room});
    if (n) insert(d, data.data() + position, static_cast<uint32_t>(n));
    position += n;
    d.decode();
    const auto got = takeAll(d);
    out.insert(out.end(), got.begin(), got.end());
    // Both conditions are needed. An empty result alone may mean that the bytes so far do not
    // complete a block, and a finished input alone may leave decoded sound waiting inside the
    // stream.
    if (position == data.size() && got.empty()) break;
  }
  return out;
}

// Root of the error energy over the signal energy, across the length both have in common: 0 is a
// perfect match, and an error a tenth as strong as the signal gives 0.1. Empty or silent input
// yields NaN, which fails a less-than check.
double relativeError(const std::vector<int16_t>& decoded, const std::vector<int16_t>& original) {
  double error = 0, signal = 0;
  const size_t n = std::min(decoded.size(), original.size());
  for (size_t i = 0; i < n; ++i) {
    error += std::pow(decoded[i] - original[i], 2.0);
    signal += std::pow(original[i], 2.0);
  }
  return std::sqrt(error / signal);
}

TEST(AudioDecompressorTest, UncompressedAndUnknownFormatsNeverOpen) {
  struct Case {
    uint16_t tag, bits;
  } const cases[] = {{1, 16}, {3, 32}, {0xFFFE, 16}, {0x7777, 16}};
  for (const Case& c : cases) {
    Media::AudioDecompressor d;
    MediaTest::fill(d.sourceFormat, waveFormat(c.tag, 2, 44100, c.bits));
    EXPECT_FALSE(d.open()) << c.tag;
    // A refused open must leave no driver behind, and decoding afterwards must be harmless and
    // produce nothing.
    EXPECT_FALSE(d.prepared);
    EXPECT_EQ(d.driver, nullptr);
    d.decode();  // nothing to do
    EXPECT_EQ(d.remaining, 0u);
  }
  Media::AudioDecompressor empty;
  // Here no source format has been set at all.
  EXPECT_FALSE(empty.open());
  // A header claiming no channels is not a stream to decode.
  Media::AudioDecompressor silent;
  MediaTest::fill(silent.sourceFormat, waveFormat(2, 0, 44100, 4));
  EXPECT_FALSE(silent.open());
}

// The encoder name selects the codec for both the encoding and the reference decode; the tag is
// the format number passed along for the encoded stream.
struct AdpcmCase {
  const char* encoder;
  uint16_t tag;
  int channels;
};

class AdpcmDecodeTest : public testing::TestWithParam<AdpcmCase> {};

// The whole encoded stream is decoded once by the test support code and once in chunks by the
// decompressor, and the two must agree sample for sample.
TEST_P(AdpcmDecodeTest, DecodesInChunksExactlyAsTheCodecDecodesWholeBlocks) {
  const auto c = GetParam();
  const int rate = 44100;
  const auto tone = makeTone(c.channels, rate, rate);
  const auto encoded = MediaTest::encodeAudio(c.encoder, c.tag, tone, c.channels, rate);
  ASSERT_FALSE(encoded.data.empty());
  const auto reference = MediaTest::decodeReference(c.encoder, encoded, c.channels, rate);
  ASSERT_FALSE(reference.empty());

  Media::AudioDecompressor d;
  // Opening reads the source format, so the header has to be in place first.
  MediaTest::fill(d.sourceFormat, encoded.format);
  ASSERT_TRUE(d.open());
  EXPECT_EQ(d.targetFormat.formatTag, 1);
  EXPECT_EQ(d.targetFormat.bitsPerSample, 16);
  EXPECT_EQ(d.targetFormat.channels, c.channels);
  EXPECT_EQ(d.targetFormat.blockAlign, c.channels * 2);
  EXPECT_EQ(d.targetFormat.avgBytesPerSec, static_cast<uint32_t>(c.channels * 2 * rate));
  // The source buffer is sized by the decoded rate, not the compressed one: stereo at 44100 Hz
  // gives 176400 bytes per second and so 352800 bytes.
  EXPECT_EQ(d.sourceBuffer.size(), 2 * d.targetFormat.avgBytesPerSec);

  // 3001-byte chunks never line up with the blocks.
  const auto decoded = decodeAll(d, encoded.data, 3001);
  EXPECT_EQ(decoded, reference);
  // Agreement with the reference would not reveal a mistake both share, so the result is also held
  // against the tone that was encoded.
  EXPECT_LT(relativeError(decoded, tone), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Codecs, AdpcmDecodeTest,
                         testing::Values(AdpcmCase{"adpcm_ms", 2, 2}, AdpcmCase{"adpcm_ms", 2, 1},
                                         AdpcmCase{"adpcm_ima_wav", 0x11, 2}, AdpcmCase{"adpcm_ima_wav", 0x11, 1}));

// Gives each test ten seconds of mono ADPCM at 8000 Hz, its reference samples and a freshly opened
// decompressor. A fatal failure in SetUp keeps the test body from running.
class AdpcmStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    tone = makeTone(1, 8000, 8000 * 10);
    encoded = MediaTest::encodeAudio("adpcm_ms", 2, tone, 1, 8000);
    ASSERT_FALSE(encoded.data.empty());
    reference = MediaTest::decodeReference("adpcm_ms", encoded, 1, 8000);
    MediaTest::fill(d.sourceFormat, encoded.format);
    ASSERT_TRUE(d.open());
  }
  // The reference samples of blocks [first, first + count).
  std::vector<int16_t> blocks(size_t first, size_t count) const {
    // The stream is mono, so samples per block is also the number of values per block. The range
    // is not checked and must lie inside the reference.
    const size_t per = encoded.samplesPerBlock;
    return std::vector<int16_t>(reference.begin() + first * per, reference.begin() + (first + count) * per);
  }

  std::vector<int16_t> tone;
  MediaTest::EncodedAudio encoded;
  std::vector<int16_t> reference;
  Media::AudioDecompressor d;
};

TEST_F(AdpcmStreamTest, PartialBlockWaitsAtTheStartOfTheSource) {
  const uint32_t block = encoded.blockAlign;
  // One and a half blocks: the first can be decoded, while the half must be kept and moved to the
  // front of the source.
  insert(d, encoded.data.data(), block + block / 2);
  d.decode();
  EXPECT_EQ(d.heldBytes(), block / 2);
  EXPECT_EQ(std::memcmp(d.sourceBuffer.data(), encoded.data.data() + block, block / 2), 0);
  EXPECT_EQ(takeAll(d), blocks(0, 1));
  // Subtracting gives the exact rest of the second block even when the block size is odd.
  insert(d, encoded.data.data() + block + block / 2, block - block / 2);
  d.decode();
  EXPECT_EQ(d.heldBytes(), 0u);
  EXPECT_EQ(takeAll(d), blocks(1, 1));
}

TEST_F(AdpcmStreamTest, OutputLargerThanTheTargetIsDeliveredByTheNextDecode) {
  // The source holds about eight seconds of this stream, the target two.
  ASSERT_GT(encoded.data.size(), d.sourceBuffer.size());
  // The first insert fills the source completely, and the later ones take whatever room decoding
  // has freed.
  const auto decoded = decodeAll(d, encoded.data, d.sourceBuffer.size());
  EXPECT_EQ(decoded, reference);
}

TEST_F(AdpcmStreamTest, ReadOutputTakesTheOldestBytesFirst) {
  insert(d, encoded.data.data(), encoded.blockAlign * 2);
  d.decode();
  const auto expected = blocks(0, 2);
  ASSERT_EQ(d.remaining, expected.size() * 2);
  std::vector<int16_t> first(10), rest(expected.size());
  EXPECT_EQ(d.readOutput(first.data(), 20), 20u);
  // Asks for more than is left, so the call returns the shorter count, and the vector is trimmed
  // to it below.
  const uint32_t got = d.readOutput(rest.data(), static_cast<uint32_t>(rest.size() * 2));
  EXPECT_EQ(got, (expected.size() - 10) * 2);
  rest.resize(got / 2);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, expected);
  EXPECT_EQ(d.readOutput(rest.data(), 2), 0u);
}

TEST_F(AdpcmStreamTest, SeekDropsHeldBytesAndSoundOfTheOldPosition) {
  // Fill the source completely, so that decoded sound is still waiting inside the stream.
  const uint32_t room = d.sourceBuffer.size();
  insert(d, encoded.data.data(), room);
  d.decode();
  // Without held bytes the seek would have nothing to drop and the check after it would prove
  // nothing.
  ASSERT_GT(d.heldBytes(), 0u);
  d.seek();
  EXPECT_EQ(d.heldBytes(), 0u);
  // An ADPCM block carries its own starting state, so decoding can begin at block 20 and still
  // match the reference. Sound left from the old position would show up as extra or different
  // samples.
  const size_t target = 20;
  ASSERT_LE((target + 2) * encoded.blockAlign, encoded.data.size());
  insert(d, encoded.data.data() + target * encoded.blockAlign, encoded.blockAlign * 2);
  d.decode();
  EXPECT_EQ(takeAll(d), blocks(target, 2));
}

TEST_F(AdpcmStreamTest, MoreThanTheSourceHoldsIsRefused) {
  insert(d, encoded.data.data(), 100);
  bool read = false;
  try {
    // With 100 bytes held, size - 99 is exactly one byte too many. The refusal must come before
    // the callback runs, so nothing is written.
    d.insertSourceData(d.sourceBuffer.size() - 99, [&](uint8_t*) { read = true; });
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "not enough source buffer.\n\n[Place]\nMedia::AudioDecompressor::insertSourceData()");
  }
  EXPECT_FALSE(read);
  EXPECT_EQ(d.heldBytes(), 100u);
  // A read that fails adds nothing either.
  EXPECT_THROW(d.insertSourceData(10, [](uint8_t*) { throw std::runtime_error("read failed"); }), std::runtime_error);
  EXPECT_EQ(d.heldBytes(), 100u);
}

TEST(AudioDecompressorTest, ReadersOpeningAtOnceShareOneDecoderTable) {
  // Run alone (as ctest does), this is the process's first lookup: every thread races to build the
  // table of decoders.
  const auto tone = makeTone(2, 22050, 22050);
  const auto encoded = MediaTest::encodeAudio("adpcm_ms", 2, tone, 2, 22050);
  ASSERT_FALSE(encoded.data.empty());
  const auto reference = MediaTest::decodeReference("adpcm_ms", encoded, 2, 22050);
  // Sized before the threads start, so that each one writes to its own element and the vector
  // never moves them.
  std::vector<std::vector<int16_t>> results(6);
  std::vector<std::thread> readers;
  for (auto& result : results) {
    readers.emplace_back([&] {
      Media::AudioDecompressor d;
      MediaTest::fill(d.sourceFormat, encoded.format);
      // A failed open leaves this result empty, which then differs from the reference and fails
      // the test.
      if (d.open()) result = decodeAll(d, encoded.data, 5000);
    });
  }
  // All threads must finish before their results are read.
  for (auto& reader : readers) reader.join();
  for (const auto& result : results) EXPECT_EQ(result, reference);
}

TEST(AudioDecompressorTest, Mp3StreamDecodesThroughItsFrames) {
  const int rate = 44100;
  const auto tone = makeTone(2, rate, rate * 2);
  const auto encoded = MediaTest::encodeAudio("libmp3lame", 0x55, tone, 2, rate);
  // The encoder may not be available, in which case the support code returns no data and the test
  // is skipped rather than failed.
  if (encoded.data.empty()) GTEST_SKIP() << "no MP3 encoder";
  Media::AudioDecompressor d;
  MediaTest::fill(d.sourceFormat, encoded.format);
  ASSERT_TRUE(d.open());
  const auto decoded = decodeAll(d, encoded.data, 1000);
  // Two seconds, give or take the coder's delay and padding of a few frames.
  EXPECT_NEAR(static_cast<double>(decoded.size()) / 2, 2.0 * rate, 4 * 1152);
  Media::PcmAudioBlock pcm;
  pcm.formatTag = 1;
  pcm.bitsPerSample = 16;
  pcm.channels = 2;
  pcm.data.allocMemory(2048 * 4);
  // One second of stereo is 88200 values, which puts the measured block well past the coder's
  // start-up delay.
  std::memcpy(pcm.data.data(), decoded.data() + rate * 2, 2048 * 4);  // 2048 frames from 1 s in
  Media::AudioBlockBuffer block(pcm);
  // Going down to one channel at the same length keeps the left row and drops the right, so the
  // 660 Hz tone does not enter the spectrum.
  block.resize(2048, 1);  // the left channel: 440 Hz is bin 20.4 of 2048 at 44.1 kHz
  const auto bins = block.getFourier();
  const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
  // The tone falls between two bins, so either neighbour may hold the peak.
  EXPECT_TRUE(peak == 20 || peak == 21) << peak;
}

}  // namespace
