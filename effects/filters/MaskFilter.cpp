/*
 * Shapes a picture in three ways: by a placed mask image, by the object's transparency, or by a
 * wipe mask. Both mask routes draw onto the picture they were given, with a blend state chosen by
 * inversion, and return that same picture. The fade and the wipe share transitionProgress, where 1
 * means no effect, and follow the smaller of its two values. When no mask image can be had, the
 * picture passes through whole.
 */
#include "effects/filters/MaskFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/EffectContext.h"
#include "effect/EffectService.h"
#include "effect/ReferenceHost.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/FilterItems.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "foundation/FileName.h"
#include "graphics/WipeMask.h"
#include "project/Scene.h"

namespace Effect {

namespace {

constexpr const wchar_t* kTransitionCategory = L"切り替え効果";

// Without a transition list, every caller shares one empty static list, so the item still gets a
// valid pointer.
std::shared_ptr<const EffectItemSelect::SharedList> wipeNames(const Resource::TransitionList* list) {
  if (list) return EffectItemSelect::unownedList(list->names());
  static const auto none = std::make_shared<const EffectItemSelect::SharedList>();
  return none;
}

}  // namespace

// ---- MaskFilter ----

MaskResource::MaskResource() {
  FilterShaders::load(mask, "maskShape");
  Filter::createConstant(constant);
}

MaskFilter::MaskFilter() : ResourceFilter(L"マスク") {
  filterObject = true;
  label = L"クリッピング";
  // Both pointers refer to members of this same filter.
  coordinates = &position;
  mask.fitToObject = &fitScene;
}

std::shared_ptr<Media::ResourceBuffer> MaskFilter::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  const double rot = rotation.getValue(context) * std::numbers::pi / 180.0;
  const int32_t s = Filter::roundedValue(size, context);
  const double a = aspect.getValue(context) * 0.01;
  // An aspect of 100 or -100 would make one side zero, and its inverse below infinite. Fitting to
  // the picture ignores the aspect, so only the size is tested then.
  if (s < 1 || (!fitPicture.value && (a <= -1 || a >= 1))) {
    // The mask has no area: nothing of the picture is inside it.
    if (!invert.value) {
      static constexpr float kClear[4] = {0, 0, 0, 0};
      picture->clear(kClear);
    }
    return picture;
  }
  std::shared_ptr<Media::ResourceBuffer> m = mask.getImage(context, s, s);
  if (!m || m->width == 0 || m->height == 0) return picture;
  // Taken before the blur, which may enlarge the image, so the soft edge extends past the set size
  // instead of shrinking the shape. With size 100 and a 200 by 100 image, k is 0.5; if blurring
  // grows it to 220 by 120, the mask covers 110 by 60.
  const double k = static_cast<double>(s) / std::max(m->width, m->height);
  const int32_t b = Filter::roundedValue(blur, context);
  if (b > 0) m = EffectService::get().getDefaultEffect<BokashiFilter>().blur(std::move(m), b, 0, BokashiFilter::Grow);
  const double w = picture->width;
  const double h = picture->height;
  double mw = w, mh = h;
  if (!fitPicture.value) {
    mw = m->width * k;
    mh = m->height * k;
    // The aspect only ever shrinks one side: 0.5 halves the width, -0.5 halves the height.
    if (a > 0) mw *= 1 - a;
    if (a < 0) mh *= 1 + a;
  }
  MaskResource& r = resource();
  // The picture's top left corner measured from the mask's centre: a 200 wide picture with X at 30
  // gives -130. Byte offsets must follow the layout noted at MaskResource.
  r.constant.set(0, static_cast<float>(-w / 2 - x.getValue(context)));
  r.constant.set(4, static_cast<float>(-h / 2 - y.getValue(context)));
  r.constant.set(8, static_cast<float>(1 / mw));
  r.constant.set(12, static_cast<float>(1 / mh));
  r.constant.set(16, static_cast<float>(std::sin(rot)));
  r.constant.set(20, static_cast<float>(std::cos(rot)));
  r.constant.upload();
  Filter::bindSampler(0);
  r.mask.drawResourceFromResource(*picture, *m, r.constant.buffer.get(),
                                  Filter::blendState(invert.value ? Filter::kBlendErase : Filter::kBlendMask));
  return picture;
}

