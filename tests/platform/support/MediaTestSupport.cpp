/*
 * Makes small compressed streams in memory with libavcodec and decodes audio again by a separate
 * path, so tests have input and an expected result without media files. encodeAudio and
 * encodeMjpegFrame both open an encoder, send frames, end with a null frame and collect the
 * packets through drain. encodeAudio also writes a little-endian format header by hand, and
 * decodeReference reads that header back at fixed offsets, so the two must change together. The
 * file keeps no state between calls; codec contexts, frames and packets belong to the handles of
 * the call.
 */
#include "tests/platform/support/MediaTestSupport.h"

#include <cstring>
#include <memory>

#include "platform/media/LibavHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace MediaTest {

namespace {

using Context = Platform::Media::CodecContextPtr;
using Frame = Platform::Media::FramePtr;
using Packet = Platform::Media::PacketPtr;

// Low byte first, whatever the machine's byte order; bits above 16 are dropped, so 0x12345 is
// stored as 45 23.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Stops at the first non-zero code, so "needs more input", "end of stream" and a real error all
// end the loop alike. Packets are joined without any separator.
void drain(AVCodecContext* c, AVPacket* p, std::vector<uint8_t>& out, uint32_t& packets) {
  while (avcodec_receive_packet(c, p) == 0) {
    out.insert(out.end(), p->data, p->data + p->size);
    ++packets;
    av_packet_unref(p);
  }
}

}  // namespace

EncodedAudio encodeAudio(const char* encoder, uint16_t formatTag, const std::vector<int16_t>& interleaved, int channels,
                         int rate) {
  EncodedAudio result;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (!codec) return result;
  Context c(avcodec_alloc_context3(codec));
  c->sample_rate = rate;
  av_channel_layout_default(&c->ch_layout, channels);
  // Interleaved 16-bit where the encoder takes it, else planar 16-bit.
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  // Without interleaved 16-bit in the list, the last listed format stays, so the sample loop below
  // has to write float and 32-bit planes too.
  for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
    c->sample_fmt = *f;
    if (*f == AV_SAMPLE_FMT_S16) break;
  }
  c->bit_rate = 128000;
  if (avcodec_open2(c.get(), codec, nullptr) < 0) return result;
  // Encoders that take any frame length report 0 here; 1024 samples per channel are then sent at a
  // time.
  const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
  Frame frame(av_frame_alloc());
  Packet packet(av_packet_alloc());
  frame->nb_samples = frameSize;
  frame->format = c->sample_fmt;
  av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
  av_frame_get_buffer(frame.get(), 0);
  const size_t total = interleaved.size() / static_cast<size_t>(channels);
  uint32_t packets = 0;
  for (size_t start = 0; start < total; start += static_cast<size_t>(frameSize)) {
    // The encoder may still hold a reference to the buffer of the previous round; writing into it
    // directly could change samples already queued.
    av_frame_make_writable(frame.get());
    for (int i = 0; i < frameSize; ++i) {
      for (int ch = 0; ch < channels; ++ch) {
        const size_t at = (start + static_cast<size_t>(i)) * static_cast<size_t>(channels) + static_cast<size_t>(ch);
        // total is rounded down, so an incomplete last frame becomes silence: 5 stereo values give
        // total 2, and the value at index 4 is replaced by 0.
        const int16_t v = at < interleaved.size() && start + static_cast<size_t>(i) < total ? interleaved[at] : 0;
        if (c->sample_fmt == AV_SAMPLE_FMT_S16) {
          reinterpret_cast<int16_t*>(frame->data[0])[i * channels + ch] = v;
        } else if (c->sample_fmt == AV_SAMPLE_FMT_S16P) {
          reinterpret_cast<int16_t*>(frame->data[ch])[i] = v;
        } else if (c->sample_fmt == AV_SAMPLE_FMT_FLTP) {
          reinterpret_cast<float*>(frame->data[ch])[i] = static_cast<float>(v) / 32768.0f;
        } else {
          // Moves the 16-bit value to the top half of 32 bits; even -32768 fits, as -2147483648.
          reinterpret_cast<int32_t*>(frame->data[ch])[i] = static_cast<int32_t>(v) * 65536;
        }
      }
    }
    if (avcodec_send_frame(c.get(), frame.get()) < 0) return {};
    drain(c.get(), packet.get(), result.data, packets);
  }
  // The null frame starts the flush; packets an encoder with delay still holds come out only after
  // it.
  avcodec_send_frame(c.get(), nullptr);
  drain(c.get(), packet.get(), result.data, packets);

  result.blockAlign = c->block_align > 0 ? static_cast<uint32_t>(c->block_align) : 1;
  result.samplesPerBlock = static_cast<uint32_t>(frameSize);
  std::vector<uint8_t> extra(c->extradata, c->extradata + c->extradata_size);
  if (formatTag == 0x55) {
    // MPEGLAYER3WAVEFORMAT: id, flags, block size, frames per block, codec delay.
    extra.clear();
    put16(extra, 1);
    put32(extra, 2);
    put16(extra, 417);
    put16(extra, 1);
    put16(extra, 1393);
  }
  auto& f = result.format;
  put16(f, formatTag);
  put16(f, static_cast<uint32_t>(channels));
  put32(f, static_cast<uint32_t>(rate));
  // Average bytes per second: 128000 / 8 = 16000 for tag 0x55, else block size times blocks per
  // second, so 1024-byte blocks of 2048 samples at 44100 Hz give 22050.
  put32(f, static_cast<uint32_t>(formatTag == 0x55 ? c->bit_rate / 8
                                                   : static_cast<int64_t>(result.blockAlign) * rate / frameSize));
  put16(f, result.blockAlign);
  put16(f, c->bits_per_coded_sample > 0 ? static_cast<uint32_t>(c->bits_per_coded_sample) : 0);
  put16(f, static_cast<uint32_t>(extra.size()));
  f.insert(f.end(), extra.begin(), extra.end());
  return result;
}

