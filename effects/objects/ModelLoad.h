#pragma once

#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "render/cache/CacheInstance.h"

namespace Effect {

// "モデルファイル": a Wavefront OBJ model drawn straight into the frame, mesh by mesh, through the
// object's output. The model comes from the model cache, keyed by the path ("*" before it for the
// loader's coordinate adjustment); it never becomes a picture of its own.
// Threads: the video slots on the render workers; the rest on the UI thread.
class ModelLoad final : public EffectBase, public Cache::CacheInstance {
 public:
  ModelLoad();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
  void preInputVideo(EffectContext& context) override;
  std::wstring getDisplayName() override;
  bool acceptDropFile(const std::wstring& path) override;
  void setupItemControl(ItemControlSetup& setup) override;
  bool onItemEvent(EffectItemEvent& event) override;

  // The model cache's key of the file: the path, with "*" before it when the coordinates are adjusted.
  std::wstring modelKey() const;

  // The file dialog's filter of the item: OBJ files only.
  static constexpr wchar_t kFileFilter[] = L"ObjFile (*.obj)\0*.obj\0";

  EffectItemFile file{items, L"ファイル", L"", kFileFilter};
  EffectItemCheck adjust{items, L"座標系を調整", false};
};

}  // namespace Effect
