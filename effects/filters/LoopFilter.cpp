#include "effects/filters/LoopFilter.h"

#include <algorithm>

#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

constexpr size_t kSamplerWrap = 2;

// A part of the object: the later filters on the piece, then the object's output into the frame,
// on behalf of the object's own context; the part index moves on whether or not it was drawn.
void drawPart(Render::RenderObject& owner, Render::RenderObject& part, const EffectBase& after,
              std::shared_ptr<Media::ResourceBuffer> piece) {
  piece = part.filterWithTarget(std::move(piece), &after, owner);
  if (piece && part.view.target) part.applyPartialFilter(*part.view.target, piece);
  owner.index += 1;
}

int32_t atLeastOne(const EffectItemNumber& item, const EffectContext& context) {
  return std::max(Filter::roundedValue(item, context), 1);
}

}  // namespace

ImageLoopResource::ImageLoopResource() { FilterShaders::load(tile, "tileCopy"); }

ImageLoop::ImageLoop() : ResourceFilter(L"画像ループ") { label = L"配置"; }

std::shared_ptr<Media::ResourceBuffer> ImageLoop::filterVideo(EffectContext& context,
                                                              std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t nx = atLeastOne(across, context);
  const int32_t ny = atLeastOne(down, context);
  const uint32_t w = picture->width, h = picture->height;
  const float ox = static_cast<float>(offsetX.getValue(context) / w);
  const float oy = static_cast<float>(offsetY.getValue(context) / h);
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  // Draws the picture with texture coordinates (ox, oy) at the image's top left to
  // (ox + spanX, oy + spanY) at its bottom right, wrapping.
  const auto tiled = [&](uint32_t width, uint32_t height, float spanX, float spanY) {
    auto image = Filter::newImage(width, height);
    constant.set(0, ox);
    constant.set(4, oy);
    constant.set(8, spanX / static_cast<float>(image->width));
    constant.set(12, spanY / static_cast<float>(image->height));
    constant.upload();
    Filter::bindSampler(kSamplerWrap);
    resource().tile.drawResourceFromResource(*image, *picture, constant.buffer.get(), nullptr);
    return image;
  };
  if (!individual.value) {
    return tiled(static_cast<uint32_t>(nx) * w, static_cast<uint32_t>(ny) * h, static_cast<float>(nx),
                 static_cast<float>(ny));
  }
  Render::RenderObject& owner = context.video();
  owner.num *= nx * ny;
  owner.index *= nx * ny;
  std::shared_ptr<Media::ResourceBuffer> tile = tiled(w, h, 1, 1);
  picture.reset();
  for (int32_t i = 0; i < ny; ++i) {
    for (int32_t j = 0; j < nx; ++j) {
      Render::RenderObject part = owner;
      // (n - 1) / 2 as a real number: the tiles sit symmetrically about the object's place.
      part.view.x += static_cast<float>((j - (nx - 1) / 2.0) * w);
      part.view.y += static_cast<float>((i - (ny - 1) / 2.0) * h);
      drawPart(owner, part, *this, tile->clone());
    }
  }
  owner.splitObject = true;
  owner.applyPartialFilterAudio(nx * static_cast<int32_t>(w), ny * static_cast<int32_t>(h));
  return nullptr;
}

ObjectDivide::ObjectDivide() : VideoFilter(L"オブジェクト分割") { label = L"配置"; }

std::shared_ptr<Media::ResourceBuffer> ObjectDivide::filterVideo(EffectContext& context,
                                                                 std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t nx = atLeastOne(across, context);
  const int32_t ny = atLeastOne(down, context);
  const int32_t w = static_cast<int32_t>(picture->width), h = static_cast<int32_t>(picture->height);
  Render::RenderObject& owner = context.video();
  owner.num *= nx * ny;
  owner.index *= nx * ny;
  for (int32_t r = 0; r < ny; ++r) {
    const int32_t y0 = r * h / ny, y1 = (r + 1) * h / ny;
    for (int32_t c = 0; c < nx; ++c) {
      const int32_t x0 = c * w / nx, x1 = (c + 1) * w / nx;
      // More divisions than pixels leave some pieces empty: an image of no size cannot be made,
      // so the piece is skipped but still counts as a part.
      if (x1 <= x0 || y1 <= y0) {
        owner.index += 1;
        continue;
      }
      const int32_t pw = x1 - x0, ph = y1 - y0;
      auto piece = Filter::newImage(static_cast<uint32_t>(pw), static_cast<uint32_t>(ph), picture->format);
      piece->copyRegionFrom(*picture, static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), static_cast<uint32_t>(pw),
                            static_cast<uint32_t>(ph));
      Render::RenderObject part = owner;
      part.view.x += static_cast<float>(pw - w) * 0.5f + static_cast<float>(x0);
      part.view.y += static_cast<float>(ph - h) * 0.5f + static_cast<float>(y0);
      drawPart(owner, part, *this, std::move(piece));
    }
  }
  owner.splitObject = true;
  owner.applyPartialFilterAudio(w, h);
  return nullptr;
}

}  // namespace Effect
