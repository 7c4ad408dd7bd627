/*
 * Applies the basic placement and picture edits of an object. Moving, scaling, fading and turning
 * only change the values in context.view and hand the picture back untouched, so several of them
 * in a row add up or multiply. Expanding, quarter turns and inverting draw into a new image with
 * pixel shaders and return that, or the given picture when their settings ask for no change. Where
 * a draw needs parameters, they go through one shared constant buffer, which has to be filled and
 * uploaded first.
 */
#include "effects/filters/BasicTransform.h"

#include "effect/EffectContext.h"
#include "effects/filters/FilterShaders.h"

namespace Effect {

namespace {

constexpr const wchar_t* kCategory = L"基本効果";

float valueOf(const EffectItemNumber& item, const EffectContext& context) {
  return static_cast<float>(item.getValue(context));
}

// Uploads the address shaders' constant: input = output * step + offset.
void setAddress(int32_t offsetX, int32_t offsetY, int32_t stepX, int32_t stepY) {
  // Callers get this same buffer from Filter::sharedConstant() and pass it to the draw that
  // follows; another upload in between would replace the address.
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, offsetX);
  constant.set(4, offsetY);
  constant.set(8, stepX);
  constant.set(12, stepY);
  constant.upload();
}

}  // namespace

BasicMove::BasicMove() : MoveXYZAnchorEffect(L"座標", EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video) {
  label = kCategory;
  // position belongs to this class and is built after the base, so the link is set in the body,
  // when both exist.
  coordinates = &position;
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> BasicMove::filterVideo(EffectContext& context,
                                                              std::shared_ptr<Media::ResourceBuffer> picture) {
  context.view.x += valueOf(x, context);
  context.view.y += valueOf(y, context);
  context.view.z += valueOf(z, context);
  return picture;
}

BasicScale::BasicScale() : VideoFilter(L"拡大率") {
  label = kCategory;
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> BasicScale::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  // Percentages become factors, and the overall zoom multiplies with each axis: zoom 200 with X 50
  // scales zoomX by 2 * 0.5, leaving it unchanged, while Y at 100 doubles zoomY. A zoom of 0
  // brings all three to 0.
  const float s = static_cast<float>(zoom.getValue(context) * 0.01);
  OutputView& view = context.view;
  view.zoomX *= s;
  view.zoomY *= s;
  view.zoomZ *= s;
  view.zoomX *= static_cast<float>(x.getValue(context) * 0.01);
  view.zoomY *= static_cast<float>(y.getValue(context) * 0.01);
  view.zoomZ *= static_cast<float>(z.getValue(context) * 0.01);
  return picture;
}

BasicAlpha::BasicAlpha() : VideoFilter(L"透明度") {
  label = kCategory;
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> BasicAlpha::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  // 25 % transparency keeps 0.75 of the alpha. The factor multiplies what is there, so two of
  // these filters at 50 leave a quarter.
  context.view.alpha *= static_cast<float>(1.0 - transparency.getValue(context) * 0.01);
  return picture;
}

BasicAngle::BasicAngle() : VideoFilter(L"回転") {
  label = kCategory;
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> BasicAngle::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  context.view.rotationX += valueOf(x, context);
  context.view.rotationY += valueOf(y, context);
  context.view.rotationZ += valueOf(z, context);
  return picture;
}

BasicExpand::BasicExpand() : VideoFilter(L"領域拡張") {
  label = kCategory;
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> BasicExpand::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t t = Filter::roundedValue(top, context);
  const int32_t b = Filter::roundedValue(bottom, context);
  const int32_t l = Filter::roundedValue(left, context);
  const int32_t r = Filter::roundedValue(right, context);
  if (t <= 0 && b <= 0 && l <= 0 && r <= 0) return picture;
  auto output =
      Filter::newImage(picture->width + static_cast<uint32_t>(l + r), picture->height + static_cast<uint32_t>(t + b));
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  // The offset is negative because output pixel (l, t) has to read input pixel (0, 0). A 100 x 50
  // picture with left 10, right 20 and top 5 becomes 130 x 55 with offset (-10, -5); right and
  // bottom only enter the size.
  constant.set(0, -l);
  constant.set(4, -t);
  constant.upload();
  Shader::ShaderList& shaders = *Media::BuiltinShaders::get().shaders;
  (fill.value ? shaders.copyOffsetClamp : shaders.copyOffset)
      .drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
  return output;
}

BasicRotateResource::BasicRotateResource() {
  FilterShaders::load(straight, "addressStraight");
  FilterShaders::load(transposed, "addressTransposed");
}

BasicRotate::BasicRotate() : ResourceFilter(L"ローテーション") {
  filterObject = true;
  label = kCategory;
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> BasicRotate::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  // A negative turn equals the positive one four higher, so -3 shares a branch with 1.
  const int32_t k = Filter::roundedValue(quarterTurns, context);
  const int32_t w = static_cast<int32_t>(picture->width);
  const int32_t h = static_cast<int32_t>(picture->height);
  BasicRotateResource& r = resource();
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  std::shared_ptr<Media::ResourceBuffer> output;
  if (k == 1 || k == -3) {
    // A quarter turn swaps the sides. For a 4 x 3 picture the output is 3 x 4, and its pixel (x,
    // y) reads input (y, 2 - x): the top left corner takes the old bottom left one, (0, 2), which
    // is a clockwise turn.
    output = Filter::newImage(picture->height, picture->width);
    setAddress(0, h - 1, 1, -1);
    r.transposed.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
  } else if (k == 2 || k == -2) {
    output = Filter::newImage(picture->width, picture->height);
    // A half turn runs both axes backwards from the last pixel, so output (0, 0) reads (w - 1, h -
    // 1).
    setAddress(w - 1, h - 1, -1, -1);
    r.straight.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
  } else if (k == 3 || k == -1) {
    output = Filter::newImage(picture->height, picture->width);
    // Here the other input axis runs backwards: output (x, y) reads (w - 1 - y, x), so the old top
    // right corner lands at the top left.
    setAddress(w - 1, 0, -1, 1);
    r.transposed.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
  } else {
    // 0, 4 and -4 end here: whole turns need no draw.
    return picture;
  }
  return output;
}

BasicInvertResource::BasicInvertResource() {
  FilterShaders::load(flip, "addressStraight");
  FilterShaders::load(colorInvert, "colorInvert");
  FilterShaders::load(alphaInvert, "alphaInvert");
}

BasicInvert::BasicInvert() : ResourceFilter(L"反転") {
  filterObject = true;
  label = kCategory;
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> BasicInvert::filterVideo(EffectContext&,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  BasicInvertResource& r = resource();
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  const int32_t w = static_cast<int32_t>(picture->width);
  const int32_t h = static_cast<int32_t>(picture->height);
  // Each stage that runs replaces the picture with its result.
  if (flipHorizontal.value || flipVertical.value) {
    // A flipped axis of length 4 gets offset 3 and step -1, so output 0 reads 3 and output 3 reads
    // 0; an axis left alone gets 0 and 1. Both flips therefore fit in one draw.
    setAddress(flipHorizontal.value ? w - 1 : 0, flipVertical.value ? h - 1 : 0, flipHorizontal.value ? -1 : 1,
               flipVertical.value ? -1 : 1);
    auto output = Filter::newImage(picture->width, picture->height);
    r.flip.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
    picture = std::move(output);
  }
  if (invertLuminance.value || invertHue.value) {
    // The flip may have left its integers in this same buffer, so all four slots are written anew,
    // as floats. Luminance gets the pair 1, -1 when inverted and 0, 1 when kept; hue gets a sign,
    // so one draw serves either switch or both.
    constant.set(0, invertLuminance.value ? 1.0f : 0.0f);
    constant.set(4, invertLuminance.value ? -1.0f : 1.0f);
    constant.set(8, invertHue.value ? -1.0f : 1.0f);
    constant.set(12, 0.0f);
    constant.upload();
    auto output = Filter::newImage(picture->width, picture->height);
    r.colorInvert.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
    picture = std::move(output);
  }
  if (invertAlpha.value) {
    auto output = Filter::newImage(picture->width, picture->height);
    // Alpha inversion has no parameters, so it is drawn without a constant buffer.
    r.alphaInvert.drawResourceFromResource(*output, *picture, nullptr, nullptr);
    picture = std::move(output);
  }
  return picture;
}

}  // namespace Effect
