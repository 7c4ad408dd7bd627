#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/objects/OutputShaderEffect.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/PixelShader.h"

namespace Effect {

// "シーンチェンジ": a transition from the picture the layers above it showed before the object
// began (rendered again for each frame, so outgoing clips keep playing) to the frame as those
// layers show it now, by one of thirteen built-in transitions or a wipe of the registry's list.
// Threads: preInputVideo on the walk's thread (it starts the nested render of the before picture),
// controlVideo on the object worker; the rest on the UI thread.
class SceneChange final : public EffectBase, public OutputShaderEffect, public Resource::TransitionResource {
 public:
  // The item each flag bit enables.
  enum Flag : int32_t { kInvert = 1, kAngle = 2, kDivide = 4, kBlur = 8, kKeepAspect = 16, kVertical = 32 };
  static constexpr int32_t kWipeFlags = kInvert | kKeepAspect;
  // Values of "種類" from here on are wipes of the registry's list.
  static constexpr int32_t kWipeBase = 13;

  // The transitions' shaders, made once on the registered prototype. The constants go in the
  // registry's shared 16-byte buffer.
  struct CommonResource {
    CommonResource();
    Media::PixelShader slice;       // offsetX uint, offsetY uint, divide uint
    Media::PixelShader offset;      // offset int2; discards outside the input
    Media::PixelShader randomLine;  // ratio float, divideX uint, divideY uint; inputs texture0, random
  };

  // What a transition works with: the before picture (the caller's) and the frame, which holds the
  // after picture when the transition starts.
  struct SceneChangeParams {
    SceneChange& effect;
    CommonResource& resource;
    Media::ResourceBuffer& before;
    Media::RenderBuffer& frame;
    float t = 0;  // progress, 0..1
    int32_t angle = 0;
    int32_t divide = 0;
    int32_t blur = 0;
    bool vertical = false;
    bool invert = false;
    bool keepAspect = false;
  };

  // One row of the transition table.
  struct SceneChangeDefine {
    std::wstring name;
    std::function<void(SceneChangeParams&, const SceneChangeDefine&)> function;
    int32_t flags = 0;
  };

  SceneChange();
  std::shared_ptr<EffectBase> create() const override;
  void createResource() override;
  void shareResource(const EffectBase& prototype) override;
  void preInputVideo(EffectContext& context) override;
  void controlVideo(EffectContext& context) override;
  bool onItemEvent(EffectItemEvent& event) override;
  void updateItemState() override;

  // The thirteen built-in transitions, indexed by the value of "種類".
  static const std::vector<SceneChangeDefine>& defineTable();
  // The choices of "種類": the table's names, then the registry's wipes at kWipeBase + their key.
  // Built once, on first use.
  static std::shared_ptr<const EffectItemSelect::SharedList> buildTypeList();
  // How far the context's frame is into the object: 0 at its start, 1 at its end.
  static float progress(const EffectContext& context);
  // Wipe k of the registry's list; "no scene change mask" when there is none to make.
  void wipe(SceneChangeParams& params, int32_t index);
  // The flags of the transition the value chooses (a wipe's for any value past the table).
  static int32_t flagsOf(int32_t type);

  EffectItemSelect type;
  EffectItemNumber angle{items, L"角度", 0, 0, 360, 1};
  EffectItemNumber divide{items, L"分割数", 5, 2, 1000, 1};
  EffectItemNumber blur{items, L"ぼかし", 2, 0, 100, 1};
  EffectItemCheck vertical{items, L"縦方向", false};
  EffectItemCheck invert{items, L"反転", false};
  EffectItemCheck keepAspect{items, L"縦横比固定", true};

 private:
  CommonResource& resource() const;

  std::shared_ptr<CommonResource> resource_;
};

}  // namespace Effect
