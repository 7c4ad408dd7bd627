#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/filters/FilterBase.h"
#include "graphics/FigureList.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Edit {
class Scene;
}
namespace Resource {
class FigureList;
}

namespace Effect {

struct RadialBlurResource {
  RadialBlurResource();
  Media::PixelShader radial;      // every sample in one pass
  Media::PixelShader steps;       // a few samples a pass, at distances that multiply from pass to pass
  Media::PixelShader eightSteps;  // the same with kStepTaps samples, for the passes before the last
  // sampleNum int, sampleStep float, center float2 (input pixels), offset float2 (output to input)
  Shader::ConstantBufferCopy<32> constant;
  // offset float2 (output to the centre's grid), center float2, ratio float, taps int, origin int2
  // (the input's pixel (0, 0) on that grid)
  Shader::ConstantBufferCopy<32> stepConstant;
};

// "放射ブラー": smears every pixel towards a centre point; its radialBlur is also called on the
// registered prototype by the light effects and the scene changes.
class BlurFilter final : public ResourceFilter<BlurFilter, RadialBlurResource> {
 public:
  BlurFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // A new image (the input is left to the caller): range in percent of the way to the centre,
  // which sits at (x, y) from the picture's middle. Unless fixed the image grows so that nothing
  // is cut, and the view's centre moves by the growth's asymmetry so the picture stays in place.
  // Where the samples of every pixel would take more than kOnePassBudget texel reads, the mean is
  // made in passes of up to kStepTaps samples whose distances multiply from pass to pass, so that
  // n samples cost about log n passes.
  std::shared_ptr<Media::ResourceBuffer> radialBlur(Media::ResourceBuffer& image, OutputView& view, float range,
                                                    float x, float y, bool fixed);

  static constexpr uint64_t kOnePassBudget = uint64_t{1} << 24;
  // The passes before the last take this many taps each (the unrolled loop of radialStepEight).
  static constexpr int32_t kStepTaps = 8;

  EffectItemNumber range{items, L"範囲", 20, 0, 80, 0.01};
  EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.1};
  EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.1};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};

 private:
  // The stepped passes into an image of width x height whose pixel (0, 0) is (left, top) of the
  // picture, the centre at (cx, cy) of the picture.
  std::shared_ptr<Media::ResourceBuffer> radialSteps(Media::ResourceBuffer& image, uint32_t width, uint32_t height,
                                                     int32_t samples, float sampleStep, float cx, float cy,
                                                     int32_t left, int32_t top);
  // A rectangle of pixels on the output's grid, right and bottom excluded.
  struct Area {
    int64_t left, top, right, bottom;
  };
  // The pixels of the grid whose samples from lowest to all of their way from the centre (cx, cy)
  // can read a texel of the light: outside them a pass leaves nothing.
  static Area reaching(const Area& light, double lowest, double cx, double cy, const Area& grid);
};

struct DirectionalBlurResource {
  DirectionalBlurResource();
  Media::PixelShader directional;  // every sample in one pass
  Media::PixelShader steps;        // a few texels a pass along a step that grows from pass to pass
  // offset float2, step float2, stepRatio float, sampleNum int
  Shader::ConstantBufferCopy<32> constant;
  // offset float2, step float2, first float, curve float, taps int
  Shader::ConstantBufferCopy<32> stepConstant;
};

// "方向ブラー": smears along one direction (angle 0 vertical), forwards and backwards.
class BlurDirectionFilter final : public ResourceFilter<BlurDirectionFilter, DirectionalBlurResource> {
 public:
  BlurDirectionFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // A new image (the input is left to the caller); ratio is the length of the backward steps
  // relative to the forward ones. Where the samples of every pixel would take more than
  // BlurFilter::kOnePassBudget texel reads and the steps are as long both ways, the weighted mean
  // is made in passes (see DirectionalSteps), whose texel reads grow about as log n.
  std::shared_ptr<Media::ResourceBuffer> directionalBlur(Media::ResourceBuffer& image, float range, float angle,
                                                         float ratio, bool fixed);

