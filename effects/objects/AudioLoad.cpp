/*
 * Feeds audio into an object, either from a media file through the cache or as a copy of the mix
 * built so far. For a file, the context's block is first turned into a source span, and both the
 * read and the prefetch pass that same span to the audio cache. The free functions take the cache,
 * input and path as arguments, so other file-playing objects can use them too. AudioLoad supplies
 * its own items to them and turns item changes into refreshed file information. AudioBufferLoad
 * bypasses the cache and works on the context's target buffer.
 */
#include "effects/objects/AudioLoad.h"

#include <optional>

#include "effect/ItemControlSetup.h"
#include "graphics/AudioBuffer.h"
#include "render/CacheService.h"
#include "render/RenderAudioWorker.h"
#include "render/cache/MediaFileHooks.h"

namespace Effect {

// ---- shared reading ----

std::optional<AudioSourceSpan> sourceSpanAt(InputMovieEffect& input, const EffectContext& context,
                                            Cache::AudioSamplePosition position, int32_t count) {
  // The media information must be refreshed before the duration below is read; failure means there
  // is nothing to play.
  if (!input.updateInformation(nullptr)) return std::nullopt;
  const double x = input.getAudioPosition(context);
  // Written as a negated comparison so that a NaN position is rejected along with one at or past
  // the end: with a duration of 10, x = 10 gives no span.
  if (!(x < input.information().duration)) return std::nullopt;
  // A zero or negative count has to stop here, because the cast to unsigned below would turn -1
  // into a huge sample count.
  if (count <= 0) return std::nullopt;
  AudioSourceSpan span;
  span.position = position;
  span.count = static_cast<uint32_t>(count);
  span.speed = input.getAudioSpeed(context);
  // The source time of the object's first sample at the current speed.
  span.start = x - input.getAudioElapsed(context);
  return span;
}

namespace {

// The span of source the context's block plays; none when the source does not play there.
std::optional<AudioSourceSpan> sourceSpan(InputMovieEffect& input, EffectContext& context) {
  // The block is placed by its sample index within the object together with the rate that index is
  // counted in.
  const Render::RenderObjectAudio& audio = context.audio();
  return sourceSpanAt(input, context, {audio.objectSample, audio.audioRate}, audio.sampleCount);
}

}  // namespace

std::shared_ptr<Media::AudioBuffer> readSourceAudio(Cache::CacheService* cache, InputMovieEffect& input,
                                                    const std::wstring& source, uint32_t track,
                                                    EffectContext& context) {
  if (!cache || source.empty()) return nullptr;
  const auto span = sourceSpan(input, context);
  if (!span) return nullptr;
  return cache->audio.getAudio(source, track, span->position, span->count, span->start, span->speed);
}

// Uses the same guards and span as readSourceAudio, so the prefetch asks for exactly the block
// that a read with the same context would request.
void preloadSourceAudio(Cache::CacheService* cache, InputMovieEffect& input, const std::wstring& source, uint32_t track,
                        EffectContext& context) {
  if (!cache || source.empty()) return;
  if (const auto span = sourceSpan(input, context)) {
    cache->audio.preLoad(source, track, span->position, span->count, span->start, span->speed);
  }
}

std::shared_ptr<Media::WaveformBuffer> sourceWaveform(Cache::CacheService* cache, InputMovieEffect& input,
                                                      const std::wstring& source, uint32_t track) {
  // The order of the tests matters: hasAudio is looked at after updateInformation has succeeded.
  if (!cache || source.empty() || !input.updateInformation(nullptr) || !input.information().hasAudio) return nullptr;
  return cache->waveform.getWaveform(source, track);
}

// While no hook is installed the filter is an empty string.
std::wstring mediaFileFilter(Cache::MediaFileFilter filter) {
  const auto& get = Cache::MediaFileHooks::instance().fileFilter;
  return get ? get(filter) : std::wstring();
}

void attachFileHover(EffectBase& effect, EffectItem& fileItem, ItemControlSetup& setup) {
  // The callback holds the effect by reference, so the effect must outlive the control that keeps
  // it.
  setup.setHoverCallback(fileItem, [&effect] {
    EffectItemEvent event;
    event.kind = ItemEventKind::FileHover;
    effect.onItemEvent(event);
  });
}

// ---- 音声ファイル ----

AudioLoad::AudioLoad()
    : EffectBase(L"音声ファイル", EffectKind::Input, EffectMedia::Audio, EffectMenuClass::Audio),
      filter_(mediaFileFilter(Cache::MediaFileFilter::Audio)) {
  // Hands the base the items that drive playback; they are already constructed when this body
  // runs, so their addresses are valid.
  initialize(InputMediaKind::Audio, position, speed, &file, &loop);
  trackItem = &track;
  track.reportsEvents = true;
  // The track item starts disabled, with a range of 0 to 0, and updateItemState passes later
  // changes to the base.
  track.disabled = true;
}

std::shared_ptr<EffectBase> AudioLoad::create() const { return std::make_shared<AudioLoad>(); }

std::shared_ptr<Media::AudioBuffer> AudioLoad::inputAudio(EffectContext& context) {
  return readSourceAudio(cacheService, *this, file.path, getChosenTrack(), context);
}

void AudioLoad::preInputAudio(EffectContext& context) {
  preloadSourceAudio(cacheService, *this, file.path, getChosenTrack(), context);
}

std::shared_ptr<Media::WaveformBuffer> AudioLoad::getWaveform(EffectContext&) {
  return sourceWaveform(cacheService, *this, file.path, getChosenTrack());
}

float AudioLoad::getWaveformPosition(EffectContext& context) { return mediaWaveformPosition(context); }

std::wstring AudioLoad::getDisplayName() { return mediaDisplayName(*this); }

bool AudioLoad::acceptDropFile(const std::wstring& path) { return acceptsMediaFile(path); }

void AudioLoad::updateItemState() { updateTrackItemState(); }

void AudioLoad::setupItemControl(ItemControlSetup& setup) { attachFileHover(*this, file, setup); }

bool AudioLoad::onItemEvent(EffectItemEvent& event) {
  // Speed is handled before the general branch because it does not alter the file: the cached
  // information stays valid and is not discarded.
  if (event.kind == ItemEventKind::Changed && event.item == &speed) return onSpeedChanged(event);
  if (event.kind == ItemEventKind::Changed) {
    invalidateInformation();
    // The information was just invalidated, so this call reads it again for the new track; the
    // result is true when a file is set and that succeeds.
    if (event.item == &track) return !file.path.empty() && updateInformation(nullptr);
    if (event.item == &file) return onFileItemChanged(event);
    return false;
  }
  // Events other than changes end up here, among them the FileHover event that attachFileHover
  // sends.
  return dispatchItemEvent(event);
}

// ---- オーディオバッファ ----

AudioBufferLoad::AudioBufferLoad()
    : EffectBase(L"オーディオバッファ", EffectKind::Input, EffectMedia::Audio, EffectMenuClass::Audio) {}

std::shared_ptr<EffectBase> AudioBufferLoad::create() const { return std::make_shared<AudioBufferLoad>(); }

std::shared_ptr<Media::AudioBuffer> AudioBufferLoad::inputAudio(EffectContext& context) {
  Media::AudioBuffer* mix = context.audio().target;
  if (!mix) return nullptr;
  // The copy must be taken before the clear, otherwise the object would receive silence. The clone
  // is independent of the mix, so later mixing does not alter it.
  std::shared_ptr<Media::AudioBuffer> copy = mix->clone();
  if (clearBuffer.value) mix->clear();
  return copy;
}

}  // namespace Effect
