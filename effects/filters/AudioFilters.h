#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "音量フェード": fades the object's sound in after its start and out before its last frame, as a
// linear gain ramp across each block; where both fades overlap the smaller gain wins.
// Threads: filterAudio on the audio object thread.
class AudioFadeFilter final : public EffectBase {
 public:
  AudioFadeFilter();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::AudioBuffer> filterAudio(EffectContext& context,
                                                  std::shared_ptr<Media::AudioBuffer> sound) override;

  EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10.0, 0.01};
  EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10.0, 0.01};
};

// "モノラル化": both channels become one weighted sum; the ratio (-100 .. 100) turns one side down.
class AudioMonoFilter final : public EffectBase {
 public:
  AudioMonoFilter();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::AudioBuffer> filterAudio(EffectContext& context,
                                                  std::shared_ptr<Media::AudioBuffer> sound) override;

  EffectItemNumber ratio{items, L"比率", 0, -100.0, 100.0, 0.01};
};

// "音量調整": scales the gains the object is mixed with; the samples stay as they are.
class AudioVolume final : public EffectBase {
 public:
  AudioVolume();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::AudioBuffer> filterAudio(EffectContext& context,
                                                  std::shared_ptr<Media::AudioBuffer> sound) override;

  EffectItemNumber volume{items, L"音量", 100, 0, 1000.0, 0.01};
  EffectItemNumber balance{items, L"左右", 0, -100.0, 100.0, 0.01};
};

// The gain at each end of a fade block: t seconds since the object's start, r seconds left to its
// last frame, d the length of one frame.
struct FadeGains {
  float start = 1;
  float end = 1;
};
FadeGains computeFadeGains(double fadeIn, double fadeOut, double t, double r, double d);

// Gives the registry the audio filter prototypes; called at start-up before it is built.
void provideAudioFilters();

}  // namespace Effect
