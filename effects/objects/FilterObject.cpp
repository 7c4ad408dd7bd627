/*
 * Runs the filters of an object over a copy of the frame composed so far and writes the outcome
 * back into that frame; the filter object does the same with the sound mix. The filter object
 * replaces everything, while the partial filter blends its result through a mask. Pre-input comes
 * first: it prepares the group's filters or requests the mask image that the control step fetches
 * later. The partial filter also needs its shader resource created or shared before a masked draw,
 * and the mask size stored by that draw is what its handles show afterwards.
 */
#include "effects/objects/FilterObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/EffectDefine.h"
#include "effect/EffectNames.h"
#include "effect/EffectService.h"
#include "effect/ReferenceHost.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/FilterBase.h"
#include "effects/filters/FilterItems.h"
#include "effects/filters/FilterPass.h"
#include "effects/objects/ObjectShaders.h"
#include "foundation/Log.h"
#include "graphics/AudioBuffer.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

// These numbers are indices handed to Filter::blendState, so they must stay in step with the order
// of its states.
constexpr size_t kBlendReplace = 4;
constexpr size_t kBlendMaskOutside = 5;  // frame x coverage + filtered x (1 - coverage)
constexpr size_t kBlendMaskInside = 6;   // filtered x coverage + frame x (1 - coverage)

// The picture into the frame moved by the offset, replacing it (transparent outside the picture).
void drawOffsetCopy(Media::RenderBuffer& frame, Media::ResourceBuffer& picture, int32_t dx, int32_t dy) {
  // The constant buffer is shared with other filter passes, so it is filled and uploaded right
  // before the draw that reads it. The offset is added to a frame pixel to find the picture pixel:
  // with dx 20, frame column 0 shows picture column 20.
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  const int32_t offset[2] = {dx, dy};
  constant.set(0, offset);
  constant.upload();
  Media::BuiltinShaders::get().shaders->copyOffset.drawRenderFromResource(frame, picture, constant.buffer.get(),
                                                                          Filter::blendState(kBlendReplace));
}

}  // namespace

// ---- フィルタオブジェクト ----

FilterObject::FilterObject()
    : EffectBase(L"フィルタオブジェクト", EffectKind::Control, EffectMedia::VideoAudio, EffectMenuClass::VideoAudio) {
  switchByLabel = true;
}

std::shared_ptr<EffectBase> FilterObject::create() const { return std::make_shared<FilterObject>(); }

void FilterObject::onRegister(EffectDefine& define) { define.filterObjectDefine = true; }

void FilterObject::preInputVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  // The flag is raised only while the group is gathered and its pre-input runs, and is lowered
  // again for whatever uses the context next.
  context.singleObject = true;
  context.beginGroup(1);
  context.preInputVideoGroup();
  context.singleObject = false;
}

void FilterObject::controlVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  context.singleObject = true;
  // The frame is already a flat picture, so the camera and the group control are dropped from the
  // view before the filters run on it.
  context.view.camera.reset();
  context.view.groupControl.reset();
  context.getExtendedColor();
  Media::RenderBuffer* frame = context.view.target;
  if (!frame || !frame->texture) return;
  // The filters get a copy because the frame is both their source and the place the result goes.
  std::shared_ptr<Media::ResourceBuffer> result = context.filterByGroup(frame->createResourceBuffer(true));
  // copyResource works only between textures of equal size, so the dimensions are compared first.
  if (result && result->width == frame->width && result->height == frame->height) {
    frame->Direct3D.context->copyResource(frame->texture.get(), result->texture.get());
    return;
  }
  if (result) {
    // A filter that changed the size (a quarter turn, a resize) has no place in the frame: the frame
    // stays as it was rather than being wiped.
    System::Log::warn("Effect::FilterObject::controlVideo", "different frame buffer size");
    return;
  }
  System::Log::warn("Effect::FilterObject::controlVideo", "no filter frame buffer");
  // As the frame began: the scene's background, premultiplied.
  std::array<float, 4> b = context.scene ? context.scene->background : std::array<float, 4>{0, 0, 0, 0};
  // Each colour channel is multiplied by alpha: a background of (1, 0.5, 0, 0.5) clears to (0.5,
  // 0.25, 0, 0.5). Without a scene the frame becomes fully transparent.
  const float color[4] = {b[0] * b[3], b[1] * b[3], b[2] * b[3], b[3]};
  frame->Direct3D.context->clearRenderTargetView(frame->createRenderTargetView(), color);
}

