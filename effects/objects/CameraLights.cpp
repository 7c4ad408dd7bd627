/*
 * Adds lights to a camera's frame, lays a glow over its bright parts and sets per-object drawing
 * options. The two light effects turn their items into fixed-layout records before the objects are
 * drawn and append them to the view's target buffer. The bloom works later on the same buffer,
 * reading the picture and adding blurred copies back to it. The last two effects don't touch
 * pixels: they return the picture unchanged and leave their settings in the context's view.
 */
#include "effects/objects/CameraLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/BuiltinShaders.h"
#include "graphics/ResourceBuffer.h"
#include "project/UpdateSection.h"
#include "render/RenderMatrices.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

constexpr float kDegree = 0.017453292f;
constexpr size_t kBlendAddByFactor = 14;

// Built on first use and then shared by every caller. The numbers are stored values rather than
// list positions, and CameraOption passes the chosen one directly to the view.
std::shared_ptr<const EffectItemSelect::SharedList> facingList() {
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto l = std::make_shared<EffectItemSelect::SharedList>();
    l->add(0, L"標準");
    l->add(3, L"カメラの方を向く");
    return l;
  }();
  return list;
}

// Byte layout: type at 0, position or direction at 4, colour at 16, and the range twice, at 32 and
// 36. The bytes after that stay zero. Whatever reads the records depends on these offsets.
Media::RenderBuffer::LightRecord packRecord(int32_t type, const float pos[3], const float col[4], float range) {
  Media::RenderBuffer::LightRecord record{};
  std::memcpy(record.data(), &type, 4);
  std::memcpy(record.data() + 4, pos, 12);
  std::memcpy(record.data() + 16, col, 16);
  std::memcpy(record.data() + 32, &range, 4);
  std::memcpy(record.data() + 36, &range, 4);
  return record;
}

void appendLight(EffectContext& context, const Media::RenderBuffer::LightRecord& record) {
  if (Media::RenderBuffer* frame = context.video().view.target) frame->addLight(record);
}

}  // namespace

// ---- 並行光源 ----

CameraLight::CameraLight() : CameraFilter(L"並行光源(カメラ制御)", EffectMedia::CameraLight) {
  // Makes a change of the shadow switch reach onItemEvent. The call below then brings the range
  // item into line with the switch's initial value.
  shadow.reportsEvents = true;
  updateItemState();
}

Media::RenderBuffer::LightRecord CameraLight::makeRecord(const EffectContext& context) const {
  const float a = -static_cast<float>(latitude.getValue(context)) * kDegree;
  const float b = -static_cast<float>(longitude.getValue(context)) * kDegree;
  const float t = static_cast<float>(tilt.getValue(context)) * kDegree;
  // A vector is multiplied from the left, so latitude turns first, then longitude, then tilt. With
  // all three at 0 the direction stays (0, 0, -1).
  const System::Matrix4 m =
      Render::Matrices::rotationX(a) * Render::Matrices::rotationY(b) * Render::Matrices::rotationZ(t);
  const System::Vector4 d = System::transform({0, 0, -1, 1}, m);
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const float pos[3] = {d.x / length, d.y / length, d.z / length};
  const float k = static_cast<float>(brightness.getValue(context) / 100);
  const std::array<float, 4> c = color.toFloat4(context);
  // The fourth component is what the brightness leaves over: 70 percent gives colours times 0.7
  // and 0.3 here, while 150 percent gives 1.5 and 0, as it can't go negative.
  const float col[4] = {c[0] * k, c[1] * k, c[2] * k, std::max(1 - k, 0.0f)};
  // Type 2 is a directional light with shadows, 1 one without; the ambient light uses 0.
  return packRecord(shadow.value ? 2 : 1, pos, col, static_cast<float>(shadowRange.value));
}

void CameraLight::preInputVideo(EffectContext& context) { appendLight(context, makeRecord(context)); }

void CameraLight::updateItemState() { shadowRange.disabled = !shadow.value; }

bool CameraLight::onItemEvent(EffectItemEvent& event) {
  if (event.kind != ItemEventKind::Changed) return false;
  // The shadow switch enables or disables another item, so the whole settings panel has to be laid
  // out again.
  if (event.scope) {
    event.scope->relayout = true;
    event.scope->updateTimeSetting = true;
    event.scope->updateColorSetting = true;
    event.scope->resetSettingPanel = true;
  }
  return true;
}

// ---- 環境光 ----

