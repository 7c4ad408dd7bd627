#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"

namespace Effect {

struct ImageLoopResource {
  ImageLoopResource();
  Media::PixelShader tile;  // origin float2, step float2 in the shared constant
};

// "画像ループ": tiles the picture, shifted by an offset; with "個別オブジェクト" each tile is drawn as
// a part of the object of its own, through the later filters and the output.
class ImageLoop final : public ResourceFilter<ImageLoop, ImageLoopResource> {
 public:
  ImageLoop();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber across{items, L"横回数", 1, 1.0, 100.0, 1.0};
  EffectItemNumber down{items, L"縦回数", 1, 1.0, 100.0, 1.0};
  EffectItemNumber offsetX{items, L"オフセットX", 0, -10000.0, 10000.0, 0.001};
  EffectItemNumber offsetY{items, L"オフセットY", 0, -10000.0, 10000.0, 0.001};
  EffectItemCheck individual{items, L"個別オブジェクト", false};
};

// "オブジェクト分割": cuts the picture into a grid of pieces drawn as parts of the object in place.
class ObjectDivide final : public VideoFilter<ObjectDivide> {
 public:
  ObjectDivide();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber across{items, L"横分割数", 10, 1.0, 100.0, 1.0};
  EffectItemNumber down{items, L"縦分割数", 10, 1.0, 100.0, 1.0};
};

}  // namespace Effect
