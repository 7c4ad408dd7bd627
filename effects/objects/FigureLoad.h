#pragma once

#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemReference.h"

namespace Effect {

// "図形": a figure of the figure list or an SVG file, drawn at a size, aspect, colour and line width.
// Threads: inputVideo on the render object thread; the rest on the UI thread.
class FigureLoad final : public EffectBase {
 public:
  FigureLoad();
  std::shared_ptr<EffectBase> create() const override;

  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
  std::wstring getDisplayName() override;
  bool onItemEvent(EffectItemEvent& event) override;
  bool acceptDropFile(const std::wstring& path) override;

  // The picture's width and height for the size and aspect ("縦横比" above 0 narrows, below 0 flattens).
  static void figureSize(float size, float aspect, float& width, float& height);

  EffectItemFigureSelect figure{items, L"図形の種類", nullptr};
  EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemNumber lineWidth{items, L"ライン幅", 4000, 0, 4000, 1};
  EffectItemColor color{items, L"色", 0xFFFFFF};
  EffectItemCheck roundCorners{items, L"角を丸くする", false};
};

// "フレームバッファ": a copy of the frame composed so far; with the clear check on the frame is
// emptied, so this object's drawing of the copy replaces what was there.
class FrameLoad final : public EffectBase {
 public:
  FrameLoad();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;

  EffectItemCheck keepAlpha{items, L"アルファチャンネルを維持", true};
  EffectItemCheck clearFrame{items, L"フレームバッファをクリア", false};
};

}  // namespace Effect
