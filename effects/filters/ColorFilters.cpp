/*
 * Changes the colours of a picture: a correction and a tint each draw it through one shader into a
 * new image, a gradient is drawn on its own and then blended back into the picture, and the last
 * filter hands the picture on untouched. The drawing filters turn percentages into factors and
 * degrees into radians before filling their constant buffers. Those buffers live in resources that
 * filters can share, so each draw sets its values anew and uploads them first.
 */
#include "effects/filters/ColorFilters.h"

#include <array>
#include <cmath>

#include "effect/EffectContext.h"
#include "effects/filters/BlendModes.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"

namespace Effect {

namespace {

constexpr const wchar_t* kCategory = L"色調整";

float valueOf(const EffectItemNumber& item, const EffectContext& context) {
  return static_cast<float>(item.getValue(context));
}

// Luma and two colour differences with the BT.601 weights. The luma weights add up to 1 and the
// other rows to 0, so grey 0.5 gives (0.5, 0, 0) and pure red gives (0.299, -0.169, 0.5).
std::array<float, 3> toYuv(float r, float g, float b) {
  return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
          0.5f * r - 0.419f * g - 0.081f * b};
}

std::shared_ptr<const EffectItemSelect::SharedList> shapeList() {
  // Built on the first call and then shared by all gradation filters. The numbers go to the shader
  // as the shape, and filterVideo tests for 0, so they cannot be renumbered here alone.
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto l = std::make_shared<EffectItemSelect::SharedList>();
    l->add(0, L"線形");
    l->add(1, L"円形");
    l->add(2, L"矩形");
    l->add(3, L"凸形");
    return l;
  }();
  return list;
}

// The colour as (r, g, b, 1), or transparent when it is none.
std::array<float, 4> colorOrNone(const EffectItemColor& item, const EffectContext& context) {
  if (item.none) return {0, 0, 0, 0};
  return item.toFloat4(context);
}

}  // namespace

ColorFilterResource::ColorFilterResource() {
  FilterShaders::load(correct, "colorCorrect");
  Filter::createConstant(constant);
}

ColorFilter::ColorFilter() : ResourceFilter(L"色調補正") {
  filterObject = true;
  label = kCategory;
  // Holds because filterVideo only samples the picture and draws into a new image; drawing into
  // the picture would break it.
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> ColorFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  ColorFilterResource& r = resource();
  const float c = valueOf(contrast, context) * 0.01f;
  // The offset that goes with the factor c: x * c + bright leaves 0.5 in place at brightness 100
  // whatever the contrast. Contrast 100 gives 0, and contrast 200 gives -0.5, where 0.5 * 2 - 0.5
  // is 0.5 again.
  const float bright = (valueOf(brightness, context) * 0.01f - 1.5f) * c + 0.5f;
  const float h = valueOf(hue, context) * 0.017453292f;
  const float l = valueOf(luminance, context) * 0.01f;
  const float k = valueOf(chroma, context) * 0.01f;
  r.constant.set(0, bright);
  r.constant.set(4, c);
  r.constant.set(8, h);
  r.constant.set(12, l);
  r.constant.set(16, k);
  // Passed as int32_t because a shader constant takes four bytes, where a C++ bool usually has
  // one.
  r.constant.set(20, int32_t{saturate.value ? 1 : 0});
  // 1 only when hue, luminance or chroma differs from neutral. The exact comparison works since
  // 100 * 0.01f rounds to exactly 1.
  r.constant.set(24, int32_t{h != 0 || l != 1 || k != 1 ? 1 : 0});
  r.constant.upload();
  auto output = Filter::newImage(picture->width, picture->height);
  r.correct.drawResourceFromResource(*output, *picture, r.constant.buffer.get(), nullptr);
  return output;
}

GradationFilterResource::GradationFilterResource() {
  FilterShaders::load(gradient, "gradation");
  Filter::createConstant(constant);
}

GradationFilter::GradationFilter()
    : MoveXYAnchorEffect(L"グラデーション", EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video),
      blend(items, L"合成モード", 0, BlendMode::choiceList()),
      shape(items, L"形状", 0, shapeList()) {
  filterObject = true;
  label = kCategory;
  coordinates = &center;
  // Without an end colour the gradient runs from the start colour to transparent.
  endColor.none = true;
}

void GradationFilter::createResource() { resource_ = std::make_shared<GradationFilterResource>(); }

// Takes the prototype's shaders and constant buffer by reference count instead of loading them
// again. A prototype of another type leaves resource_ as it was.
void GradationFilter::shareResource(const EffectBase& prototype) {
  if (const auto* source = dynamic_cast<const GradationFilter*>(&prototype)) resource_ = source->resource_;
}