// The format must hold at least the 18 header bytes, so an empty result of encodeAudio must not be
// passed in. Returns no samples if the decoder is missing or does not open.
std::vector<int16_t> decodeReference(const char* decoder, const EncodedAudio& encoded, int channels, int rate) {
  std::vector<int16_t> out;
  const AVCodec* codec = avcodec_find_decoder_by_name(decoder);
  if (!codec) return out;
  Context c(avcodec_alloc_context3(codec));
  c->sample_rate = rate;
  av_channel_layout_default(&c->ch_layout, channels);
  c->block_align = static_cast<int>(encoded.blockAlign);
  // Bytes 14 and 15 are the bits per sample; the extra bytes start at 18, after their own 16-bit
  // size.
  c->bits_per_coded_sample = encoded.format[14] | (encoded.format[15] << 8);
  const size_t extra = encoded.format.size() - 18;
  if (extra > 0) {
    // The context frees this with libav's allocator, so it must come from av_mallocz; the zeroed
    // padding covers decoders that read past the end.
    c->extradata = static_cast<uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(c->extradata, encoded.format.data() + 18, extra);
    c->extradata_size = static_cast<int>(extra);
  }
  if (avcodec_open2(c.get(), codec, nullptr) < 0) return out;
  Frame frame(av_frame_alloc());
  Packet packet(av_packet_alloc());
  // Only whole blocks are decoded: 2500 bytes in blocks of 1024 give two packets, and the last 452
  // bytes are left out.
  for (size_t at = 0; at + encoded.blockAlign <= encoded.data.size(); at += encoded.blockAlign) {
    av_new_packet(packet.get(), static_cast<int>(encoded.blockAlign));
    std::memcpy(packet->data, encoded.data.data() + at, encoded.blockAlign);
    avcodec_send_packet(c.get(), packet.get());
    av_packet_unref(packet.get());
    while (avcodec_receive_frame(c.get(), frame.get()) == 0) {
      for (int i = 0; i < frame->nb_samples; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
          // Any format other than planar 16-bit is read as interleaved 16-bit, so the decoder must
          // deliver one of the two.
          out.push_back(frame->format == AV_SAMPLE_FMT_S16P
                            ? reinterpret_cast<int16_t*>(frame->data[ch])[i]
                            : reinterpret_cast<int16_t*>(frame->data[0])[i * channels + ch]);
        }
      }
      av_frame_unref(frame.get());
    }
  }
  return out;
}

std::vector<uint8_t> encodeMjpegFrame(int width, int height, uint8_t topLevel, uint8_t bottomLevel,
                                      const char* pixelFormat) {
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!codec) return out;
  Context c(avcodec_alloc_context3(codec));
  c->width = width;
  c->height = height;
  c->pix_fmt = av_get_pix_fmt(pixelFormat);
  if (c->pix_fmt == AV_PIX_FMT_NONE) return out;
  c->time_base = {1, 25};
  // Asks for a fixed quantiser of 2 instead of a bit rate; global_quality is in lambda units,
  // hence the factor.
  c->flags |= AV_CODEC_FLAG_QSCALE;
  c->global_quality = FF_QP2LAMBDA * 2;
  if (avcodec_open2(c.get(), codec, nullptr) < 0) return out;
  Frame frame(av_frame_alloc());
  frame->format = c->pix_fmt;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame.get(), 0);
  const AVPixFmtDescriptor* chroma = av_pix_fmt_desc_get(c->pix_fmt);
  // Rounded up so that an odd width keeps its last chroma column: 5 pixels at half resolution need
  // 3 samples.
  const int chromaWidth = AV_CEIL_RSHIFT(width, chroma->log2_chroma_w);
  for (int y = 0; y < height; ++y) {
    // Rows are linesize apart, which may exceed the width. With an odd height the lower part gets
    // the extra row: 5 rows split into 2 and 3.
    std::memset(frame->data[0] + y * frame->linesize[0], y < height / 2 ? topLevel : bottomLevel, width);
  }
  for (int y = 0; y < AV_CEIL_RSHIFT(height, chroma->log2_chroma_h); ++y) {
    // 128 is the neutral chroma value, which keeps the picture grey. Both writes expect separate
    // 8-bit U and V planes.
    std::memset(frame->data[1] + y * frame->linesize[1], 128, chromaWidth);
    std::memset(frame->data[2] + y * frame->linesize[2], 128, chromaWidth);
  }
  frame->pts = 0;
  Packet packet(av_packet_alloc());
  uint32_t packets = 0;
  avcodec_send_frame(c.get(), frame.get());
  avcodec_send_frame(c.get(), nullptr);
  drain(c.get(), packet.get(), out, packets);
  return out;
}

void fill(System::DataBuffer& buffer, const std::vector<uint8_t>& bytes) {
  buffer.allocMemory(static_cast<uint32_t>(bytes.size()));
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(buffer.data(), bytes.data(), bytes.size());
}

}  // namespace MediaTest
