/*
 * Keys out or recolours pixels by colour in pixel shader passes, each fed from a constant buffer
 * that is filled and uploaded before the draw. Chroma key and colour change take two steps, a
 * difference map and then a pass reading picture and map; colour change borrows the map from the
 * registered chroma key. Colour key draws a mask and blends it into the picture it was given,
 * while the others return a new image. Where a colour the filter needs is none, the picture comes
 * back untouched.
 */
#include "effects/filters/KeyFilters.h"

#include <cmath>

#include "effect/EffectContext.h"
#include "effect/EffectService.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"

namespace Effect {

namespace {

constexpr const wchar_t* kKeyCategory = L"抽出";

struct Yuv {
  float y, u, v;
};

// Luma runs from 0 to 1, the signed chroma values from -0.5 to 0.5. Each chroma row's weights sum
// to 0, so greys land at about zero chroma; pure red gives 0.299, -0.169, 0.5.
Yuv toYuv(float r, float g, float b) {
  return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
          0.5f * r - 0.419f * g - 0.081f * b};
}

// The colour's own bytes (never the extended colour), alpha 1.
std::array<float, 4> bytesOf(const EffectItemColor& item) {
  return {item.red / 255.0f, item.green / 255.0f, item.blue / 255.0f, 1.0f};
}

Yuv yuvOf(const EffectItemColor& item) { return toYuv(item.red / 255.0f, item.green / 255.0f, item.blue / 255.0f); }

// One over the number of texels in the square reaching border texels each way: 1 gives 1/9, 0
// gives 1.
float squareShare(int32_t border) {
  const float side = static_cast<float>(2 * border + 1);
  return 1.0f / (side * side);
}

std::shared_ptr<const EffectItemSelect::SharedList> luminanceModes() {
  // Built on the first call, then shared by every later one.
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto l = std::make_shared<EffectItemSelect::SharedList>();
    l->add(0, L"暗い部分を透過");
    l->add(1, L"明るい部分を透過");
    l->add(2, L"明暗部分を透過");
    l->add(3, L"明暗部分を透過(補間無し)");
    l->add(4, L"基準部分を透過");
    l->add(5, L"基準部分を透過(補間無し)");
    return l;
  }();
  return list;
}

}  // namespace

ChromaKeyFilterResource::ChromaKeyFilterResource() {
  FilterShaders::load(difference, "chromaDifference");
  FilterShaders::load(key, "chromaKey");
  FilterShaders::load(keyBorder, "chromaKeyBorder");
  Filter::createConstant(constant);
}

ChromaKeyFilter::ChromaKeyFilter() : ResourceFilter(L"クロマキー") {
  label = kKeyCategory;
  keyColor.none = true;
}

std::shared_ptr<Media::ResourceBuffer> ChromaKeyFilter::makeDifferenceMap(Media::ResourceBuffer& picture,
                                                                          const std::array<float, 4>& color,
                                                                          double hueRange, double saturationRange,
                                                                          int32_t border, bool colorCorrection,
                                                                          bool transparencyCorrection) {
  ChromaKeyFilterResource& r = resource();
  const Yuv key = toYuv(color[0], color[1], color[2]);
  // Grey has no hue; the angle of (0, 0) counts as 0, as in the shader.
  const float keyH = key.u == 0 && key.v == 0 ? 0.0f : std::atan2(key.v, key.u) / 3.14159265f;
  float keyS = std::sqrt(key.u * key.u + key.v * key.v);
  // A grey key has almost no saturation; the floor keeps this value, and the range scaled by it
  // below, from collapsing to 0.
  if (keyS < 0.001f) keyS = 0.001f;
  // Offsets are in bytes. The hue is in half turns, -1 to 1.
  r.constant.set(0, keyH);
  r.constant.set(4, keyS);
  r.constant.set(8, static_cast<float>(hueRange / 256.0));
  // The range is relative to the key's own saturation: for pure red keyS is about 0.528, so a
  // range of 96 gives about 0.198.
  r.constant.set(12, static_cast<float>(saturationRange) * keyS / 256.0f);
  r.constant.set(16, key.u);
  r.constant.set(20, key.v);
  r.constant.set(24, border);
  r.constant.set(28, squareShare(border));
  r.constant.set(32, colorCorrection ? 1.0f : 0.0f);
  // Inverted, unlike the flag before it: correction on sends 0.
  r.constant.set(36, transparencyCorrection ? 0.0f : 1.0f);
  r.constant.upload();
  // Half floats whatever the pixel format: U and V are signed.
  auto map = Filter::newImage(picture.width, picture.height, Filter::kHalfFloat);
  r.difference.drawResourceFromResource(*map, picture, r.constant.buffer.get(), nullptr);
  return map;
}

std::shared_ptr<Media::ResourceBuffer> ChromaKeyFilter::filterVideo(EffectContext& context,
                                                                    std::shared_ptr<Media::ResourceBuffer> picture) {
  if (keyColor.none) return picture;
  const int32_t n = Filter::roundedValue(border, context);
  const std::shared_ptr<Media::ResourceBuffer> map =
      makeDifferenceMap(*picture, bytesOf(keyColor), hueRange.getValue(context), saturationRange.getValue(context), n,
                        colorCorrection.value, transparencyCorrection.value);
  ChromaKeyFilterResource& r = resource();
  // The draw below names no constant: it relies on the one makeDifferenceMap left in slot 0, so
  // nothing that binds another may come between.
  auto output = Filter::newImage(picture->width, picture->height);
  (n < 1 ? r.key : r.keyBorder).drawResourceFromTwo(*output, *picture, *map, nullptr);
  return output;
}

