/*
 * Replaces the frame's content with a mix of the picture from before the change and the one after
 * it. preInputVideo requests the before picture and controlVideo later takes it, while the frame
 * itself holds the after picture. controlVideo gathers the items into one parameter block and runs
 * either a function from the table, chosen by the type value, or wipe, which blends through a
 * mask. Progress t runs from the before picture at 0 to the after picture at 1. The functions draw
 * into the frame in place, so those that clear or cover it must first keep a copy of the after
 * picture.
 */
#include "effects/objects/SceneChange.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/EffectService.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/FilterPass.h"
#include "effects/objects/ObjectShaders.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/TransitionList.h"
#include "graphics/WipeMask.h"
#include "project/Object.h"
#include "project/UpdateSection.h"
#include "render/RenderObject.h"
#include "render/TransitionPicture.h"

namespace Effect {

namespace {

using Params = SceneChange::SceneChangeParams;
using Define = SceneChange::SceneChangeDefine;

constexpr const wchar_t* kName = L"シーンチェンジ";
constexpr size_t kBlendReplace = 4;     // drawn pixels replace, discarded ones leave the frame
constexpr size_t kBlendWipe = 5;        // before x (1 - mask) + frame x mask
constexpr size_t kBlendWipeInvert = 6;  // before x mask + frame x (1 - mask)
constexpr size_t kBlendFactorMix = 21;  // source x (1 - factor) + frame x factor

Media::GraphicsResourceRegistry& registry() { return Media::GraphicsResourceRegistry::get(); }
Shader::ShaderList& shaders() { return *Media::BuiltinShaders::get().shaders; }

uint32_t frameWidth(const Params& p) { return p.frame.width; }
uint32_t frameHeight(const Params& p) { return p.frame.height; }

// The after picture, kept before the frame is drawn over.
std::shared_ptr<Media::ResourceBuffer> keepAfter(Params& p) { return p.frame.createResourceBuffer(true); }

// The picture over the whole frame, texel for texel.
void copyOver(Media::RenderBuffer& frame, Media::ResourceBuffer& picture) {
  shaders().copy.drawRenderFromResource(frame, picture, nullptr, Filter::blendState(kBlendReplace));
}

// The picture a transition moves: the before picture over the after one, or, inverted, the after
// picture (kept in `after`) over the before one, which is put in place first.
Media::ResourceBuffer* movingPicture(Params& p, std::shared_ptr<Media::ResourceBuffer>& after) {
  if (!p.invert) return &p.before;
  // The copy must come first, as the next line overwrites the frame. The returned pointer is owned
  // by `after`, so the caller has to hold that until the draw is done.
  after = keepAfter(p);
  copyOver(p.frame, p.before);
  return after.get();
}

// Wipes the frame to transparent black and with it the after picture, so keepAfter has to run
// earlier.
void clearFrame(Params& p) {
  const float clear[4] = {0, 0, 0, 0};
  p.frame.Direct3D.context->clearRenderTargetView(p.frame.createRenderTargetView(), clear);
}

// frame = picture x (1 - factor) + frame x factor, colour and alpha.
void crossFadeDraw(Media::RenderBuffer& frame, Media::ResourceBuffer& picture, float factor) {
  const float f[4] = {factor, factor, factor, factor};
  registry().copyShader().drawRenderFromResourceBlend(frame, picture, f, Filter::blendState(kBlendFactorMix));
}

// Inverted, the movement runs backwards: t 0.25 gives 0.75, so the after picture returns from its
// end position into place.
float progressOf(const Params& p) { return p.invert ? 1 - p.t : p.t; }

// The stripe count of the slice and random-line transitions: at most half the frame's height.
uint32_t stripes(const Params& p) {
  // Compared as signed numbers, so that a negative count is not taken for a huge one. A frame 1080
  // high limits 1000 stripes to 540, and a count of 0 becomes 1.
  const int32_t half = static_cast<int32_t>(frameHeight(p) / 2);
  return static_cast<uint32_t>(half < p.divide ? half : std::max(p.divide, 1));
}

// The picture moved by the offset (input at pixel + offset), discarded outside it.
void offsetDraw(Params& p, Media::ResourceBuffer& picture, int32_t dx, int32_t dy) {
  // slice, randomLine and this function write to the same shared buffer, so the values are set and
  // uploaded anew for every draw.
  Shader::ConstantBufferCopy<16>& constant = registry().sharedConstant();
  const int32_t offset[2] = {dx, dy};
  constant.set(0, offset);
  constant.upload();
  p.resource.offset.drawRenderFromResource(p.frame, picture, constant.buffer.get(), Filter::blendState(kBlendReplace));
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so opposite directions move by equal amounts.
int32_t roundAway(float v) { return static_cast<int32_t>(std::roundf(v)); }

void crossFade(Params& p, const Define&) { crossFadeDraw(p.frame, p.before, p.t); }

void fade(Params& p, const float (&color)[4]) {
  // Two cross-fades in a row: at t 0.25 the before picture and the colour are mixed half and half,
  // at t 0.75 the colour and the after picture.
  const float s = 2 * p.t;
  if (s < 1) {
    p.frame.Direct3D.context->clearRenderTargetView(p.frame.createRenderTargetView(), color);
    crossFadeDraw(p.frame, p.before, s);
  } else {
    // In the second half the before picture is no longer needed, so its buffer serves as the sheet
    // of plain colour that fades off the after picture.
    p.before.clear(color);
    crossFadeDraw(p.frame, p.before, s - 1);
  }
}

void slice(Params& p, const Define&) {
  const float x = progressOf(p);
  const uint32_t divide = stripes(p);
  // Whole pixels, cut off rather than rounded: a width of 1920 at progress 0.25 gives 480. The
  // vertical option moves the offset to the other axis.
  const uint32_t offsetX = p.vertical ? 0 : static_cast<uint32_t>(std::trunc(static_cast<float>(frameWidth(p)) * x));
  const uint32_t offsetY = p.vertical ? static_cast<uint32_t>(std::trunc(static_cast<float>(frameHeight(p)) * x)) : 0;
  Shader::ConstantBufferCopy<16>& constant = registry().sharedConstant();
  const uint32_t values[3] = {offsetX, offsetY, divide};
  constant.set(0, values);
  constant.upload();
  std::shared_ptr<Media::ResourceBuffer> after;
  Media::ResourceBuffer* source = movingPicture(p, after);
  p.resource.slice.drawRenderFromResource(p.frame, *source, constant.buffer.get(), Filter::blendState(kBlendReplace));
}

void randomLine(Params& p, const Define&) {
  const uint32_t d = stripes(p);
  Shader::ConstantBufferCopy<16>& constant = registry().sharedConstant();
  constant.set(0, p.t);
  // One of the two counts is zero, and that tells the shader the direction. The pair sits at
  // offset 4, directly behind the float t.
  const uint32_t divides[2] = {p.vertical ? d : 0, p.vertical ? 0 : d};
  constant.set(4, divides);
  constant.upload();
  Platform::Gpu::Buffer* buffer = constant.buffer.get();
  // Bound by hand because the two-source draw below is not given a constant buffer.
  p.frame.Direct3D.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  Media::ResourceBuffer* random = registry().uniformNoiseTable();
  // Without the noise table the frame stays as it is and shows the after picture.
  if (!random) return;
  p.resource.randomLine.drawRenderFromTwo(p.frame, p.before, *random, Filter::blendState(kBlendReplace));
}

void slide(Params& p, const Define&) {
  const float x = progressOf(p);
  const float W = static_cast<float>(frameWidth(p)), H = static_cast<float>(frameHeight(p));
  const float a = static_cast<float>(p.angle) * std::numbers::pi_v<float> / 180;
  const float c = std::cos(a), s = std::sin(a);
  float m = 0, l = 0;
  // The shortest shift along the angle that takes a picture out of the frame.
  if (std::abs(H * c) > std::abs(W * s)) {
    m = c > 0 ? W : -W;
    l = W * s / std::abs(c);
  } else {
    m = H * c / std::abs(s);
    l = s > 0 ? H : -H;
  }
  std::shared_ptr<Media::ResourceBuffer> after;
  Media::ResourceBuffer* source = movingPicture(p, after);
  // The offset is added to the position that is read, so a positive value moves the picture left
  // or up.
  offsetDraw(p, *source, roundAway(m * x), roundAway(l * x));
}

void push(Params& p, const Define&) {
  const float W = static_cast<float>(frameWidth(p)), H = static_cast<float>(frameHeight(p));
  // The two pictures stay one frame size apart. With W = 1920 and t 0.25 the before picture has
  // offset 480 and the after picture -1440, so one leaves to the left as the other follows from
  // the right.
  float a = p.vertical ? 0 : W, b = p.vertical ? -H : 0;
  if (p.invert) {
    a = -a;
    b = -b;
  }
  const std::shared_ptr<Media::ResourceBuffer> after = keepAfter(p);
  clearFrame(p);
  offsetDraw(p, p.before, roundAway(a * p.t), roundAway(b * p.t));
  offsetDraw(p, *after, roundAway(a * (p.t - 1)), roundAway(b * (p.t - 1)));
}

void swap(Params& p, const Define&) {
  // Half a circle: the sideways shift is zero at both ends and greatest in the middle, at about a
  // third of the frame. Depth goes from 0 to 1024 for the before picture and from 1024 to 0 for
  // the after picture.
  const float angle = p.t * std::numbers::pi_v<float>;
  const float sn = std::sin(angle), cs = std::cos(angle);
  const float f = p.invert ? sn : -sn;
  const float dx = p.vertical ? 0 : f, dy = p.vertical ? -f : 0;
  const float m = static_cast<float>(p.vertical ? frameHeight(p) : frameWidth(p));
  const std::shared_ptr<Media::ResourceBuffer> after = keepAfter(p);
  clearFrame(p);
  OutputView a, b;
  a.x = -dx * m * 0.33f;
  a.y = -dy * m * 0.33f;
  a.z = (1 + cs) * 512;
  b.x = dx * m * 0.33f;
  b.y = dy * m * 0.33f;
  b.z = (1 - cs) * 512;
  // The farther one first.
  if (p.t < 0.5f) {
    p.effect.drawObjectToRender(a, p.frame, *after, false);
    p.effect.drawObjectToRender(b, p.frame, p.before, false);
  } else {
    p.effect.drawObjectToRender(b, p.frame, p.before, false);
    p.effect.drawObjectToRender(a, p.frame, *after, false);
  }
}

void shrinkTurn(Params& p, const Define&) {
  const float x = progressOf(p);
  OutputView view;
  // The squares make depth and fading start gently: halfway, z is 2048, the turn 180 degrees and
  // alpha still 0.75. At progress 0 the picture lies unchanged over the other one.
  view.z = x * x * 8192;
  view.rotationZ = 360 * x;
  view.alpha = 1 - x * x;
  std::shared_ptr<Media::ResourceBuffer> after;
  Media::ResourceBuffer* source = movingPicture(p, after);
  p.effect.drawObjectToRender(view, p.frame, *source, true);
}

void turn(Params& p, const Define&) {
  const std::shared_ptr<Media::ResourceBuffer> after = keepAfter(p);
  clearFrame(p);
  const float r = p.invert ? -180 * p.t : 180 * p.t;
  OutputView view;
  // The pictures are exchanged at 90 degrees, when the surface is seen edge-on. The extra 180
  // degrees bring the after picture to 360 at t 1, facing front and not mirrored.
  const bool first = p.t < 0.5f;
  (p.vertical ? view.rotationX : view.rotationY) = first ? r : r + 180;
  p.effect.drawObjectToRender(view, p.frame, first ? p.before : *after, true);
}

void cube(Params& p, const Define&) {
  // The side of the cube is the frame's extent across the turn axis, so that neighbouring faces
  // share an edge.
  const float e = static_cast<float>(p.vertical ? frameHeight(p) : frameWidth(p));
  const std::shared_ptr<Media::ResourceBuffer> after = keepAfter(p);
  clearFrame(p);
  const float k = p.invert ? -90.0f : 90.0f;
  // The turn axis lies at the cube's centre, half a side behind the frame.
  const auto viewAt = [&](float degrees) {
    OutputView view;
    view.z = e / 2;
    view.centerZ = e / 2;
    (p.vertical ? view.rotationX : view.rotationY) = degrees;
    return view;
  };
  // The face turned further away is drawn first and the other covers it. At t 0.25 the before face
  // stands at 22.5 degrees and the after face at -67.5.
  if (p.t < 0.5f) {
    p.effect.drawObjectToRender(viewAt((p.t - 1) * k), p.frame, *after, true);
    p.effect.drawObjectToRender(viewAt(p.t * k), p.frame, p.before, true);
  } else {
    p.effect.drawObjectToRender(viewAt(p.t * k), p.frame, p.before, true);
    p.effect.drawObjectToRender(viewAt((p.t - 1) * k), p.frame, *after, true);
  }
}

// Both blurs peak at the middle and switch from the before picture to the after picture there.
float blurPeak(const Params& p) { return 1 - std::abs(2 * p.t - 1); }

void radialBlur(Params& p, const Define&) {
  const float amount = blurPeak(p) * 80;
  std::shared_ptr<Media::ResourceBuffer> after;
  Media::ResourceBuffer* source = &p.before;
  // The source changes in the middle, where the blur is strongest and hides the switch; at t 0.25
  // the amount is 40.
  if (!(p.t < 0.5f)) {
    after = keepAfter(p);
    source = after.get();
  }
  OutputView view;
  const std::shared_ptr<Media::ResourceBuffer> result =
      EffectService::get().getDefaultEffect<BlurFilter>().radialBlur(*source, view, amount, 0, 0, true);
  if (result) copyOver(p.frame, *result);
}

void blurChange(Params& p, const Define&) {
  const int32_t size = roundAway(blurPeak(p) * 400);
  std::shared_ptr<Media::ResourceBuffer> source =
      p.t < 0.5f ? std::shared_ptr<Media::ResourceBuffer>(p.before.clone()) : keepAfter(p);
  const std::shared_ptr<Media::ResourceBuffer> result =
      EffectService::get().getDefaultEffect<BokashiFilter>().blur(std::move(source), size, 0, BokashiFilter::Clamp);
  if (result) copyOver(p.frame, *result);
}

}  // namespace

// ---- table and items ----

const std::vector<SceneChange::SceneChangeDefine>& SceneChange::defineTable() {
  // Static storage lets the lambdas below use the colours without capturing them.
  static const float black[4] = {0, 0, 0, 1};
  static const float white[4] = {1, 1, 1, 1};
  // The position of a row is the value stored in type, so inserting or reordering rows changes the
  // meaning of values already chosen. The flags name the items a transition uses.
  static const std::vector<SceneChangeDefine> table = {
      {L"クロスフェード", crossFade, 0},
      {L"暗転", [](Params& p, const Define&) { fade(p, black); }, 0},
      {L"ホワイトアウト", [](Params& p, const Define&) { fade(p, white); }, 0},
      {L"スライス", slice, kInvert | kDivide | kVertical},
      {L"ランダムライン", randomLine, kDivide | kVertical},
      {L"スライド", slide, kInvert | kAngle},
      {L"押し出し", push, kInvert | kVertical},
      {L"スワップ", swap, kInvert | kVertical},
      {L"縮小回転", shrinkTurn, kInvert},
      {L"回転", turn, kInvert | kVertical},
      {L"キューブ回転", cube, kInvert | kVertical},
      {L"放射ブラー", radialBlur, 0},
      {L"ぼかし", blurChange, 0},
  };
  return table;
}

std::shared_ptr<const EffectItemSelect::SharedList> SceneChange::buildTypeList() {
  // Built once, on the first call, and shared by later effects. The wipes are listed if the
  // graphics registry exists by then, under kWipeBase plus their key, which keeps them apart from
  // the row numbers.
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto made = std::make_shared<EffectItemSelect::SharedList>();
    made->translationContext = kName;
    const std::vector<SceneChangeDefine>& table = defineTable();
    for (size_t i = 0; i < table.size(); ++i) made->add(static_cast<int32_t>(i), table[i].name);
    if (const Media::GraphicsResourceRegistry* r = Media::GraphicsResourceRegistry::instance()) {
      for (const auto& [key, name] : r->transitions.names().entries()) made->add(kWipeBase + key, *name);
    }
    return made;
  }();
  return list;
}

int32_t SceneChange::flagsOf(int32_t value) {
  const std::vector<SceneChangeDefine>& table = defineTable();
  if (value >= 0 && value < static_cast<int32_t>(table.size())) return table[static_cast<size_t>(value)].flags;
  // Values outside the table are treated as mask wipes.
  return kWipeFlags;
}

SceneChange::SceneChange()
    : EffectBase(kName, EffectKind::Control, EffectMedia::Video, EffectMenuClass::SceneChange),
      type(items, L"種類", 0, buildTypeList()) {
  label = kName;
  flushCameraFirst = true;
  switchByLabel = true;
  type.reportsEvents = true;
  // The items come after "種類" in the list: they are declared after it.
}

std::shared_ptr<EffectBase> SceneChange::create() const { return std::make_shared<SceneChange>(); }

SceneChange::CommonResource::CommonResource() {
  ObjectShaders::load(slice, "sceneChangeSlice");
  ObjectShaders::load(offset, "sceneChangeOffset");
  ObjectShaders::load(randomLine, "sceneChangeRandomLine");
}

// Loads the shaders once for a prototype; shareResource lets further effects point to the same
// set. One of the two has to run before controlVideo, as resource() throws otherwise.
void SceneChange::createResource() { resource_ = std::make_shared<CommonResource>(); }

void SceneChange::shareResource(const EffectBase& prototype) {
  if (const auto* source = dynamic_cast<const SceneChange*>(&prototype)) resource_ = source->resource_;
}

SceneChange::CommonResource& SceneChange::resource() const {
  if (!resource_) throw System::makeException("Effect::SceneChange::resource", "filter resource not created.");
  return *resource_;
}

void SceneChange::updateItemState() {
  // No row of the table carries kBlur or kKeepAspect, and among the drawing functions wipe alone
  // reads those two values.
  const int32_t f = flagsOf(type.value);
  angle.disabled = !(f & kAngle);
  divide.disabled = !(f & kDivide);
  blur.disabled = !(f & kBlur);
  invert.disabled = !(f & kInvert);
  keepAspect.disabled = !(f & kKeepAspect);
  vertical.disabled = !(f & kVertical);
}

bool SceneChange::onItemEvent(EffectItemEvent& event) {
  if (event.kind != ItemEventKind::Changed) return false;
  // The event may come without a scope; it still counts as handled.
  if (event.scope) {
    // The panel is built again with the items the new choice enables.
    event.scope->relayout = true;
    event.scope->updateTimeSetting = true;
    event.scope->updateColorSetting = true;
    event.scope->resetSettingPanel = true;
  }
  return true;
}

// ---- rendering ----

float SceneChange::progress(const EffectContext& context) { return Render::transitionProgress(context); }

void SceneChange::preInputVideo(EffectContext& context) { Render::requestTransitionPicture(context.video()); }

void SceneChange::controlVideo(EffectContext& effectContext) {
  constexpr const char* kPlace = "Effect::SceneChange::controlVideo";
  Render::RenderObject& context = effectContext.video();
  // Done ahead of the early return, so both are gone from the view even if no transition is drawn.
  context.view.camera.reset();
  context.view.groupControl.reset();
  const std::unique_ptr<Media::ResourceBuffer> before = Render::takeTransitionPicture(context, kPlace);
  Media::RenderBuffer* frame = context.view.target;
  // Without a before picture the frame is left alone and shows the after picture at once.
  if (!before || !frame || !frame->texture) return;
  const auto rounded = [&](const EffectItemNumber& item) {
    return static_cast<int32_t>(std::lround(item.getValue(context)));
  };
  // Filled by position, so the order must match the fields of SceneChangeParams. The block refers
  // to the before picture and the frame, and is valid for this call.
  SceneChangeParams params{*this,           resource(),      *before,       *frame,         progress(context),
                           rounded(angle),  rounded(divide), rounded(blur), vertical.value, invert.value,
                           keepAspect.value};
  const std::vector<SceneChangeDefine>& table = defineTable();
  if (type.value >= kWipeBase || type.value < 0) {
    wipe(params, type.value - kWipeBase);
    return;
  }
  const SceneChangeDefine& row = table[static_cast<size_t>(type.value)];
  if (!row.function) {
    System::Log::warn(kPlace, "no scene change func");
    return;
  }
  row.function(params, row);
}

void SceneChange::wipe(SceneChangeParams& params, int32_t index) {
  // Inverted, the mask shrinks from full to nothing and marks where the before picture remains;
  // otherwise it grows and marks where the after picture shows. The blend state at the end has to
  // be swapped along with it.
  const float x = params.invert ? 1 - params.t : params.t;
  const Resource::TransitionEntry* entry =
      transitionList && index >= 0 ? transitionList->getTransition(index) : nullptr;
  std::shared_ptr<Media::ResourceBuffer> mask;
  if (entry) {
    mask = Media::createWipeMask(*entry, params.frame.width, params.frame.height, x, params.blur, params.keepAspect);
  }
  // Reached for an unknown or negative index, a missing list or a mask that could not be made; the
  // frame then keeps the after picture.
  if (!mask) {
    System::Log::warn("Effect::SceneChange::wipe", "no scene change mask");
    return;
  }
  // The before texel and the mask's coverage of the revealed part, blended as two sources.
  shaders().copyDual.drawRenderFromTwo(params.frame, params.before, *mask,
                                       Filter::blendState(params.invert ? kBlendWipeInvert : kBlendWipe));
}

}  // namespace Effect
