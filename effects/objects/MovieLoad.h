#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemReference.h"
#include "effects/objects/InputMovieEffect.h"
#include "effects/objects/MediaObjectHooks.h"
#include "render/cache/CacheInstance.h"

namespace Media {
class ImageBuffer;
}

namespace Effect {

// "動画ファイル": the frame of a video file at the time the play position, speed and loop give,
// converted with the chosen YUV table and range; also the file's sound and its waveform.
// Threads: the video and audio slots on the render workers; the rest on the UI thread.
class MovieLoad final : public EffectBase, public InputMultiTrackMovieEffect, public Cache::CacheInstance {
 public:
  MovieLoad();
  std::shared_ptr<EffectBase> create() const override;

  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
  void preInputVideo(EffectContext& context) override;
  std::shared_ptr<Media::AudioBuffer> inputAudio(EffectContext& context) override;
  void preInputAudio(EffectContext& context) override;
  std::shared_ptr<Media::WaveformBuffer> getWaveform(EffectContext& context) override;
  float getWaveformPosition(EffectContext& context) override;
  uint32_t getSourceSize() override;
  int32_t getTrackInfo(int32_t query) override;
  EffectItemTimeRangeConverter* getInputMovieEffect() override { return this; }
  std::wstring getDisplayName() override;
  bool acceptDropFile(const std::wstring& path) override;
  void updateItemState() override;
  void setupItemControl(ItemControlSetup& setup) override;
  bool onItemEvent(EffectItemEvent& event) override;

  // Whether the file item gets the "YUVの設定" button: a YUY2 or YC48 source of the current scene's
  // focus object whose chain shows a picture.
  bool offersColorSpaceMenu();
  // "YUV色空間" and "YUVレンジ" with the current values checked; each choice is one undoable edit.
  std::vector<MediaMenuEntry> buildColorSpaceMenu();

 private:
  bool onChanged(EffectItemEvent& event);
  // Sets the colour space (or the range) inside an update scope with the effect's undo record,
  // when this effect belongs to the current scene's focus object.
  void chooseColorSpace(bool range, int32_t value);

  std::wstring filter_;  // the file item's dialog filter; built before the items

  // The picture last converted, for the next render of the same decoded frame with the same table
  // and range (the edit preview draws one frame again on every change): read-only, so the filters
  // of the object work on a copy and the output only reads it. The cache service's kept pictures
  // hold it, so that many clips keep only the newest few.
  struct ShownPicture {
    std::weak_ptr<Media::ImageBuffer> frame;
    int32_t colorSpace = 0;
    int32_t range = 0;
    std::weak_ptr<Media::ResourceBuffer> picture;
  };
  std::mutex shownMutex_;
  ShownPicture shown_;

 public:
  EffectItemTimeRangeNumber position{items, L"再生位置", 0, 0, 100000, 0.001};
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, 4};
  EffectItemFile file{items, L"ファイル", L"", filter_.c_str()};
  EffectItemInteger track{items, L"トラック", 0, 0, 0};
  EffectItemCheck loop{items, L"ループ再生", false};
  EffectItemInteger hasSound{items, L"音声付き", 0, 0, 1, 200};
  EffectItemYUV yuv{items, L"YUV"};
};

}  // namespace Effect