ColorChangeFilterResource::ColorChangeFilterResource() {
  FilterShaders::load(change, "colorChange");
  FilterShaders::load(changeBorder, "colorChangeBorder");
  Filter::createConstant(constant);
}

ColorChangeFilter::ColorChangeFilter() : ResourceFilter(L"特定色域変換") {
  filterObject = true;
  label = L"色調整";
  before.none = true;
}

std::shared_ptr<Media::ResourceBuffer> ColorChangeFilter::filterVideo(EffectContext& context,
                                                                      std::shared_ptr<Media::ResourceBuffer> picture) {
  if (before.none || after.none) return picture;
  const int32_t n = Filter::roundedValue(border, context);
  // Only the method is borrowed: ranges and border come from this filter, not from the chroma
  // key's own items. Both corrections are off in the map; this filter's colour correction goes to
  // its own pass instead.
  ChromaKeyFilter& chromaKey = EffectService::get().getDefaultEffect<ChromaKeyFilter>();
  const std::shared_ptr<Media::ResourceBuffer> map = chromaKey.makeDifferenceMap(
      *picture, bytesOf(before), hueRange.getValue(context), saturationRange.getValue(context), n, false, false);
  ColorChangeFilterResource& r = resource();
  Yuv from = yuvOf(before);
  // Black has luma 0; the floor keeps the source luma sent to the shader above zero.
  if (from.y < 0.001f) from.y = 0.001f;
  const Yuv to = yuvOf(after);
  r.constant.set(0, to.y);
  r.constant.set(4, to.u);
  r.constant.set(8, to.v);
  r.constant.set(12, from.y);
  r.constant.set(16, from.u);
  r.constant.set(20, from.v);
  r.constant.set(24, n);
  r.constant.set(28, squareShare(n));
  r.constant.set(32, colorCorrection.value ? 1.0f : 0.0f);
  r.constant.upload();
  // Must follow makeDifferenceMap, which leaves the chroma key's constant in slot 0;
  // drawResourceFromTwo takes no constant of its own.
  Filter::bindConstant(r.constant.buffer.get());
  auto output = Filter::newImage(picture->width, picture->height);
  (n < 1 ? r.change : r.changeBorder).drawResourceFromTwo(*output, *picture, *map, nullptr);
  return output;
}

ColorKeyFilterResource::ColorKeyFilterResource() {
  FilterShaders::load(mask, "colorKeyMask");
  FilterShaders::load(maskBorder, "colorKeyBorder");
  Filter::createConstant(constant);
}

ColorKeyFilter::ColorKeyFilter() : ResourceFilter(L"カラーキー") {
  label = kKeyCategory;
  keyColor.none = true;
}

std::shared_ptr<Media::ResourceBuffer> ColorKeyFilter::filterVideo(EffectContext& context,
                                                                   std::shared_ptr<Media::ResourceBuffer> picture) {
  if (keyColor.none) return picture;
  const int32_t n = Filter::roundedValue(border, context);
  ColorKeyFilterResource& r = resource();
  const Yuv key = yuvOf(keyColor);
  // Ranges count in 1/4096 steps, so the default 400 is about 0.098. U and V share this one.
  const float chroma = static_cast<float>(chromaRange.getValue(context) / 4096.0);
  r.constant.set(0, std::array<float, 3>{key.y, key.u, key.v});
  r.constant.set(12, n);
  r.constant.set(16,
                 std::array<float, 3>{static_cast<float>(luminanceRange.getValue(context) / 4096.0), chroma, chroma});
  r.constant.set(28, squareShare(n));
  r.constant.upload();
  // The mask needs its own image: it is computed from the picture, which the second draw then
  // writes to.
  auto mask = Filter::newImage(picture->width, picture->height, Media::Direct3DService::Get().maskFormat);
  r.mask.drawResourceFromResource(*mask, *picture, r.constant.buffer.get(), nullptr);
  (n < 1 ? Filter::builtinShaders().copy : r.maskBorder)
      .drawResourceFromResource(*picture, *mask, r.constant.buffer.get(), Filter::blendState(Filter::kBlendMask));
  return picture;
}

LuminanceKeyFilterResource::LuminanceKeyFilterResource() { FilterShaders::load(key, "luminanceKey"); }

LuminanceKeyFilter::LuminanceKeyFilter()
    : ResourceFilter(L"ルミナンスキー"), mode(items, L"モード", 0, luminanceModes()) {
  label = kKeyCategory;
}

std::shared_ptr<Media::ResourceBuffer> LuminanceKeyFilter::filterVideo(EffectContext& context,
                                                                       std::shared_ptr<Media::ResourceBuffer> picture) {
  // Other filters write this shared buffer too, so set every value and upload again before each
  // draw.
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, mode.value);
  // 2048 becomes 0.5. The item's limits of -4096 and 8192 become -1 and 2, so the reference can
  // lie outside the luma's 0 to 1.
  constant.set(4, static_cast<float>(reference.getValue(context) / 4096.0));
  constant.set(8, static_cast<float>(range.getValue(context) / 4096.0));
  constant.upload();
  auto output = Filter::newImage(picture->width, picture->height);
  resource().key.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
  return output;
}

}  // namespace Effect
