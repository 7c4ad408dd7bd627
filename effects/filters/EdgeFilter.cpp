/*
 * Turns a picture into its edge map, or bevels, borders, shadows or sharpens it on the GPU. A
 * filterVideo call typically reads its items for the context, fills a constant buffer at fixed
 * byte offsets, uploads it and draws into a new image. Where the border or the shadow makes the
 * picture larger, the view's centre in the context is shifted as well, so the object holds its
 * place on screen. The shaders and their constant buffers belong to a resource shared by the
 * instances of a class, so set, upload and draw must stay together within one call.
 */
#include "effects/filters/EdgeFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectContext.h"
#include "effect/EffectService.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "foundation/FileName.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

constexpr const wchar_t* kDecoration = L"装飾";

// The shadow and sharpen filters blur through this one default instance instead of carrying a blur
// of their own; range and edge mode go in as arguments.
BokashiFilter& sharedBlur() { return EffectService::get().getDefaultEffect<BokashiFilter>(); }

// The colour item as (r, g, b, 1) times k.
std::array<float, 4> colorOf(const EffectItemColor& item, const EffectContext& context, float k = 1) {
  std::array<float, 4> c = item.toFloat4(context);
  // Alpha is overwritten before the scaling, so it ends up as k and the result is premultiplied:
  // white at k = 0.4 gives 0.4 in all four components.
  c[3] = 1;
  for (float& v : c) v *= k;
  return c;
}

}  // namespace

// ---- EdgeFilter ----

EdgeResource::EdgeResource() {
  // The three shaders share one constant layout, so filterVideo fills it the same way whichever it
  // draws with.
  FilterShaders::load(color, "edgeColor");
  FilterShaders::load(luminance, "edgeLuminance");
  FilterShaders::load(alpha, "edgeAlpha");
  Filter::createConstant(constant);
}

EdgeFilter::EdgeFilter() : ResourceFilter(L"エッジ抽出") {
  filterObject = true;
  label = L"抽出";
  // onItemEvent depends on hearing about these two checks to keep them exclusive.
  luminanceEdge.reportsEvents = true;
  alphaEdge.reportsEvents = true;
}

std::shared_ptr<Media::ResourceBuffer> EdgeFilter::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  EdgeResource& r = resource();
  r.constant.set(0, colorOf(color, context));
  // Percent to fraction: a threshold of -100 to 100 becomes -1 to 1, and a strength of 1000
  // becomes 10.
  r.constant.set(16, static_cast<float>(threshold.getValue(context) * 0.01));
  r.constant.set(20, static_cast<float>(strength.getValue(context) * 0.01));
  r.constant.upload();
  // Luminance wins if both checks are on, and with both off the edges are taken from the colour.
  Media::PixelShader& shader = luminanceEdge.value ? r.luminance : alphaEdge.value ? r.alpha : r.color;
  auto output = Filter::newPassImage(picture->width, picture->height);
  shader.drawResourceFromResource(*output, *picture, r.constant.buffer.get(), nullptr);
  return output;
}

bool EdgeFilter::onItemEvent(EffectItemEvent& event) {
  if (event.kind != ItemEventKind::Changed) return false;
  // Both can be on only just after one was switched on; the one named by the event stays and the
  // other gives way. If neither raised the event, both keep their values and filterVideo's order
  // decides.
  if (luminanceEdge.value && alphaEdge.value) {
    if (event.item == &luminanceEdge) alphaEdge.value = false;
    if (event.item == &alphaEdge) luminanceEdge.value = false;
    if (event.scope) event.scope->updateSettingValue = true;
  }
  return true;
}

// ---- BevelFilter ----

BevelResource::BevelResource() {
  FilterShaders::load(bevel, "bevel");
  Filter::createConstant(constant);
}

BevelFilter::BevelFilter() : ResourceFilter(L"凸エッジ") { label = kDecoration; }

