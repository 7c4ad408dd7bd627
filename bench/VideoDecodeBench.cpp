// Decoding one compressed 1080p frame into each output the video decompressor offers: YUY2 rows
// that take the scaler's writes directly, and bottom-up RGB rows that go through aligned rows and a
// copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/media/VideoCodec.h"
#include "tests/platform/support/MediaTestSupport.h"

namespace {

using Platform::Media::BitmapInfoHeader;
using Platform::Media::makeFourcc;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr uint32_t kMjpg = makeFourcc('M', 'J', 'P', 'G');

// The codec is opened and begun once per benchmark run, outside the timed loop, so the loop
// measures decoding alone.
void BM_DecodeMjpeg(benchmark::State& state, uint32_t compression, uint16_t bits) {
  const std::vector<uint8_t> jpeg = MediaTest::encodeMjpegFrame(kWidth, kHeight, 200, 50, "yuvj420p");
  BitmapInfoHeader source;
  source.biWidth = kWidth;
  source.biHeight = kHeight;
  source.biBitCount = 24;
  source.biCompression = kMjpg;
  Platform::Media::VideoCodec codec;
  // Copying the source header keeps the size and the positive height, which in a bitmap header
  // means bottom-up rows for RGB. Depth and compression are what set the three outputs apart.
  BitmapInfoHeader output = source;
  output.biBitCount = bits;
  output.biCompression = compression;
  if (jpeg.empty() || codec.open(kMjpg, reinterpret_cast<const uint8_t*>(&source), sizeof(source)) != 0 ||
      codec.begin(output) != 0) {
    state.SkipWithError("no MJPEG codec");
    return;
  }
  // Allocated once and reused by each iteration, so no allocation is timed.
  std::vector<uint8_t> frame(Platform::Media::imageSize(kWidth, kHeight, bits));
  for (auto _ : state) {
    const int result = codec.decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), true, frame.data(),
                                    static_cast<uint32_t>(frame.size()));
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(frame[frame.size() - 1]);
  }
  // Counts the decoded bytes, not the JPEG's. At equal frame rates the 32-bit output therefore
  // reports twice the throughput of the 16-bit one, so compare the variants by time.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK_CAPTURE(BM_DecodeMjpeg, yuy2_direct, makeFourcc('Y', 'U', 'Y', '2'), 16);
// Compression 0 is plain uncompressed RGB.
BENCHMARK_CAPTURE(BM_DecodeMjpeg, bgr32_bottom_up, 0, 32);
BENCHMARK_CAPTURE(BM_DecodeMjpeg, bgr24_bottom_up, 0, 24);

}  // namespace