  // The passes of the blur in steps for n samples each way: boxes of boxes[k] taps whose product
  // spacing makes each box, two of them a tent of that half width, then taps texels of the tents
  // spacing apart weighted by the parabola. Of the spacings up to n / 8 (which keeps the parabola
  // taken between the taps within about 1/256 of its height), the one of least cost, a pass
  // counting as kPassReads texel reads a pixel besides its own (spacing 1: the one pass).
  // (measured at 1080p: the passes' stores and draws cost about as much as 9 reads a pixel each)
  static constexpr double kPassReads = 9;
  struct DirectionalSteps {
    std::vector<int32_t> boxes;
    int32_t spacing = 1;
    int32_t taps = 1;
  };
  static DirectionalSteps directionalSteps(int32_t samples);

  EffectItemNumber range{items, L"範囲", 20, 0, 1000, 1};
  EffectItemNumber angle{items, L"角度", 50, -3600, 3600, 0.01};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};
};

struct BokehResource {
  // The run pass (lensRun.hlsli): the pixels a thread makes, the mask rows and weights it takes.
  static constexpr int32_t kRun = 16;
  static constexpr size_t kRunRows = 80;
  static constexpr size_t kRunWeights = 15872;
  static constexpr size_t kRunRowsAt = 16;
  static constexpr size_t kRunWeightsAt = kRunRowsAt + kRunRows * 16;

  BokehResource();
  Media::PixelShader direct;       // transparent outside the picture
  Media::PixelShader directClamp;  // the nearest edge texel outside
  Media::PixelShader reduced;      // over a reduced picture, through a sampler
  // offset float2, step float2, ratio float2, sampleNum int
  Shader::ConstantBufferCopy<32> constant;
  // The same convolutions in runs along the rows (half floats only), and the linear filtering of
  // a convolved reduced picture.
  Media::ComputeShader run;
  Media::ComputeShader runClamp;
  Media::PixelShader sample;
  // offset float2, rowCount int, inverseWeight float, rows int4[kRunRows], weights float[kRunWeights]
  Shader::ConstantBufferCopy<kRunWeightsAt + kRunWeights * 4> runConstant;
  // start float2, scale float2, bias float2
  Shader::ConstantBufferCopy<32> sampleConstant;
};

// "レンズブラー": convolves the picture with the shape of a figure in exponential colours, so that
// highlights bloom into that shape. Large shapes convolve a reduced picture.
class BokehFilter final : public ResourceFilter<BokehFilter, BokehResource> {
 public:
  // Kernels from this diameter on convolve a picture reduced by diameter / 80 + 1.
  static constexpr int32_t kDirectLimit = 80;

  BokehFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // The figure list whose masks give the shapes: one installed here (null: none), else the graphics
  // resource registry's while it lives. Without either the shape blur leaves the picture as it is.
  static void installFigureList(const Resource::FigureList* list);

  // The picture convolved with the figure's mask of diameter 2 size + 1 (the picture itself for
  // size 0); it grows by size on every side unless fixed.
  std::shared_ptr<Media::ResourceBuffer> shapeBlur(std::shared_ptr<Media::ResourceBuffer> image,
                                                   const Edit::Scene* scene, int32_t figure, int32_t size, bool fixed);
  // Each output texel the mean of a factor x factor block, clamped at the far edges.
  static std::shared_ptr<Media::ResourceBuffer> reduce(Media::ResourceBuffer& image, int32_t factor);

 private:
  // The convolution of lensDirect.hlsli by the run pass into a half-float target; false, with
  // nothing drawn, when the mask has more rows or weights than the pass takes.
  bool convolveRuns(Media::ResourceBuffer& target, Media::ResourceBuffer& source,
                    const Resource::FigureList::MaskAlpha& mask, int32_t kernel, float offsetX, float offsetY,
                    bool clamp);

 public:
  EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};
  EffectItemNumber light{items, L"光の強さ", 32, 0, 60, 0.1};
  EffectItemSelect shape;
  EffectItemCheck fixedSize{items, L"サイズ固定", false};
};

}  // namespace Effect
