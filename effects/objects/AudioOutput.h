#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"

namespace Media {
class AudioBuffer;
}

namespace Effect {

// The items the audio outputs append: "音声", then the volume "音量" (percent) and the balance
// "左右" (-100 left only .. 100 right only).
struct AudioOutputItems {
  explicit AudioOutputItems(EffectItemList& items)
      : soundLabel(items, L"音声"),
        volume(items, L"音量", 100, 0, 1000, 0.01),
        balance(items, L"左右", 0, -100, 100, 0.01) {}
  EffectItemGroupLabel soundLabel;
  EffectItemNumber volume;
  EffectItemNumber balance;
};

// What the audio outputs share: the object's sound added into the frame's mix with the context's
// gains times those of the enclosing audio group control and of the layer.
// Threads: the audio object thread.
class OutputAudioEffect {
 public:
  static void mixAudio(EffectContext& context, Media::AudioBuffer& mix, const Media::AudioBuffer& sound);
  // Scales the context's gains by the items' volume and balance at the context's time, then mixes.
  static void outputWithItems(EffectContext& context, Media::AudioBuffer& mix, const Media::AudioBuffer& sound,
                              const AudioOutputItems& items);

 protected:
  ~OutputAudioEffect() = default;
};

// "音声再生": the output of objects that only sound.
class AudioOutput final : public EffectBase, public OutputAudioEffect {
 public:
  AudioOutput();
  std::shared_ptr<EffectBase> create() const override;
  void outputAudio(EffectContext& context, Media::AudioBuffer& mix,
                   const std::shared_ptr<Media::AudioBuffer>& sound) override;

  AudioOutputItems sound{items};
};

}  // namespace Effect