std::shared_ptr<Media::ResourceBuffer> BevelFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  // Degrees to radians with the sign turned: 45 gives about -0.785, so the step is (-0.707,
  // 0.707).
  const float a = static_cast<float>(angle.getValue(context)) * -0.017453292f;
  // The bevel reaches at most half way into the picture: a width of 4 on a picture 6 pixels wide
  // gives 3 samples.
  const int32_t samples = std::min({Filter::roundedValue(width, context), static_cast<int32_t>(picture->width / 2),
                                    static_cast<int32_t>(picture->height / 2)});
  // This also covers a picture one pixel wide or high, whose half is 0, and keeps the depth below
  // from dividing by zero.
  if (samples <= 0) return picture;
  BevelResource& r = resource();
  r.constant.set(0, std::sin(a));
  r.constant.set(4, std::cos(a));
  // The depth is divided among the samples, so a wider bevel does not get stronger: height 1 over
  // 4 samples gives 0.125 each.
  r.constant.set(8, static_cast<float>(height.getValue(context)) * 0.5f / static_cast<float>(samples));
  r.constant.set(12, samples);
  r.constant.upload();
  auto output = Filter::newPassImage(picture->width, picture->height);
  r.bevel.drawResourceFromResource(*output, *picture, r.constant.buffer.get(), nullptr);
  return output;
}

// ---- BorderFilter ----

BorderResource::BorderResource() {
  FilterShaders::load(color, "borderColor");
  FilterShaders::load(colorSampled, "borderColorSampled");
  FilterShaders::load(pattern, "borderPattern");
  FilterShaders::load(patternSampled, "borderPatternSampled");
  Filter::createConstant(constant);
}

BorderFilter::BorderFilter() : ResourceFilter(L"縁取り") { label = kDecoration; }

std::shared_ptr<Media::ResourceBuffer> BorderFilter::filterVideo(EffectContext& context,
                                                                 std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t e = Filter::roundedValue(size, context);
  // Leaving here also protects the reciprocal of e further down.
  if (e == 0) return picture;
  const std::shared_ptr<Media::ResourceBuffer> p = pattern.getImage(context, false);
  // A pattern that is absent or has no area falls back to the border colour.
  const bool patterned = p && p->width > 0 && p->height > 0;
  const int32_t softness = Filter::roundedValue(blur, context);
  const uint32_t w = picture->width;
  const uint32_t h = picture->height;
  // The border grows the picture by e on every side, within the size limit; the picture keeps
  // the middle of what is left.
  auto border = Filter::newPassImage(w + 2 * static_cast<uint32_t>(e), h + 2 * static_cast<uint32_t>(e));
  const int32_t left = (static_cast<int32_t>(border->width) - static_cast<int32_t>(w)) / 2;
  const int32_t top = (static_cast<int32_t>(border->height) - static_cast<int32_t>(h)) / 2;
  BorderResource& r = resource();
  r.constant.set(0, colorOf(color, context));
  r.constant.set(52, left);
  r.constant.set(56, top);
  if (e <= kDirectLimit) {
    // In the direct case offsets are whole pixels: border pixel (left, top) maps to picture pixel
    // (0, 0).
    r.constant.set(16, static_cast<float>(-left));
    r.constant.set(20, static_cast<float>(-top));
    r.constant.set(40, e);
    r.constant.set(44, 1.0f / static_cast<float>(e));
    // Softness is a percentage of the size, with one pixel added: size 5 at 5 percent gives 1.25,
    // stored squared as 1.5625.
    const float limit = static_cast<float>(e * softness) / 100.0f + 1;
    r.constant.set(48, limit * limit);
    r.constant.upload();
    if (patterned) {
      Filter::bindConstant(r.constant.buffer.get());
      r.pattern.drawResourceFromTwo(*border, *picture, *p, nullptr);
    } else {
      r.color.drawResourceFromResource(*border, *picture, r.constant.buffer.get(), nullptr);
    }
  } else {
    // Large borders take wider steps instead of more samples. m is the reduction factor and o the
    // steps per side, which never exceeds kDirectLimit. For e = 100, m is 3 and o is 34; the reach
    // of 104 pixels is then covered in steps of about 3.06 pixels.
    const int32_t m = e / kDirectLimit + 1;
    const int32_t o = (e + e / kDirectLimit + 1) / m;
    const float u = 1.0f / static_cast<float>(w);
    const float v = 1.0f / static_cast<float>(h);
    const float spread = static_cast<float>(2 * (m - 1) + e);
    const float stepX = spread * u / static_cast<float>(o);
    const float stepY = spread * v / static_cast<float>(o);
    // Here offsets are in texture coordinates, hence u and v, and start o steps before the pixel's
    // own place, at the corner of the sampled area.
    r.constant.set(16, -static_cast<float>(left) * u - static_cast<float>(o) * stepX);
    r.constant.set(20, -static_cast<float>(top) * v - static_cast<float>(o) * stepY);
    r.constant.set(24, stepX);
    r.constant.set(28, stepY);
    r.constant.set(32, u);
    r.constant.set(36, v);
    r.constant.set(40, o);
    r.constant.set(44, 1.0f / static_cast<float>(o));
    const float limit = static_cast<float>(o * softness) / 100.0f + 1;
    r.constant.set(48, limit * limit);
    Filter::bindSampler(0);
    // The draw takes two images. With a pattern the second is the pattern, so the picture itself
    // is sampled at full size; without one, the reduced picture is sampled and the full one is
    // laid on top.
    if (patterned) {
      r.constant.upload();
      Filter::bindConstant(r.constant.buffer.get());
      r.patternSampled.drawResourceFromTwo(*border, *picture, *p, nullptr);
    } else {
      const std::shared_ptr<Media::ResourceBuffer> reduced = BokehFilter::reduce(*picture, m);
      // reduce drew with the shared constant: ours goes up after it.
      r.constant.upload();
      Filter::bindConstant(r.constant.buffer.get());
      r.colorSampled.drawResourceFromTwo(*border, *reduced, *picture, nullptr);
    }
  }
  // With even growth the centre stays put. If the size limit leaves a growth of 5, left is 2 and
  // the centre moves by half a pixel.
  Filter::keepOnScreen(context, *border, w, h, left, top);
  return border;
}

