#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effects/objects/InputMovieEffect.h"
#include "render/cache/CacheInstance.h"

namespace Effect {

// "画像ファイル": a still image, or one image of a numbered sequence ("連番ファイル") played like a
// video at the scene's frame rate, one image per scene frame; a missing number repeats the image
// before it.
// Threads: the video slots on the render workers; the rest on the UI thread. The sequence state is
// scanned lazily from any of them under sequenceMutex_.
class ImageLoad final : public EffectBase, public InputMovieEffect, public Cache::CacheInstance {
 public:
  ImageLoad();
  std::shared_ptr<EffectBase> create() const override;

  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
  void preInputVideo(EffectContext& context) override;
  uint32_t getSourceSize() override;
  EffectItemTimeRangeConverter* getInputMovieEffect() override { return this; }
  std::wstring getDisplayName() override;
  bool acceptDropFile(const std::wstring& path) override;
  void updateItemState() override;
  void setupItemControl(ItemControlSetup& setup) override;
  bool onItemEvent(EffectItemEvent& event) override;
  // The sequence's information with the scene's frame rate; false when not in sequence mode or no
  // numbered file was found.
  bool updateInformation(const Edit::Scene* scene) override;

  // The file of the sequence shown at the context's time (the file item's path without a sequence).
  std::wstring getSequenceFile(const EffectContext& context);
  // The number of files the sequence found (after scanning when needed).
  size_t getSequenceFileCount();

 private:
  // Under sequenceMutex_: the check after an undo, then the scan when the path was not scanned.
  void prepareSequence();
  void scanSequence();
  void markNotScanned();
  bool onChanged(EffectItemEvent& event);
  // The end of a file change or a given path.
  bool finishFileChange(EffectItemEvent& event);
  bool showImageInformation();

  std::wstring filter_;  // the file item's dialog filter; built before the items

  std::mutex sequenceMutex_;
  bool scanned_ = false;
  std::wstring folder_;  // the chosen file's folder with its '/', where the listed names lie
  std::wstring prefix_;
  std::wstring extension_;
  int32_t firstNumber_ = 0;
  int32_t lastNumber_ = 0;
  // Each number found at or above the first, with the name of the file as the folder listed it.
  std::map<int32_t, std::wstring> numbers_;

 public:
  EffectItemFile file{items, L"ファイル", L"", filter_.c_str()};
  EffectItemNumber number{items, L"表示番号", 0, 0, 100000, 1, 3};
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, 4};
  EffectItemCheck loop{items, L"ループ再生", false};
  EffectItemCheck sequence{items, L"連番ファイル", false};
};

}  // namespace Effect
