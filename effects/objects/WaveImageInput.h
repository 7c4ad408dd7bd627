#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/objects/InputMovieEffect.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"
#include "render/cache/CacheInstance.h"

namespace Media {
class AudioBuffer;
}

namespace Effect {

// "音声波形表示": the sound of the current frame drawn as a waveform (one column per sample) or a
// spectrum (bars per band) on a grid of cells with gaps. The sound is the file of its file item
// through the audio cache or, with the item empty, the scene's own mixed sound of the frame.
// Threads: preInputVideo on the walk's thread, inputVideo on the render object thread (the shared
// resource's constant copy is written there without a lock); the rest on the UI thread.
class WaveImageInput final : public EffectBase, public InputMovieEffect, public Cache::CacheInstance {
 public:
  // The three shaders (waveform, spectrum, mirrored spectrum) and their 48-byte constant:
  // color float4, size int2, res int2, pad float2, vol float.
  struct CommonResource {
    CommonResource();
    std::array<Media::PixelShader, 3> shaders;
    Shader::ConstantBufferCopy<48> constant;
  };
  // A grid layout the preset menu sets.
  struct Preset {
    const wchar_t* name;
    int32_t columns;
    int32_t rows;
    int32_t horizontalSpace;
    int32_t verticalSpace;
    bool spectrum;
    bool mirror;
  };
  static const std::array<Preset, 5>& presets();
  // At most this many samples or band values go to the data texture.
  static constexpr uint32_t kMaxValues = 8000;

  WaveImageInput();
  std::shared_ptr<EffectBase> create() const override;

  void preInputVideo(EffectContext& context) override;
  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
  void createResource() override;
  void shareResource(const EffectBase& prototype) override;
  EffectItemTimeRangeConverter* getInputMovieEffect() override { return this; }
  std::wstring getDisplayName() override;
  void setupItemControl(ItemControlSetup& setup) override;
  bool acceptDropFile(const std::wstring& path) override;
  bool onItemEvent(EffectItemEvent& event) override;

  // Sets the grid items to the preset's values in an update scope with the effect's undo record.
  void applyPreset(const Preset& preset);

 private:
  // The picture of the sound; none when there is nothing to draw.
  std::shared_ptr<Media::ResourceBuffer> draw(EffectContext& context, const Media::AudioBuffer& sound);
  void showPresetMenu();

  std::wstring filter_;  // the file item's dialog filter; built before the items
  std::shared_ptr<CommonResource> resource_;

 public:
  EffectItemNumber width{items, L"横幅", 800, 10, 4000, 1};
  EffectItemNumber height{items, L"高さ", 400, 10, 4000, 1};
  EffectItemNumber position{items, L"再生位置", 0, 0, 20000, 0.001, 1};
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, 4};
  EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
  EffectItemFile file{items, L"ファイル", L"", filter_.c_str()};
  EffectItemColor color{items, L"波形の色", 0xFFFFFF};
  EffectItemButton presetButton{items, L"波形のプリセット",
                                [this](Component::EffectItemBaseControl&) { showPresetMenu(); }, 0.0f, 0.333f};
  EffectItemCheckButton spectrum{items, L"スペクトラム表示", false, 0.333f, 0.666f};
  EffectItemCheckButton mirror{items, L"ミラー表示", false, 0.666f, 1.0f};
  EffectItemInteger columns{items, L"横解像度", 0, 0, 4000};
  EffectItemInteger rows{items, L"縦解像度", 0, 0, 4000};
  EffectItemInteger horizontalSpace{items, L"横スペース", 0, 0, 100};
  EffectItemInteger verticalSpace{items, L"縦スペース", 0, 0, 100};
};

}  // namespace Effect
