// Decoding one compressed 1080p frame into each output the video decompressor offers: YUY2 rows
// that take the scaler's writes directly, and bottom-up RGB rows that go through aligned rows and a
// copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/media/VideoCodec.h"

namespace {

using Platform::Media::BitmapInfoHeader;
using Platform::Media::makeFourcc;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr uint32_t kMjpg = makeFourcc('M', 'J', 'P', 'G');

// One MJPEG frame of a horizontal ramp.
std::vector<uint8_t> encodeFrame() {
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!c) return out;
  c->width = kWidth;
  c->height = kHeight;
  c->pix_fmt = AV_PIX_FMT_YUVJ420P;
  c->time_base = {1, 25};
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  if (avcodec_open2(c, codec, nullptr) == 0 && frame && packet) {
    frame->format = c->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    av_frame_get_buffer(frame, 0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(x);
    }
    for (int plane = 1; plane < 3; ++plane) {
      for (int y = 0; y < kHeight / 2; ++y) std::memset(frame->data[plane] + y * frame->linesize[plane], 128, kWidth / 2);
    }
    avcodec_send_frame(c, frame);
    avcodec_send_frame(c, nullptr);
    while (avcodec_receive_packet(c, packet) == 0) {
      out.insert(out.end(), packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  return out;
}

void BM_DecodeMjpeg(benchmark::State& state, uint32_t compression, uint16_t bits) {
  const std::vector<uint8_t> jpeg = encodeFrame();
  BitmapInfoHeader source;
  source.biWidth = kWidth;
  source.biHeight = kHeight;
  source.biBitCount = 24;
  source.biCompression = kMjpg;
  Platform::Media::VideoCodec codec;
  BitmapInfoHeader output = source;
  output.biBitCount = bits;
  output.biCompression = compression;
  if (jpeg.empty() || codec.open(kMjpg, reinterpret_cast<const uint8_t*>(&source), sizeof(source)) != 0 ||
      codec.begin(output) != 0) {
    state.SkipWithError("no MJPEG codec");
    return;
  }
  std::vector<uint8_t> frame(Platform::Media::imageSize(kWidth, kHeight, bits));
  for (auto _ : state) {
    const int result =
        codec.decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), true, frame.data(), static_cast<uint32_t>(frame.size()));
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(frame[frame.size() - 1]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK_CAPTURE(BM_DecodeMjpeg, yuy2_direct, makeFourcc('Y', 'U', 'Y', '2'), 16);
BENCHMARK_CAPTURE(BM_DecodeMjpeg, bgr32_bottom_up, 0, 32);
BENCHMARK_CAPTURE(BM_DecodeMjpeg, bgr24_bottom_up, 0, 24);

}  // namespace
