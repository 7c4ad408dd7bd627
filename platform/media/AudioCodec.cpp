/*
 * Decodes compressed audio to interleaved signed 16-bit samples at a chosen rate and channel
 * count, through libavcodec and libswresample. findAudioDrivers lists the decoders for a wave
 * format tag, and open sets one of them up in a State. convert then cuts the source into packets,
 * and decodePacket, emit and deliver carry a packet through decoder and resampler to the
 * destination. Sound that finds no room waits in the carry buffer, which the next convert hands
 * out before it decodes more. The decoder table is shared by all streams; the rest belongs to one
 * stream.
 */
#include "platform/media/AudioCodec.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/media/Libav.h"
#include "platform/media/LibavHandles.h"

namespace Platform::Media {

namespace {

// Every audio decoder of libavcodec, grouped by codec id in libavcodec's order of preference.
// Built once; only read afterwards, so readers on several threads need no lock.
const std::unordered_map<int, std::vector<const AVCodec*>>& decoderTable() {
  static std::once_flag built;
  static std::unordered_map<int, std::vector<const AVCodec*>> table;
  std::call_once(built, [] {
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
      if (codec->type != AVMEDIA_TYPE_AUDIO || !av_codec_is_decoder(codec)) continue;
      // avcodec_open2 refuses these unless the context allows them, which open does not set.
      if (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) continue;
      table[codec->id].push_back(codec);
    }
  });
  return table;
}

struct ParserDeleter {
  void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct ResamplerDeleter {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

// Blocks smaller than kSmallBlock are sent in groups of about kPacketBytes.
constexpr uint32_t kSmallBlock = 32;
constexpr uint32_t kPacketBytes = 4096;

}  // namespace

// Best choice first; an empty list means that no decoder is needed or none is known.
std::vector<AudioDriverId> findAudioDrivers(uint32_t formatTag) {
  // Uncompressed formats never need a decoder; libavformat's table also maps the extensible tag to
  // an unrelated codec.
  if (formatTag == 1 || formatTag == 3 || formatTag == 0xFFFE) return {};
  const AVCodecTag* const tags[] = {avformat_get_riff_audio_tags(), nullptr};
  const AVCodecID id = av_codec_get_id(tags, formatTag);
  if (id == AV_CODEC_ID_NONE) return {};
  const auto& table = decoderTable();
  const auto found = table.find(id);
  if (found == table.end()) return {};
  return std::vector<AudioDriverId>(found->second.begin(), found->second.end());
}

const char* audioDriverName(AudioDriverId driver) { return driver ? static_cast<const AVCodec*>(driver)->name : ""; }

struct AudioCodecStream::State {
  CodecContextPtr context;
  std::unique_ptr<AVCodecParserContext, ParserDeleter> parser;
  std::unique_ptr<SwrContext, ResamplerDeleter> resampler;
  PacketPtr packet{av_packet_alloc()};
  FramePtr frame{av_frame_alloc()};
  const AVCodec* codec = nullptr;
  uint32_t blockAlign = 0;
  int targetChannels = 0;
  int targetRate = 0;
  // The input format the resampler was set up for.
  int resamplerFormat = -1;
  int resamplerRate = 0;
  AVChannelLayout resamplerLayout{};
  // Decoded sound that did not fit into the last destination.
  std::vector<uint8_t> carry;
  // Bytes of carry before this offset are already delivered; it returns to 0 when carry is
  // emptied.
  size_t carryOffset = 0;
  std::vector<uint8_t> converted;
  std::vector<uint8_t> parserInput;

  ~State() { av_channel_layout_uninit(&resamplerLayout); }

  uint32_t room(const Header& h) const { return h.destinationLength - h.destinationLengthUsed; }

  // With 1000 bytes of room and 4608 to deliver, 1000 are copied and 3608 go to carry. Carry fills
  // only once the destination is full, so later frames of the same packet queue up behind it and
  // the order holds.
  void deliver(Header& h, const uint8_t* bytes, size_t count) {
    const size_t now = std::min<size_t>(count, room(h));
    // memcpy takes no null pointer, even for nothing.
    if (now) std::memcpy(h.destination + h.destinationLengthUsed, bytes, now);
    h.destinationLengthUsed += static_cast<uint32_t>(now);
    carry.insert(carry.end(), bytes + now, bytes + count);
  }

