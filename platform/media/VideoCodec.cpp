#include "platform/media/VideoCodec.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/media/Libav.h"
#include "platform/media/LibavHandles.h"

namespace Platform::Media {

namespace {

struct ScalerDeleter {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

constexpr uint32_t kYuy2 = makeFourcc('Y', 'U', 'Y', '2');

AVPixelFormat outputPixelFormat(const BitmapInfoHeader& output) {
  if (upperFourcc(output.biCompression) == kYuy2 && output.biBitCount == 16) return AV_PIX_FMT_YUYV422;
  if (output.biCompression == 0 && output.biBitCount == 32) return AV_PIX_FMT_BGR0;
  if (output.biCompression == 0 && output.biBitCount == 24) return AV_PIX_FMT_BGR24;
  return AV_PIX_FMT_NONE;
}

bool isRgbPixelFormat(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d && (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) != 0;
}

bool hasAlpha(int format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
  return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
}

// The pixel format of the decoder's pictures, decoding keyFrame when the context does not know it
// yet; the decoder is flushed afterwards, so the stream's first frame is decoded as if for the first time.
AVPixelFormat sourcePixelFormat(AVCodecContext& c, AVPacket& packet, AVFrame& frame, const uint8_t* keyFrame,
                                size_t keyFrameSize) {
  if (c.pix_fmt != AV_PIX_FMT_NONE || !keyFrame || keyFrameSize == 0 || keyFrameSize > 0x7FFFFFFF) {
    return c.pix_fmt;
  }
  packet.data = const_cast<uint8_t*>(keyFrame);
  packet.size = static_cast<int>(keyFrameSize);
  packet.flags = AV_PKT_FLAG_KEY;
  AVPixelFormat found = AV_PIX_FMT_NONE;
  if (avcodec_send_packet(&c, &packet) >= 0 && avcodec_receive_frame(&c, &frame) >= 0) {
    found = static_cast<AVPixelFormat>(frame.format);
  }
  packet.data = nullptr;
  packet.size = 0;
  av_frame_unref(&frame);
  avcodec_flush_buffers(&c);
  return found != AV_PIX_FMT_NONE ? found : c.pix_fmt;
}

}  // namespace

uint32_t imageSize(int32_t width, int32_t height, uint32_t bitCount) {
  if (width <= 0 || height == 0) return 0;
  // Both factors are checked before they are multiplied, so the product stays within 62 bits.
  const int64_t stride = ((static_cast<int64_t>(width) * (bitCount / 8) + 3) / 4) * 4;
  if (stride == 0 || stride > 0x7FFFFFFF) return 0;
  const int64_t size = stride * std::llabs(static_cast<int64_t>(height));
  return size > 0x7FFFFFFF ? 0 : static_cast<uint32_t>(size);
}

struct AvFreeDeleter {
  void operator()(uint8_t* p) const { av_free(p); }
};

// The scaler writes whole vector blocks: a row may end up to this many bytes past its last pixel.
// Its own rows are aligned to a block; a destination needs the alignment of malloc at least.
constexpr size_t kScalerSlack = 64;
constexpr size_t kScalerAlign = 64;
constexpr size_t kDestinationAlign = 16;

struct VideoCodec::State {
  CodecContextPtr context;
  std::unique_ptr<SwsContext, ScalerDeleter> scaler;
  PacketPtr packet{av_packet_alloc()};
  FramePtr frame{av_frame_alloc()};
  BitmapInfoHeader output{};
  AVPixelFormat outputFormat = AV_PIX_FMT_NONE;
  bool rgbSource = false;
  // Where the scaler writes when the destination's rows leave it no room for its blocks.
  std::unique_ptr<uint8_t, AvFreeDeleter> scratch;
  size_t scratchSize = 0;

  uint8_t* scratchOf(size_t size) {
    if (scratchSize < size) {
      scratch.reset(static_cast<uint8_t*>(av_malloc(size)));
      scratchSize = scratch ? size : 0;
    }
    return scratch.get();
  }

  int convert(const AVFrame& f, uint8_t* destination, uint32_t destinationSize) {
    const int width = output.biWidth;
    const int height = std::abs(output.biHeight);
    const uint32_t size = imageSize(output.biWidth, output.biHeight, output.biBitCount);
    if (size == 0 || destinationSize < size) return AVERROR(EINVAL);
    // The fourth byte of 32-bit output is read as alpha: a picture's own alpha, else opaque (a copy
    // between 32-bit layouts would keep whatever the decoder left in its padding byte).
    const bool alpha = outputFormat == AV_PIX_FMT_BGR0 && hasAlpha(f.format);
    const bool opaque = outputFormat == AV_PIX_FMT_BGR0 && !alpha;
    SwsContext* s =
        sws_getCachedContext(scaler.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), width, height,
                             alpha ? AV_PIX_FMT_BGRA : outputFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
    scaler.reset(s);
    if (!s) return AVERROR(EINVAL);
    const size_t stride = size / static_cast<uint32_t>(height);
    const size_t rowBytes = static_cast<size_t>(width) * (output.biBitCount / 8);
    const bool bottomUp = outputFormat != AV_PIX_FMT_YUYV422 && output.biHeight > 0;
    // Rows of whole aligned blocks take the scaler's writes as they are: top-down, each row's last
    // block ends where the row does.
    if (!bottomUp && stride == rowBytes && rowBytes % kScalerAlign == 0 &&
        reinterpret_cast<uintptr_t>(destination) % kDestinationAlign == 0) {
      uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
      int strides[4] = {static_cast<int>(stride), 0, 0, 0};
      sws_scale(s, f.data, f.linesize, 0, f.height, planes, strides);
      if (opaque) makeOpaque(destination, stride, rowBytes, height);
      return 0;
    }
    // Otherwise into aligned rows with room behind each, copied row by row into the destination.
    const size_t scratchStride = (rowBytes + kScalerSlack + kScalerAlign - 1) / kScalerAlign * kScalerAlign;
    if (scratchStride > 0x7FFFFFFF) return AVERROR(EINVAL);
    uint8_t* rows = scratchOf(scratchStride * static_cast<size_t>(height) + kScalerSlack);
    if (!rows) return AVERROR(ENOMEM);
    uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(scratchStride), 0, 0, 0};
    sws_scale(s, f.data, f.linesize, 0, f.height, planes, strides);
    for (int y = 0; y < height; ++y) {
      const size_t row = bottomUp ? static_cast<size_t>(height - 1 - y) : static_cast<size_t>(y);
      uint8_t* to = destination + row * stride;
      std::memcpy(to, rows + static_cast<size_t>(y) * scratchStride, rowBytes);
      std::memset(to + rowBytes, 0, stride - rowBytes);
    }
    if (opaque) makeOpaque(destination, stride, rowBytes, height);
    return 0;
  }