CameraLightAmbient::CameraLightAmbient() : CameraFilter(L"環境光(カメラ制御)", EffectMedia::CameraLight) {}

Media::RenderBuffer::LightRecord CameraLightAmbient::makeRecord(const EffectContext& context) const {
  const float k = static_cast<float>(brightness.getValue(context) / 100);
  const std::array<float, 4> c = color.toFloat4(context);
  const float pos[3] = {0, 0, 0};
  const float col[4] = {c[0] * k, c[1] * k, c[2] * k, 0};
  // An ambient light has no direction or reach, so position and range are zero.
  return packRecord(0, pos, col, 0);
}

void CameraLightAmbient::preInputVideo(EffectContext& context) { appendLight(context, makeRecord(context)); }

// ---- ライトブルーム ----

CameraLightBloomResource::CameraLightBloomResource() { blur.createResource(); }

CameraLightBloom::CameraLightBloom() : ResourceFilter(L"ライトブルーム(カメラ制御)", EffectMedia::CameraLight) {}

std::shared_ptr<Media::ResourceBuffer> CameraLightBloom::blurPair(std::shared_ptr<Media::ResourceBuffer> r, int32_t n) {
  // Small spreads divide down to a radius of 0; the picture then passes through unblurred.
  if (n <= 0) return r;
  return resource().blur.blurBox(std::move(r), n, BokashiFilter::Fade);
}

void CameraLightBloom::controlVideo(EffectContext& context) {
  Media::RenderBuffer* frame = context.video().view.target;
  if (!frame) return;
  const double b = strength.getValue(context) / 100;
  const auto d = static_cast<int32_t>(std::lround(spread.getValue(context)));
  // The negated comparison also stops on a strength that is not a number.
  if (!(b > 0) || d <= 0) return;
  const uint32_t w = std::min(frame->width, Media::ResourceBuffer::kMaxSize);
  const uint32_t h = std::min(frame->height, Media::ResourceBuffer::kMaxSize);
  // The registry's shared constant, bright-pass and copy shaders: the built-in shader set.
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  Shader::ShaderList& shaders = *builtins.shaders;
  auto r = std::make_shared<Media::ResourceBuffer>(w, h);
  Shader::ConstantBufferCopy<16>& shared = shaders.constant16;
  shared.set(0, 1.0f);  // threshold
  shared.set(4, 1.0f);  // ratio
  shared.set(8, 1.0f);  // limit
  shared.upload();
  // The bright parts are copied out before anything is added to the frame, so the glow does not
  // feed on itself.
  shaders.brightPass.drawResourceFromRenderConstant(*r, *frame, shared.buffer.get());
  // Weight of each of the four additions below: spread 50 at 100 percent gives 50 / 800 = 0.0625.
  const float f = static_cast<float>(d * b / 800);
  const float factor[4] = {f, f, f, f};
  Platform::Gpu::BlendState* add = (*builtins.blends)[kBlendAddByFactor].createResource();
  // Every stage blurs the result of the one before: the radii add up to a wide glow in few passes.
  for (int32_t divisor : {16, 8, 4, 2}) {
    // Integer division: a spread of 50 gives radii of 3, 6, 12 and 25, the first applied twice.
    r = blurPair(std::move(r), d / divisor);
    if (divisor == 16) r = blurPair(std::move(r), d / divisor);
    shaders.copy.drawRenderFromResourceBlend(*frame, *r, factor, add);
  }
}

// ---- 材質設定, カメラ制御オプション ----

MaterialSetting::MaterialSetting() : CameraFilter(L"材質設定(カメラ制御)", EffectMedia::Video) {}

std::shared_ptr<Media::ResourceBuffer> MaterialSetting::filterVideo(EffectContext& context,
                                                                    std::shared_ptr<Media::ResourceBuffer> picture) {
  // The percentage becomes a fraction, so 50 is stored as 0.5.
  context.view.shine = static_cast<float>(gloss.getValue(context) / 100);
  return picture;
}

CameraOption::CameraOption()
    : CameraFilter(L"カメラ制御オプション", EffectMedia::Video),
      facing(items, L"オブジェクトの向き", 0, facingList()) {}

std::shared_ptr<Media::ResourceBuffer> CameraOption::filterVideo(EffectContext& context,
                                                                 std::shared_ptr<Media::ResourceBuffer> picture) {
  context.view.culling = hideBack.value;
  context.view.billboard = facing.value;
  return picture;
}

}  // namespace Effect