// Requests the image with the same arguments that filterVideo later fetches it with.
void BorderFilter::preInputVideo(EffectContext& context) { pattern.requestImage(context, false); }

bool BorderFilter::acceptDropFile(const std::wstring& path) {
  // Index 0 means that no entry of the filter matches the path; the current pattern is then kept.
  if (System::FileName::findFilterIndex(pattern.filter.c_str(), path) == 0) return false;
  pattern.setFilePath(path);
  return true;
}

bool BorderFilter::isReferenceScene(const Edit::Scene& scene) {
  // A negative index means no scene, so it must not be compared with an id.
  return pattern.scene >= 0 && pattern.scene == scene.id;
}

int32_t BorderFilter::getReferenceScene() { return pattern.scene >= 0 ? pattern.scene : -1; }

bool BorderFilter::getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) {
  // The incoming time is ignored, as a pattern scene is not stretched. At rate 30000 and scale
  // 1001, frame 30 is at 1.001 seconds.
  time = static_cast<double>(frame) * scene.videoScale / scene.videoRate;
  return true;
}

// ---- DropShadowFilter ----

DropShadowResource::DropShadowResource() {
  FilterShaders::load(over, "shadowOver");
  Filter::createConstant(constant);
}

DropShadowFilter::DropShadowFilter() : ResourceFilter(L"ドロップシャドウ") { label = kDecoration; }