  static void makeOpaque(uint8_t* rows, size_t stride, size_t rowBytes, int height) {
    for (int y = 0; y < height; ++y) {
      uint8_t* row = rows + static_cast<size_t>(y) * stride;
      for (size_t x = 3; x < rowBytes; x += 4) row[x] = 0xFF;
    }
  }
};

VideoCodec::VideoCodec() = default;
VideoCodec::~VideoCodec() = default;

int VideoCodec::open(uint32_t fourcc, const uint8_t* sourceFormat, size_t sourceFormatSize, const uint8_t* keyFrame,
                     size_t keyFrameSize) {
  close();
  quietenLibav();
  BitmapInfoHeader source;
  if (!readBitmapInfoHeader(sourceFormat, sourceFormatSize, source)) return AVERROR(EINVAL);
  if (imageSize(source.biWidth, source.biHeight, 8) == 0) return AVERROR(EINVAL);
  const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
  const AVCodecID id = av_codec_get_id(tags, upperFourcc(fourcc));
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
  if (!codec) return AVERROR_DECODER_NOT_FOUND;
  auto state = std::make_unique<State>();
  if (!state->packet || !state->frame) return AVERROR(ENOMEM);
  state->context.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = state->context.get();
  if (!c) return AVERROR(ENOMEM);
  c->width = source.biWidth;
  c->height = std::abs(source.biHeight);
  c->codec_tag = fourcc;
  c->bits_per_coded_sample = source.biBitCount;
  c->thread_count = 1;
  const size_t extra = sourceFormatSize - sizeof(BitmapInfoHeader);
  if (extra > 0 && extra < (1u << 24)) {
    c->extradata = static_cast<uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!c->extradata) return AVERROR(ENOMEM);
    std::memcpy(c->extradata, sourceFormat + sizeof(BitmapInfoHeader), extra);
    c->extradata_size = static_cast<int>(extra);
  }
  if (const int r = avcodec_open2(c, codec, nullptr); r < 0) return r;
  state->rgbSource = isRgbPixelFormat(sourcePixelFormat(*c, *state->packet, *state->frame, keyFrame, keyFrameSize));
  state_ = std::move(state);
  return 0;
}

void VideoCodec::close() { state_.reset(); }

bool VideoCodec::isOpen() const { return state_ != nullptr; }

bool VideoCodec::query(const BitmapInfoHeader& output) const {
  const AVPixelFormat format = outputPixelFormat(output);
  if (!state_ || format == AV_PIX_FMT_NONE || (format == AV_PIX_FMT_YUYV422 && state_->rgbSource)) return false;
  return imageSize(output.biWidth, output.biHeight, output.biBitCount) != 0;
}

int VideoCodec::begin(const BitmapInfoHeader& output) {
  if (!query(output)) return AVERROR(EINVAL);
  state_->output = output;
  state_->outputFormat = outputPixelFormat(output);
  return 0;
}

void VideoCodec::end() {
  if (!state_) return;
  state_->outputFormat = AV_PIX_FMT_NONE;
  state_->scaler.reset();
}

int VideoCodec::decode(const uint8_t* data, uint32_t size, bool keyFrame, uint8_t* destination,
                       uint32_t destinationSize) {
  if (!state_ || state_->outputFormat == AV_PIX_FMT_NONE) return AVERROR(EINVAL);
  State& s = *state_;
  AVPacket& p = *s.packet;
  // Without a buffer reference the decoder copies the bytes into its own padded packet.
  p.data = const_cast<uint8_t*>(data);
  p.size = static_cast<int>(size);
  p.flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
  int r = avcodec_send_packet(s.context.get(), &p);
  p.data = nullptr;
  p.size = 0;
  if (r < 0 && r != AVERROR(EAGAIN)) return r;
  bool got = false;
  int result = 0;
  while ((r = avcodec_receive_frame(s.context.get(), s.frame.get())) >= 0) {
    result = s.convert(*s.frame, destination, destinationSize);
    av_frame_unref(s.frame.get());
    got = true;
  }
  if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) return r;
  return got ? result : 0;
}

}  // namespace Platform::Media