  void deliverCarry(Header& h) {
    const size_t now = std::min<size_t>(carry.size() - carryOffset, room(h));
    if (now) std::memcpy(h.destination + h.destinationLengthUsed, carry.data() + carryOffset, now);
    h.destinationLengthUsed += static_cast<uint32_t>(now);
    carryOffset += now;
    if (carryOffset == carry.size()) {
      carry.clear();
      carryOffset = 0;
    }
  }

  int prepareResampler(AVFrame& f) {
    // Only a channel count is known here; the default layout for it (2 gives stereo) tells the
    // resampler which channel is which.
    if (f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      const int count = f.ch_layout.nb_channels;
      av_channel_layout_uninit(&f.ch_layout);
      av_channel_layout_default(&f.ch_layout, count);
    }
    // The resampler holds samples and a position between frames, so it is kept while the input
    // format stays the same; a rebuild per frame would break the sound at the seams.
    if (resampler && resamplerFormat == f.format && resamplerRate == f.sample_rate &&
        av_channel_layout_compare(&resamplerLayout, &f.ch_layout) == 0) {
      return 0;
    }
    resampler.reset();
    AVChannelLayout out{};
    av_channel_layout_default(&out, targetChannels);
    SwrContext* made = nullptr;
    int r = swr_alloc_set_opts2(&made, &out, AV_SAMPLE_FMT_S16, targetRate, &f.ch_layout,
                                static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (r < 0) return r;
    // Owned before swr_init, so that a failure there frees it.
    resampler.reset(made);
    if ((r = swr_init(made)) < 0) {
      resampler.reset();
      return r;
    }
    resamplerFormat = f.format;
    resamplerRate = f.sample_rate;
    av_channel_layout_uninit(&resamplerLayout);
    av_channel_layout_copy(&resamplerLayout, &f.ch_layout);
    return 0;
  }

  int emit(Header& h, AVFrame& f) {
    int r = prepareResampler(f);
    if (r < 0) return r;
    // An upper bound that includes samples still held in the resampler; made, the true count, can
    // be smaller. A stereo frame takes 4 bytes, so 1152 of them deliver 4608.
    const int capacity = swr_get_out_samples(resampler.get(), f.nb_samples);
    if (capacity <= 0) return 0;
    const size_t frameBytes = static_cast<size_t>(targetChannels) * 2;
    converted.resize(static_cast<size_t>(capacity) * frameBytes);
    uint8_t* out = converted.data();
    const int made =
        swr_convert(resampler.get(), &out, capacity, const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
    if (made < 0) return made;
    deliver(h, converted.data(), static_cast<size_t>(made) * frameBytes);
    return 0;
  }

  int decodePacket(Header& h, const uint8_t* data, uint32_t size) {
    AVPacket& p = *packet;
    p.data = const_cast<uint8_t*>(data);
    p.size = static_cast<int>(size);
    // Without a buffer reference the decoder copies the bytes into its own padded packet.
    int r = avcodec_send_packet(context.get(), &p);
    p.data = nullptr;
    p.size = 0;
    if (r == AVERROR_INVALIDDATA) return 0;  // a damaged packet is skipped
    if (r < 0 && r != AVERROR(EAGAIN)) return r;
    // Drained until the decoder asks for more input, so that it can accept the next packet; one
    // packet may yield several frames or none.
    while ((r = avcodec_receive_frame(context.get(), frame.get())) >= 0) {
      r = emit(h, *frame);
      av_frame_unref(frame.get());
      if (r < 0) return r;
    }
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF || r == AVERROR_INVALIDDATA) return 0;
    return r;
  }
};

AudioCodecStream::AudioCodecStream() = default;
AudioCodecStream::~AudioCodecStream() = default;

// A stream already open is closed first, and state_ is set only at the end, so a failure leaves
// the stream closed. Returns 0 or a negative libav error.
int AudioCodecStream::open(AudioDriverId driver, const uint8_t* sourceFormat, size_t sourceFormatSize,
                           const WaveFormat& target) {
  close();
  quietenLibav();
  const auto* codec = static_cast<const AVCodec*>(driver);
  WaveFormat source;
  if (!codec || !readWaveFormat(sourceFormat, sourceFormatSize, source)) return AVERROR(EINVAL);
  if (source.channels == 0 || source.samplesPerSec == 0 || target.channels == 0 || target.samplesPerSec == 0) {
    return AVERROR(EINVAL);
  }
  auto state = std::make_unique<State>();
  if (!state->packet || !state->frame) return AVERROR(ENOMEM);
  state->context.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = state->context.get();
  if (!c) return AVERROR(ENOMEM);
  c->sample_rate = static_cast<int>(source.samplesPerSec);
  av_channel_layout_default(&c->ch_layout, source.channels);
  c->block_align = source.blockAlign;
  c->bits_per_coded_sample = source.bitsPerSample;
  c->bit_rate = static_cast<int64_t>(source.avgBytesPerSec) * 8;
  c->codec_tag = source.formatTag;
  // Only a wish: a decoder may answer in another format, and the resampler converts from whatever
  // the frame carries.
  c->request_sample_fmt = AV_SAMPLE_FMT_S16;
  c->thread_count = 1;
  if (source.cbSize > 0) {
    // The context frees this with libav's own allocator, so it must come from av_mallocz. The
    // zeroed padding is there because decoders may read past the end.
    c->extradata = static_cast<uint8_t*>(av_mallocz(source.cbSize + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!c->extradata) return AVERROR(ENOMEM);
    std::memcpy(c->extradata, sourceFormat + kWaveFormatSize, source.cbSize);
    c->extradata_size = source.cbSize;
  }
  if (const int r = avcodec_open2(c, codec, nullptr); r < 0) return r;
  // Null for a codec that has no parser, which is no error: convert then cuts packets by block
  // size.
  state->parser.reset(av_parser_init(codec->id));
  state->codec = codec;
  state->blockAlign = source.blockAlign;
  state->targetChannels = target.channels;
  state->targetRate = static_cast<int>(target.samplesPerSec);
  state_ = std::move(state);
  return 0;
}

void AudioCodecStream::close() { state_.reset(); }

bool AudioCodecStream::isOpen() const { return state_ != nullptr; }

// Without source bytes this only hands out carried sound. On an error return sourceLengthUsed
// stays 0, though some sound may already have been delivered.
int AudioCodecStream::convert(Header& header) {
  header.sourceLengthUsed = 0;
  header.destinationLengthUsed = 0;
  if (!state_) return AVERROR(EINVAL);
  State& s = *state_;
  s.deliverCarry(header);
  if (s.parser) {
    // Parsers may read a little past the bytes they are given.
    s.parserInput.assign(header.source, header.source + header.sourceLength);
    s.parserInput.resize(header.sourceLength + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  }
  uint32_t position = 0;
  while (s.room(header) > 0 && position < header.sourceLength) {
    const uint8_t* in = header.source + position;
    const uint32_t available = header.sourceLength - position;
    if (s.parser) {
      uint8_t* out = nullptr;
      int outSize = 0;
      const int used =
          av_parser_parse2(s.parser.get(), s.context.get(), &out, &outSize, s.parserInput.data() + position,
                           static_cast<int>(available), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
      if (used < 0) return used;
      position += static_cast<uint32_t>(used);
      // While the parser is still collecting a packet, outSize is 0 and the bytes it took count as
      // used, since it keeps them. No packet and no progress would loop forever, hence the break.
      if (outSize > 0) {
        if (const int r = s.decodePacket(header, out, static_cast<uint32_t>(outSize)); r < 0) return r;
      } else if (used == 0) {
        break;
      }
    } else {
      uint32_t size = available;
      if (s.blockAlign > 0) {
        // One block per packet, as block codecs expect; tiny blocks (one sample frame of a
        // sample-wise codec) are grouped.
        const uint32_t limit = s.blockAlign >= kSmallBlock
                                   ? s.blockAlign
                                   : std::max<uint32_t>(1, kPacketBytes / s.blockAlign) * s.blockAlign;
        // Whole blocks only. With 2-byte blocks and 5001 bytes the limit is 4096: packets of 4096
        // and 904 bytes follow, and the last byte stays unused. With 1024-byte blocks a packet is
        // one block.
        size = std::min(available / s.blockAlign * s.blockAlign, limit);
        if (size == 0) break;  // an incomplete block waits for the rest
      }
      if (const int r = s.decodePacket(header, in, size); r < 0) return r;
      position += size;
    }
  }
  header.sourceLengthUsed = position;
  return 0;
}

// Drops what is remembered from earlier sound but keeps the decoder open, so unrelated source can
// follow. The parser is made anew, and the missing resampler makes prepareResampler build another
// at the next frame.
void AudioCodecStream::reset() {
  if (!state_) return;
  State& s = *state_;
  avcodec_flush_buffers(s.context.get());
  s.parser.reset(av_parser_init(s.codec->id));
  s.resampler.reset();
  s.carry.clear();
  s.carryOffset = 0;
}

}  // namespace Platform::Media
