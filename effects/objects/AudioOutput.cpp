/*
 * Adds an object's sound to the frame's mix with separate left and right gains. outputWithItems
 * folds the user's volume and balance into the gains held by the context, then mixAudio multiplies
 * in the group and layer gains and does the mixing. AudioOutput calls this path with its own items
 * when there is sound.
 */
#include "effects/objects/AudioOutput.h"

#include "graphics/AudioBuffer.h"
#include "project/Object.h"
#include "render/ControlSources.h"
#include "render/RenderAudioWorker.h"

namespace Effect {

void OutputAudioEffect::mixAudio(EffectContext& context, Media::AudioBuffer& mix, const Media::AudioBuffer& sound) {
  Render::RenderObjectAudio& audio = context.audio();
  // Local copies keep the group and layer gains out of the context.
  float left = audio.volumeLeft;
  float right = audio.volumeRight;
  if (audio.groupAudioControl && !audio.groupAudioControl->effects.empty()) {
    if (const auto* group =
            dynamic_cast<const Render::GroupAudioControlSource*>(audio.groupAudioControl->effects.front().get())) {
      left *= group->gainLeft();
      right *= group->gainRight();
    }
  }
  if (audio.layerVolume) {
    left *= audio.layerVolume->left;
    right *= audio.layerVolume->right;
  }
  mix.addScaled(sound, left, right);
}

void OutputAudioEffect::outputWithItems(EffectContext& context, Media::AudioBuffer& mix,
                                        const Media::AudioBuffer& sound, const AudioOutputItems& items) {
  Render::RenderObjectAudio& audio = context.audio();
  const float v = static_cast<float>(items.volume.getValue(context) * 0.01);
  // The context's gains are changed in place, so a second call on the same context would apply
  // volume and balance twice.
  audio.volumeLeft *= v;
  audio.volumeRight *= v;
  const float p = static_cast<float>(items.balance.getValue(context) * 0.01);
  // Balance lowers the opposite side and never boosts. From gains of 1, volume 50 and balance 25
  // give left 0.5 * 0.75 = 0.375 and right 0.5.
  if (p > 0) audio.volumeLeft *= 1 - p;
  if (p < 0) audio.volumeRight *= 1 + p;
  mixAudio(context, mix, sound);
}

AudioOutput::AudioOutput() : EffectBase(L"音声再生", EffectKind::Output, EffectMedia::Audio, EffectMenuClass::Audio) {}

std::shared_ptr<EffectBase> AudioOutput::create() const { return std::make_shared<AudioOutput>(); }

void AudioOutput::outputAudio(EffectContext& context, Media::AudioBuffer& mix,
                              const std::shared_ptr<Media::AudioBuffer>& sound) {
  if (sound) outputWithItems(context, mix, *sound, this->sound);
}

}  // namespace Effect