void MaskFilter::preInputVideo(EffectContext& context) { mask.requestImage(context); }

bool MaskFilter::isReferenceScene(const Edit::Scene& scene) { return Filter::isItemScene(mask.scene, scene); }

int32_t MaskFilter::getReferenceScene() { return mask.scene >= 0 ? mask.scene : -1; }

bool MaskFilter::getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) {
  return Filter::referenceSceneTime(fitScene.value, scene, frame, time);
}

bool MaskFilter::acceptDropFile(const std::wstring& path) { return Filter::acceptMaskFile(mask, path); }

// ---- fade and wipe ----

TransitionProgress transitionProgress(const EffectContext& context, double fadeIn, double fadeOut) {
  TransitionProgress p;
  if (!context.scene || !context.object) return p;
  const double seconds = static_cast<double>(context.scene->videoScale) / context.scene->videoRate;
  const double start = context.object->start;
  // The part's start frame delays only the way in; the remaining time ignores it, so all parts go
  // out together. At 30 frames a second, 15 frames in with a 2 second fade gives 0.25.
  const double elapsed = (context.time - start - context.partFrame) * seconds;
  const double remaining = (context.object->end - start) * seconds - (context.time - start) * seconds;
  // A zero length skips the division and leaves 1; the clamp turns a part not yet started, whose
  // elapsed time is negative, into 0.
  if (fadeIn > 0 && elapsed < fadeIn) p.in = std::clamp(elapsed / fadeIn, 0.0, 1.0);
  if (fadeOut > 0 && remaining < fadeOut) p.out = std::clamp(remaining / fadeOut, 0.0, 1.0);
  return p;
}

FadeFilter::FadeFilter() : VideoFilter(L"フェード") { label = kTransitionCategory; }

std::shared_ptr<Media::ResourceBuffer> FadeFilter::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  const TransitionProgress p = transitionProgress(context, fadeIn.getValue(context), fadeOut.getValue(context));
  context.view.alpha *= static_cast<float>(std::min(p.in, p.out));
  return picture;
}

// The base class holding transitionList is constructed before the member kind, so the list can be
// read here.
WipeFilter::WipeFilter() : VideoFilter(L"ワイプ"), kind(items, L"ワイプの種類", 0, wipeNames(transitionList)) {
  label = kTransitionCategory;
}

std::shared_ptr<Media::ResourceBuffer> WipeFilter::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  const TransitionProgress t = transitionProgress(context, fadeIn.getValue(context), fadeOut.getValue(context));
  double p = t.in;
  bool inverted = invertIn.value && p < 1;
  // The way out takes over only when it is strictly less complete, bringing its own inversion
  // setting.
  if (t.out < p) {
    p = t.out;
    inverted = invertOut.value;
  }
  if (p >= 1) return picture;
  // Inverted, the mask is built for the opposite progress and then erased: at 0.25 a 0.75 mask is
  // removed, so the object still appears as progress rises.
  const double v = inverted ? 1 - p : p;
  const Resource::TransitionEntry* entry = transitionList ? transitionList->getTransition(kind.value) : nullptr;
  if (!entry) return picture;
  std::shared_ptr<Media::ResourceBuffer> m =
      Media::createWipeMask(*entry, picture->width, picture->height, static_cast<float>(v),
                            Filter::roundedValue(blur, context), keepAspect.value);
  if (!m) return picture;
  Media::BuiltinShaders::get().shaders->copy.drawResourceFromResource(
      *picture, *m, nullptr, Filter::blendState(inverted ? Filter::kBlendErase : Filter::kBlendMask));
  return picture;
}

}  // namespace Effect