// The size passed in is ignored; the handles are laid out over the whole scene, or over 0 x 0 when
// there is none.
void FilterObject::outputAnchor(EffectContext& effectContext, int32_t, int32_t) {
  Render::RenderObject& context = effectContext.video();
  const int32_t w = context.scene ? context.scene->width : 0;
  const int32_t h = context.scene ? context.scene->height : 0;
  context.publishAnchorsByMedia(EffectMedia::Video, w, h);
}

// Only the target is carried over. Position, rotation and zoom keep the defaults of OutputView,
// since the frame is not placed like an ordinary object.
OutputView FilterObject::getOutputView(EffectContext& context) {
  OutputView view;
  view.target = context.view.target;
  return view;
}

void FilterObject::preInputAudio(EffectContext& effectContext) {
  Render::RenderObjectAudio& context = effectContext.audio();
  context.singleObject = true;
  context.beginGroup();
  context.preInputAudioGroup();
  context.singleObject = false;
}

void FilterObject::controlAudio(EffectContext& effectContext) {
  Render::RenderObjectAudio& context = effectContext.audio();
  context.singleObject = true;
  context.groupAudioControl.reset();
  Media::AudioBuffer* mix = context.target;
  if (!mix) return;
  // The filters work on a clone, so the mix keeps its sound if they return nothing or a buffer of
  // another shape. This differs from the video side, where a missing result clears the frame.
  const std::shared_ptr<Media::AudioBuffer> result = context.filterAudioGroup(mix->clone());
  if (!result) {
    System::Log::warn("Effect::FilterObject::controlAudio", "no filter audio buffer");
    return;
  }
  if (result->channels != mix->channels || result->samples != mix->samples) {
    System::Log::warn("Effect::FilterObject::controlAudio", "different audio buffer size");
    return;
  }
  // The mix is emptied first because addScaled adds; without the clear the unfiltered sound would
  // be heard under the filtered one.
  mix->clear();
  mix->addScaled(*result, context.volumeLeft, context.volumeRight);
}

// ---- 部分フィルタ ----

PartEffectResource::PartEffectResource() {
  ObjectShaders::load(shader, "partFilter");
  Filter::createConstant(constant);
}

PartEffect::PartEffect()
    : MoveXYAnchorEffect(EffectName::PartFilter, EffectKind::Control, EffectMedia::Video, EffectMenuClass::Video) {
  label = L"画面効果";
  flushCameraFirst = true;
  // The anchor base class moves the mask through this group of X and Y. Like the fit check below,
  // it is a pointer to a member of this same object.
  coordinates = &position;
  mask.fitToObject = &fitScene;
}

std::shared_ptr<EffectBase> PartEffect::create() const { return std::make_shared<PartEffect>(); }

void PartEffect::createResource() { resource_ = std::make_shared<PartEffectResource>(); }

// Instances share the one shader and constant buffer of the prototype. A prototype of another type
// leaves the resource as it was, and resource() then throws if none was ever set.
void PartEffect::shareResource(const EffectBase& prototype) {
  if (const auto* source = dynamic_cast<const PartEffect*>(&prototype)) resource_ = source->resource_;
}

PartEffectResource& PartEffect::resource() const {
  if (!resource_) throw System::makeException("Effect::PartEffect::resource", "filter resource not created.");
  return *resource_;
}