std::shared_ptr<Media::ResourceBuffer> DropShadowFilter::filterVideo(EffectContext& context,
                                                                     std::shared_ptr<Media::ResourceBuffer> picture) {
  const std::array<float, 4> shade = colorOf(color, context, static_cast<float>(density.getValue(context) * 0.01));
  const int32_t spread = Filter::roundedValue(blur, context);
  const int32_t dx = Filter::roundedValue(x, context);
  const int32_t dy = Filter::roundedValue(y, context);
  BokashiFilter::Placement placement;
  if (separate.value) {
    const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
    Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
    std::shared_ptr<Media::ResourceBuffer> shadow = Filter::newPassImage(picture->width, picture->height);
    // The shared constant is filled and drawn with at once, before the blur runs passes of its
    // own.
    constant.set(0, shade);
    constant.upload();
    builtins.shaders->alphaColor.drawResourceFromResource(*shadow, *picture, constant.buffer.get(), nullptr);
    if (spread > 0) shadow = sharedBlur().blur(std::move(shadow), spread, 0, BokashiFilter::Grow, &placement);
    Render::RenderObject& video = context.video();
    if (Media::RenderBuffer* target = context.view.target) {
      // The offset applies to the shadow alone. The picture returned below still goes through this
      // view, so its position has to be put back.
      const float savedX = context.view.x, savedY = context.view.y;
      context.view.x += static_cast<float>(dx);
      context.view.y += static_cast<float>(dy);
      video.applyPartialFilter(*target, shadow);
      context.view.x = savedX;
      context.view.y = savedY;
    }
    return picture;
  }
  // The shadow is the blurred picture's alpha in the shadow colour: the blur takes the picture
  // itself, and the colour is put on where the picture is laid over it.
  const std::shared_ptr<Media::ResourceBuffer> blurred =
      spread > 0 ? sharedBlur().blur(picture, spread, 0, BokashiFilter::Grow, &placement) : picture;
  // The picture's place in the blurred shadow: the blur's growth, as far as the size limit let it.
  const int32_t inX = placement.left;
  const int32_t inY = placement.top;
  auto output = Filter::newPassImage(static_cast<uint32_t>(std::abs(dx)) + blurred->width,
                                     static_cast<uint32_t>(std::abs(dy)) + blurred->height);
  // The output's corner is the upper left of both layers, so neither gets a negative position.
  // With offset (-40, 24), no blur and a 200 x 100 picture, the output is 240 x 124, the shadow
  // lies at (0, 24) and the picture at (40, 0); the view's centre then moves by (20, -12).
  const int32_t shadowX = std::max(dx, 0);
  const int32_t shadowY = std::max(dy, 0);
  const int32_t objectX = shadowX - dx + inX;
  const int32_t objectY = shadowY - dy + inY;
  DropShadowResource& r = resource();
  r.constant.set(0, shade);
  r.constant.set(16, objectX);
  r.constant.set(20, objectY);
  r.constant.set(24, shadowX);
  r.constant.set(28, shadowY);
  r.constant.upload();
  // drawResourceFromTwo takes no constant buffer, so it is bound by hand first.
  Filter::bindConstant(r.constant.buffer.get());
  r.over.drawResourceFromTwo(*output, *picture, *blurred, nullptr);
  // The object keeps its place on screen: the centre moves to where the picture's centre went.
  Filter::keepOnScreen(context, *output, picture->width, picture->height, objectX, objectY);
  return output;
}

// ---- ShapeFilter ----

SharpenResource::SharpenResource() { FilterShaders::load(sharpen, "sharpen"); }

ShapeFilter::ShapeFilter() : ResourceFilter(L"シャープ") {
  filterObject = true;
  label = L"加工";
}

std::shared_ptr<Media::ResourceBuffer> ShapeFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t r = Filter::roundedValue(range, context);
  const auto level = static_cast<float>(strength.getValue(context) * 0.01);
  // The blur's last pass takes the mask where it can; otherwise a pass of its own follows the blur.
  if (std::shared_ptr<Media::ResourceBuffer> sharpened = sharedBlur().sharpen(picture, r, level)) return sharpened;
  // The blur writes images of its own and leaves its input as it was: it reads the picture itself.
  std::shared_ptr<Media::ResourceBuffer> blurred = sharedBlur().blur(picture, r, 0, BokashiFilter::Clamp);
  // The blur was asked to clamp, not to grow, so picture, blur and output are laid over each other
  // without an offset.
  auto output = Filter::newPassImage(picture->width, picture->height);
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  // Set only after the blur, since other passes write to this shared buffer too.
  constant.set(0, level);
  constant.upload();
  Filter::bindConstant(constant.buffer.get());
  resource().sharpen.drawResourceFromTwo(*output, *picture, *blurred, nullptr);
  return output;
}

}  // namespace Effect