std::shared_ptr<Media::ResourceBuffer> GradationFilter::filterVideo(EffectContext& context,
                                                                    std::shared_ptr<Media::ResourceBuffer> picture) {
  // Either createResource or shareResource has to run before the first picture.
  if (!resource_) throw System::makeException("Effect::ResourceFilter::resource", "filter resource not created.");
  GradationFilterResource& r = *resource_;
  const int32_t mode = blend.value;
  const int32_t type = shape.value;
  const float a = static_cast<float>(angle.getValue(context) * 3.141592653589793 / 180.0);
  const std::array<float, 4> col0 = colorOrNone(startColor, context);
  const std::array<float, 4> col1 = colorOrNone(endColor, context);
  const float w = static_cast<float>(picture->width);
  const float h = static_cast<float>(picture->height);
  const float range = valueOf(width, context);
  r.constant.set(0, col0);
  r.constant.set(16, col1);
  r.constant.set(
      32, std::array<float, 2>{-(w * 0.5f + valueOf(centerX, context)), -(h * 0.5f + valueOf(centerY, context))});
  // Angle 0 gives (0, -1), pointing up, and 90 gives (1, 0).
  r.constant.set(40, std::array<float, 2>{std::sin(a), -std::cos(a)});
  // The linear shape gets one pixel more, so its width 0 is still a transition of 1; the other
  // shapes take the width as set.
  r.constant.set(48, type == 0 ? range + 1 : range);
  r.constant.set(52, type);
  r.constant.upload();
  // Drawn apart from the picture, so that strength and blend mode apply to the finished gradient.
  auto gradient = Filter::newImage(picture->width, picture->height);
  r.gradient.drawResource(*gradient, r.constant.buffer.get(), nullptr);

  const float s = valueOf(strength, context) * 0.01f;
  Shader::ConstantBufferCopy<16>& shared = Filter::sharedConstant();
  Shader::ShaderList& shaders = Filter::builtinShaders();
  // Plain blending is left to the blend state, which needs no copy of the picture.
  if (mode == 0) {
    shared.set(0, s);
    shared.upload();
    shaders.copyAlpha.drawResourceFromResource(*picture, *gradient, shared.buffer.get(),
                                               Filter::blendState(Filter::kBlendOverInside));
  } else {
    // The blend modes compute from the colour below, and a texture cannot be read while it is the
    // render target, so the shader reads a copy made before the draw.
    const std::shared_ptr<Media::ResourceBuffer> below = Filter::copyOf(*picture);
    // The shared buffer has another layout here: the mode comes first and the strength moves to
    // offset 4.
    shared.set(0, mode);
    shared.set(4, s);
    shared.upload();
    // drawResourceFromTwo takes no constant buffer, so it has to be bound beforehand.
    Filter::bindConstant(shared.buffer.get());
    shaders.blendFrame.drawResourceFromTwo(*picture, *gradient, *below, Filter::blendState(Filter::kBlendOverInside));
  }
  return picture;
}

MonochromeFilterResource::MonochromeFilterResource() {
  FilterShaders::load(monochrome, "monochrome");
  Filter::createConstant(constant);
}

MonochromeFilter::MonochromeFilter() : ResourceFilter(L"単色化") {
  filterObject = true;
  label = kCategory;
  readsPictureOnly = true;
}

std::shared_ptr<Media::ResourceBuffer> MonochromeFilter::filterVideo(EffectContext& context,
                                                                     std::shared_ptr<Media::ResourceBuffer> picture) {
  auto output = Filter::newImage(picture->width, picture->height);
  MonochromeFilterResource& res = resource();
  const float s = valueOf(strength, context) * 0.01f;
  const std::array<float, 4> c = color.toFloat4(context);
  // One weight per channel, in the order of toYuv: strength 50 gives (0.5, 0.5, 0.5, 0). Keeping
  // the luminance sets the first to 0, so only the two colour differences move towards the colour.
  res.constant.set(0, std::array<float, 4>{keepLuminance.value ? 0.0f : s, s, s, 0.0f});
  res.constant.set(16, toYuv(c[0], c[1], c[2]));
  res.constant.upload();
  res.monochrome.drawResourceFromResource(*output, *picture, res.constant.buffer.get(), nullptr);
  return output;
}

ExpandedColorFilter::ExpandedColorFilter() : VideoFilter(L"拡張色設定") {
  filterObject = true;
  label = kCategory;
}

// Reads neither the context nor the pixels; the same image goes on to the caller.
std::shared_ptr<Media::ResourceBuffer> ExpandedColorFilter::filterVideo(
    EffectContext&, std::shared_ptr<Media::ResourceBuffer> picture) {
  return picture;
}

}  // namespace Effect