// The image is requested ahead of time here; controlVideo picks it up through getImage once the
// filters have run.
void PartEffect::preInputVideo(EffectContext& context) { mask.requestImage(context); }

// Keeps the rest of the context's view but neutralises its placement, so the filtered copy lies
// exactly over the frame. addMaskRect starts from this view and puts in the mask's own position
// and rotation.
OutputView PartEffect::getOutputView(EffectContext& context) {
  OutputView view = context.view;
  view.x = view.y = view.z = 0;
  view.rotationX = view.rotationY = view.rotationZ = 0;
  view.zoomX = view.zoomY = view.zoomZ = 1;
  view.centerX = view.centerY = view.centerZ = 0;
  return view;
}

void PartEffect::controlVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  context.view.camera.reset();
  context.view.groupControl.reset();
  Media::RenderBuffer* frame = context.view.target;
  if (!frame || !frame->texture) return;
  const int32_t W = static_cast<int32_t>(frame->width);
  const int32_t H = static_cast<int32_t>(frame->height);
  context.beginGroup(1);
  const std::shared_ptr<Media::ResourceBuffer> result = context.filterByGroup(frame->createResourceBuffer(true));
  // With no result the frame has not been touched yet and simply stays.
  if (!result) return;
  // The filters may have grown the picture and moved the view: where the frame's pixel lies in it.
  const OutputView& view = context.view;
  // For a frame 1920 wide, a result 1960 wide and a view moved by x = 10, dx is 20 - 10 = 10. The
  // width is made a double before the subtraction, so a result smaller than the frame gives a
  // negative offset, and halves are rounded away from zero.
  const int32_t dx =
      static_cast<int32_t>(std::lround((static_cast<double>(result->width) - W) / 2 + view.centerX - view.x));
  const int32_t dy =
      static_cast<int32_t>(std::lround((static_cast<double>(result->height) - H) / 2 + view.centerY - view.y));
  const double angle = rotation.getValue(context) * std::numbers::pi / 180;
  const int32_t s = Filter::roundedValue(size, context);
  const double a = aspect.getValue(context) / 100;
  const bool inverted = invert.value;
  // Having no mask counts as a mask over the whole frame: the result replaces everything, and the
  // inverted form changes nothing.
  if (!maskChosen()) {
    if (!inverted) drawOffsetCopy(*frame, *result, dx, dy);
    return;
  }
  // Aspect 100 or -100 would make one side 0 and its inverse below infinite, so these cases leave
  // before any division.
  if (s < 1 || a <= -1 || a >= 1) {
    // A mask without area: the inverted mask covers everything.
    if (inverted) drawOffsetCopy(*frame, *result, dx, dy);
    return;
  }
  std::shared_ptr<Media::ResourceBuffer> m = mask.getImage(context, s, s);
  if (!m || m->width == 0 || m->height == 0) return;
  // The scale is taken before the blur enlarges the image. A 400 x 200 mask at size 100 has u =
  // 0.25 and shows as 100 x 50; if the blur grew it to 420 x 220 it would show as 105 x 55, so the
  // soft edge lies outside and the shape keeps its size.
  const double u = static_cast<double>(s) / std::max(m->width, m->height);
  const int32_t b = Filter::roundedValue(blur, context);
  // The radius is in pixels of the mask image, before u scales it for display.
  if (b > 0) m = EffectService::get().getDefaultEffect<BokashiFilter>().blur(std::move(m), b, 0, BokashiFilter::Grow);
  double mw = m->width * u, mh = m->height * u;
  // Aspect 25 narrows a width of 100 to 75, and aspect -25 lowers the height in the same way.
  if (a > 0) mw *= 1 - a;
  if (a < 0) mh *= 1 + a;
  // Kept for addMaskRect. The early returns above skip this, so the handles then keep the size of
  // the last masked draw.
  maskWidth = static_cast<int32_t>(std::lround(mw));
  maskHeight = static_cast<int32_t>(std::lround(mh));

  PartEffectResource& r = resource();
  const int32_t offset[2] = {dx, dy};
  // The byte offsets follow the layout of the 32-byte constant: two ints, then six floats.
  r.constant.set(0, offset);
  // Added to a frame pixel, this gives its distance from the mask's centre. With W 1920 and X 100
  // it is -1060, so column 1060, which is 100 right of the middle, becomes 0.
  r.constant.set(8, static_cast<float>(-W / 2.0 - x.getValue(context)));
  r.constant.set(12, static_cast<float>(-H / 2.0 - y.getValue(context)));
  r.constant.set(16, static_cast<float>(1 / mw));
  r.constant.set(20, static_cast<float>(1 / mh));
  r.constant.set(24, static_cast<float>(std::sin(angle)));
  r.constant.set(28, static_cast<float>(std::cos(angle)));
  r.constant.upload();
  Platform::Gpu::Buffer* constant = r.constant.buffer.get();
  frame->Direct3D.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constant);
  Filter::bindSampler(0);
  // At coverage 0.25 the normal state gives 0.25 filtered and 0.75 frame, and the inverted one
  // gives 0.75 filtered and 0.25 frame.
  r.shader.drawRenderFromTwo(*frame, *result, *m, Filter::blendState(inverted ? kBlendMaskOutside : kBlendMaskInside));
}

