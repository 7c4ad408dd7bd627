/*
 * Draws three picture effects on the GPU: averaging into square cells, smoothing by neighbouring
 * pixels, and joining interlaced fields. Each filterVideo packs its settings into the same shared
 * 16-byte constant buffer, uploads it and draws into a new image, so a draw must come before the
 * next pass rewrites the buffer. The mosaic chains three passes through two shrinking images,
 * while noise reduction chooses between a pixel shader and a compute shader that read the same
 * constants.
 */
#include "effects/filters/MosaicFilters.h"

#include <string>

#include "effect/EffectContext.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"

namespace Effect {

namespace {

constexpr const wchar_t* kCategory = L"加工";

// Built on the first call and then shared. The ids go to the deinterlace shader unchanged as
// method.value, so renumbering an entry changes what it does.
std::shared_ptr<const EffectItemSelect::SharedList> methodList() {
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto l = std::make_shared<EffectItemSelect::SharedList>();
    l->add(0, L"奇数");
    l->add(1, L"偶数");
    l->add(2, L"二重化");
    return l;
  }();
  return list;
}

}  // namespace

MosaicFilterResource::MosaicFilterResource() {
  FilterShaders::load(plain, "mosaic");
  FilterShaders::load(tile, "mosaicTile");
}

MosaicFilter::MosaicFilter() : ResourceFilter(L"モザイク") {
  filterObject = true;
  label = kCategory;
}

std::shared_ptr<Media::ResourceBuffer> MosaicFilter::filterVideo(EffectContext& context,
                                                                 std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t a = Filter::roundedValue(size, context);
  // Cells of one pixel would change nothing, and leaving here also keeps zero out of the divisions
  // below.
  if (a <= 1) return picture;
  MosaicFilterResource& r = resource();
  const uint32_t cell = static_cast<uint32_t>(a);
  const uint32_t w = picture->width;
  const uint32_t h = picture->height;
  // Puts a cell boundary on the middle of the picture. With w = 100 and cells of 12, 100 % 24 = 4
  // gives offX = 2, and 2 + 4 x 12 = 50.
  const uint32_t offX = (w % (2 * cell)) / 2;
  const uint32_t offY = (h % (2 * cell)) / 2;
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  Shader::ShaderList& shaders = Filter::builtinShaders();
  // Rows, then columns, averaged into one texel per cell with a cell of margin all round.
  constant.set(0, a);
  // The first cell starts before the edge, at 2 - 12 = -10 for a height of 100. The 100 / 12 + 2 =
  // 10 rows then reach from -10 to 110 and cover the whole height.
  constant.set(4, static_cast<int32_t>(offY) - a);
  constant.upload();
  auto columns = Filter::newImage(w, h / cell + 2);
  shaders.averageY.drawResourceFromResource(*columns, *picture, constant.buffer.get(), nullptr);
  picture.reset();
  // Only the start changes for the second pass; slot 0 still holds the cell size.
  constant.set(4, static_cast<int32_t>(offX) - a);
  constant.upload();
  auto cells = Filter::newImage(w / cell + 2, columns->height);
  shaders.averageX.drawResourceFromResource(*cells, *columns, constant.buffer.get(), nullptr);
  columns.reset();
  // Slots 0 and 4 change from int to float for the last pass and hold the negated starts: a first
  // cell at -10 gives 10, the distance from that cell's start to pixel 0.
  constant.set(0, static_cast<float>(a) - static_cast<float>(offX));
  constant.set(4, static_cast<float>(a) - static_cast<float>(offY));
  constant.set(8, static_cast<float>(a));
  constant.upload();
  auto output = Filter::newImage(w, h);
  (tiled.value ? r.tile : r.plain).drawResourceFromResource(*output, *cells, constant.buffer.get(), nullptr);
  return output;
}

NoiseReductionFilterResource::NoiseReductionFilterResource() { FilterShaders::load(reduce, "noiseReduction"); }

// The range must lie in 1 .. kRunRanges, as it indexes the array unchecked; filterVideo tests it
// first. Range 3 uses slot 2 and loads "noiseReductionRun3" the first time.
Media::ComputeShader& NoiseReductionFilterResource::runOfRange(int32_t range) {
  Media::ComputeShader& shader = reduceRun[range - 1];
  if (!shader.shader) FilterShaders::load(shader, ("noiseReductionRun" + std::to_string(range)).c_str());
  return shader;
}

NoiseReductionFilter::NoiseReductionFilter() : ResourceFilter(L"ノイズ除去") {
  filterObject = true;
  label = kCategory;
}

std::shared_ptr<Media::ResourceBuffer> NoiseReductionFilter::filterVideo(
    EffectContext& context, std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t r = Filter::roundedValue(range, context);
  const double side = 2.0 * r + 1;
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, r);
  // The strength is spread over the square of pixels: range 2 gives a side of 5, so full strength
  // is 1 / 25 = 0.04 for each.
  constant.set(4, static_cast<float>(strength.getValue(context) * 0.01 / (side * side)));
  constant.set(8, static_cast<float>(threshold.getValue(context) / 512.0));
  constant.upload();
  NoiseReductionFilterResource& res = resource();
  // The compute shaders serve only half-float pictures and the ranges that have one; the pixel
  // shader takes everything else.
  if (picture->format != Filter::kHalfFloat || r < 1 || r > NoiseReductionFilterResource::kRunRanges) {
    auto output = Filter::newImage(picture->width, picture->height);
    res.reduce.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
    return output;
  }
  // Every pixel of the output is written, by threads of 8 pixels along a row in groups of 8 by 8.
  auto output = Filter::newPassImage(picture->width, picture->height, Filter::kHalfFloat);
  {
    const Filter::ComputeBinding binding(*picture, *output, constant.buffer.get());
    constexpr uint32_t kRun = 8;
    constexpr uint32_t kGroup = 8;
    // Both divisions round up so the right and bottom edges are covered: a width of 100 needs 13
    // runs, hence 2 groups, and a height of 100 needs 13 groups.
    const uint32_t runs = (output->width + kRun - 1) / kRun;
    res.runOfRange(r).dispatch((runs + kGroup - 1) / kGroup, (output->height + kGroup - 1) / kGroup, 1);
  }
  return output;
}

DeinterlaceFilterResource::DeinterlaceFilterResource() { FilterShaders::load(deinterlace, "deinterlace"); }

DeinterlaceFilter::DeinterlaceFilter()
    : ResourceFilter(L"インターレース解除"), method(items, L"解除方法", 0, methodList()) {
  filterObject = true;
  label = kCategory;
}

std::shared_ptr<Media::ResourceBuffer> DeinterlaceFilter::filterVideo(EffectContext&,
                                                                      std::shared_ptr<Media::ResourceBuffer> picture) {
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, method.value);
  constant.upload();
  auto output = Filter::newImage(picture->width, picture->height);
  resource().deinterlace.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
  return output;
}

}  // namespace Effect
