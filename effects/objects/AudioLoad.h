#pragma once

#include <memory>
#include <optional>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/objects/InputMovieEffect.h"
#include "render/cache/AudioCache.h"
#include "render/cache/CacheInstance.h"
#include "render/cache/MediaFileHooks.h"

namespace Effect {

// "音声ファイル": the sound of a file (or of the sound track of anything a reader opens as audio) at
// the time the play position, speed and loop give, through the audio cache.
// Threads: the audio slots on the audio walk's and object workers' threads; the rest on the UI
// thread.
class AudioLoad final : public EffectBase, public InputMultiTrackMovieEffect, public Cache::CacheInstance {
 public:
  AudioLoad();
  std::shared_ptr<EffectBase> create() const override;

  std::shared_ptr<Media::AudioBuffer> inputAudio(EffectContext& context) override;
  void preInputAudio(EffectContext& context) override;
  std::shared_ptr<Media::WaveformBuffer> getWaveform(EffectContext& context) override;
  float getWaveformPosition(EffectContext& context) override;
  EffectItemTimeRangeConverter* getInputMovieEffect() override { return this; }
  std::wstring getDisplayName() override;
  bool acceptDropFile(const std::wstring& path) override;
  void updateItemState() override;
  void setupItemControl(ItemControlSetup& setup) override;
  bool onItemEvent(EffectItemEvent& event) override;

 private:
  std::wstring filter_;  // the file item's dialog filter; built before the items

 public:
  EffectItemNumber position{items, L"再生位置", 0, 0, 100000, 0.001, 1};
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, 4};
  EffectItemFile file{items, L"ファイル", L"", filter_.c_str()};
  EffectItemInteger track{items, L"トラック", 0, 0, 0};
  EffectItemCheck loop{items, L"ループ再生", false};
};

// "オーディオバッファ": a copy of what the layers before it mixed into the frame so far; with the clear
// check on, the mix is emptied, so the object's own output replaces it instead of doubling it.
class AudioBufferLoad final : public EffectBase {
 public:
  AudioBufferLoad();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::AudioBuffer> inputAudio(EffectContext& context) override;

  EffectItemCheck clearBuffer{items, L"オーディオバッファをクリア", true};
};

// The part of a source that count samples of the object from position play; none when the source
// does not play at the context's time.
struct AudioSourceSpan {
  Cache::AudioSamplePosition position;
  uint32_t count = 0;
  double start = 0;  // the source time of the object's first sample at the current speed
  double speed = 0;
};
std::optional<AudioSourceSpan> sourceSpanAt(InputMovieEffect& input, const EffectContext& context,
                                            Cache::AudioSamplePosition position, int32_t count);

// The sound every object that plays a file's sound reads: none when the source does not play or
// the object has run out of it; the prefetch of the same span.
std::shared_ptr<Media::AudioBuffer> readSourceAudio(Cache::CacheService* cache, InputMovieEffect& input,
                                                    const std::wstring& source, uint32_t track, EffectContext& context);
void preloadSourceAudio(Cache::CacheService* cache, InputMovieEffect& input, const std::wstring& source, uint32_t track,
                        EffectContext& context);
// The file's waveform for the timeline when it has sound; empty until it is built.
std::shared_ptr<Media::WaveformBuffer> sourceWaveform(Cache::CacheService* cache, InputMovieEffect& input,
                                                      const std::wstring& source, uint32_t track);
// The file-dialog filter of the readers of that kind.
std::wstring mediaFileFilter(Cache::MediaFileFilter filter);
// Gives the file item's control the hover that sends the effect the tooltip event.
void attachFileHover(EffectBase& effect, EffectItem& fileItem, ItemControlSetup& setup);

}  // namespace Effect