bool PartEffect::maskChosen() const { return mask.figure >= 0 || mask.scene >= 0 || !mask.path.empty(); }

void PartEffect::collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height) {
  // Without a mask there is no rectangle to drag, so no handles are made.
  if (maskChosen()) AnchorEffectBase::collectAnchors(context, self, width, height);
}

void PartEffect::setCurrentAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t flags) {
  // On an object without focus, or when the coordinates move, the current-value rectangle gets the
  // selected-only flag.
  if (!isFocusObject(context) || isMoving()) flags |= AnchorFlag::kSelectedOnly;
  addMaskRect(context, self, AnchorId::kCurrentValue, currentPoint(context), flags);
}

void PartEffect::setSectionAnchor(Render::RenderObject& context, const EffectPtr& self, int32_t point, uint32_t flags) {
  const Edit::Object& object = *context.currentObject();
  Vector4 values;
  // A point that the object does not have draws nothing. The context must have a current object,
  // as it is dereferenced above without a test.
  if (!sectionPoint(object, point, values)) return;
  // The context is moved to the point's frame first because addMaskRect reads the rotation at the
  // context's time.
  moveContextTo(context, sectionPointFrame(object, point));
  addMaskRect(context, self, static_cast<uint32_t>(point), values, flags);
}

void PartEffect::addMaskRect(Render::RenderObject& context, const EffectPtr& self, uint32_t id, Vector4 point,
                             uint32_t flags) {
  // The matrix of the frame's space, in which the point is the mask's centre.
  Vector4 origin{0, 0, 0, 1};
  const Matrix4 matrix = placePoint(context, origin);
  OutputView view = getOutputView(context);
  view.x = point.x;
  view.y = point.y;
  view.rotationZ = static_cast<float>(rotation.getValue(context));
  // The rectangle and the path line use the same matrix, so the line passes through the centres of
  // the rectangles.
  addRectAnchor(context, self, id, view, maskWidth, maskHeight, matrix, flags | AnchorFlag::kObjectMove);
  drawAnchorLine(context, System::transform({point.x, point.y, 0, 1}, matrix));
}

bool PartEffect::isReferenceScene(const Edit::Scene& scene) { return Filter::isItemScene(mask.scene, scene); }

// Any negative scene number is reported as -1.
int32_t PartEffect::getReferenceScene() { return mask.scene >= 0 ? mask.scene : -1; }

bool PartEffect::getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) {
  return Filter::referenceSceneTime(fitScene.value, scene, frame, time);
}

bool PartEffect::acceptDropFile(const std::wstring& path) { return Filter::acceptMaskFile(mask, path); }

}  // namespace Effect
