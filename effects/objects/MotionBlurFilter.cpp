/*
 * Blurs a moving object by fading several renders of it, taken at times between the previous frame
 * and this one, into an accumulation image that outlives the frame in the VRAM cache.
 * preInputVideo comes first: it works out the decay, puts it in a record on the context, then
 * queues the image's preparation and the sub-frame renders. For a group those renders return
 * through filterVideo and execute; for a single object a callback blends them. The object's own
 * filterVideo call then hands out a copy of the image, and history_ links one frame to the next.
 */
#include "effects/objects/MotionBlurFilter.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/PreInputBuffer.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"

namespace Effect {

namespace {

constexpr double kPi = 3.141592653589793;
// Colour and alpha: source x (1 - blend factor) + destination x blend factor.
constexpr size_t kBlendByFactor = 21;

// The size is part of the image's lookup, so storing and finding must both use these clamped
// values. A scene width of 0 becomes 1.
uint32_t sceneWidth(const EffectContext& context) {
  return static_cast<uint32_t>(
      std::clamp(context.scene->width, 1, static_cast<int32_t>(Media::ResourceBuffer::kMaxSize)));
}
uint32_t sceneHeight(const EffectContext& context) {
  return static_cast<uint32_t>(
      std::clamp(context.scene->height, 1, static_cast<int32_t>(Media::ResourceBuffer::kMaxSize)));
}

// The accumulation image is kept under the instance's id.
uint64_t imageId(const MotionBlurFilter* filter) { return static_cast<uint64_t>(filter->id); }

// accumulation = input x (1 - decay) + accumulation x decay.
void blendInto(Media::ResourceBuffer& accumulation, Platform::Gpu::ShaderResourceView* input, float decay) {
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  // One factor for all four channels, so colour and alpha fade at the same rate.
  const float factor[4] = {decay, decay, decay, decay};
  builtins.shaders->copy.drawResourceFromViewBlend(accumulation, input, factor,
                                                   (*builtins.blends)[kBlendByFactor].createResource());
}

// Makes the group's first object current (with its section position) while it lives.
class GroupFrontScope {
 public:
  // Object and position are saved before setCurrentObject replaces them. Without a group nothing
  // is switched and the destructor writes the same values back. The scope holds a reference, so it
  // must end before the context does.
  explicit GroupFrontScope(Render::RenderObject& context)
      : context_(context), object_(context.object), position_(context.position) {
    if (context.groupList && !context.groupList->empty()) context.setCurrentObject(context.groupList->front());
  }
  ~GroupFrontScope() {
    context_.object = std::move(object_);
    context_.position = position_;
  }
  GroupFrontScope(const GroupFrontScope&) = delete;
  GroupFrontScope& operator=(const GroupFrontScope&) = delete;

 private:
  Render::RenderObject& context_;
  std::shared_ptr<TimelineObject> object_;
  EffectTimePosition position_;
};

}  // namespace

// What the pre-input slot decided for one object at one frame, handed through the context to the
// object's own task and to its sub-frame renders: the offscreen image is made by the first
// sub-frame on the object thread and shared by the rest.
class MotionBlurFilter::SubFrames final : public Render::PreInputBuffer {
 public:
  // Only compared, never dereferenced: it tells this instance's record from another's.
  const MotionBlurFilter* owner = nullptr;
  float decay = 0;
  bool disabled = false;
  int32_t group = 0;  // the request type: the accumulation image's group in the VRAM cache
  std::unique_ptr<Media::ResourceBuffer> offscreen;
};

MotionBlurFilter::MotionBlurFilter()
    : EffectBase(L"モーションブラー", EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video) {
  filterObject = true;
  label = L"ぼかし";
}

std::shared_ptr<EffectBase> MotionBlurFilter::create() const { return std::make_shared<MotionBlurFilter>(); }

// The share of the old image kept at each blend is span / (span + pi), so a span of pi keeps half.
// The span is the interval times the count, cut to the time since the start or until the end when
// either is shorter. Interval 1 and count 4 give a span of 4 and a decay of about 0.56; half a
// frame after the start the span is 2 and the decay about 0.39; at the start itself it is 0.
float MotionBlurFilter::decayOf(double interval, int32_t count, double sinceStart, double untilEnd) {
  const auto kept = [](double span) { return 1.0f - 1.0f / static_cast<float>(span / kPi + 1); };
  const double e = interval * count;
  float decay = kept(e);
  const double s = sinceStart * count;
  if (e > s) decay = std::min(decay, kept(s));
  const double t = untilEnd * count;
  // A time past the end makes t negative: -1 gives about -0.47, which the check below turns into
  // 0.
  if (t < e) decay = std::min(decay, kept(t));
  // Past the object's last frame the formula leaves its range (and is 1/0 at one point).
  if (!(decay >= 0)) return 0;
  return std::min(decay, 1.0f);
}

MotionBlurFilter::SubFrames* MotionBlurFilter::subFramesOf(Render::RenderObject& context) const {
  auto* record = dynamic_cast<SubFrames*>(context.subFrameInput.get());
  return record && record->owner == this ? record : nullptr;
}

std::shared_ptr<Media::ResourceBuffer> MotionBlurFilter::findAccumulation(const Render::RenderObject& context,
                                                                          int32_t group) const {
  if (!cacheService) return nullptr;
  return cacheService->vram.findObjectImage(imageId(this), sceneWidth(context), sceneHeight(context), group);
}

void MotionBlurFilter::preInputVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  if (context.targetObject) return;  // a sub-frame render starts none of its own
  Render::RenderVideoWorker* worker = context.worker;
  if (!worker) return;

  auto record = std::make_shared<SubFrames>();
  record->owner = this;
  record->group = static_cast<int32_t>(context.requestType);
  // Stored ahead of the early returns below, so that filterVideo can read the disabled flag. The
  // context copies made for group sub-frames share this same record.
  context.subFrameInput = record;
  const bool camera = context.view.camera != nullptr;
  record->disabled = camera && worker->settings.values.CameraFreeView != 0;
  if (record->disabled) return;
  if (!(interval.getValue(context) > 0)) return;

  const double time = context.time;
  const double start = context.object->start;
  const double end = context.object->end;
  int32_t n = static_cast<int32_t>(std::lround(resolution.getValue(context)));
  if (n < 1) n = 1;
  float decay = decayOf(interval.getValue(context), n, time - start, end - time);

  // Each request type has its own previous time and frame, so one kind of render does not disturb
  // another's trail. Types outside the array fall to its nearest entry.
  History& history =
      history_[static_cast<size_t>(std::clamp(record->group, 0, static_cast<int32_t>(history_.size()) - 1))];
  // Must be computed before previousTime is overwritten. From time 9 to 10 with n = 4 the step is
  // 0.25, and the loop below samples 9.25, 9.5, 9.75 and 10.
  double step = (time - history.previousTime) / n;
  history.previousTime = time;
  // Rendering the same frame again is no restart: the comparison is strict, and an unchanged time
  // merely gives a step of 0.
  if (context.baseFrame < history.previousFrame) {
    // The first frame, or the render went backwards: the trail starts afresh.
    decay = 0;
    n = 1;
    step = 0;
  }
  history.previousFrame = context.baseFrame;
  record->decay = decay;

  const uint32_t width = sceneWidth(context);
  const uint32_t height = sceneHeight(context);
  Cache::CacheService* cache = cacheService;
  const uint64_t id = imageId(this);
  const int32_t group = record->group;
  // Queued ahead of the sub-frames because their blending only looks the image up and gives up
  // with a warning when there is none. The captures are values, so the task touches neither the
  // filter nor the context.
  worker->pushObjectTask([cache, id, group, width, height, decay] {
    if (!cache) return;
    const std::shared_ptr<Media::ResourceBuffer> image = cache->vram.findObjectImage(id, width, height, group);
    if (!image) {
      cache->vram.storeObjectImage(id, width, height, group);
    } else if (decay <= 0) {
      // A blend with decay 0 would replace the old trail by itself, but a sub-frame without a
      // picture blends nothing, and the trail would then survive the restart.
      const float transparent[4] = {0, 0, 0, 0};
      image->clear(transparent);
    }
  });

  const bool sharpTop = afterimage.value;
  // Oldest sample first: each blend fades what is already there, so the present time has to come
  // last to weigh most.
  for (int32_t i = n - 1; i >= 0; --i) {
    const double g = time - i * step;
    // Samples stay within the object's range: with a start of 10, a sample at 9.75 is taken at 10.
    const double at = g > end ? end : std::max(start, g);
    if (context.singleObject) {
      // At most one sub-frame, the last, receives the anchors, so they are not handed out once per
      // sample.
      Anchor::AnchorList* anchors = i == 0 && camera && !sharpTop ? context.anchors : nullptr;
      // The callback looks the image up again by id, size and group instead of holding a pointer
      // to it. A frame without a texture leaves the trail as it is, not even faded.
      worker->requestTargetObject(*context.scene, at, context.layer - 1, anchors,
                                  [cache, id, group, width, height, decay](Media::RenderBuffer& frame) {
                                    const std::shared_ptr<Media::ResourceBuffer> accumulation =
                                        cache ? cache->vram.findObjectImage(id, width, height, group) : nullptr;
                                    if (!accumulation) {
                                      System::Log::warn("Effect::MotionBlurFilter::preInputVideo::<lambda>",
                                                        "no motion frame buffer");
                                      return;
                                    }
                                    if (!frame.texture) return;
                                    blendInto(*accumulation, frame.createShaderResourceView(), decay);
                                  });
    } else if (context.groupList && !context.groupList->empty()) {
      // The copy keeps the shared record but drops the group and the anchors. targetObject makes
      // the nested preInputVideo return at once, which prevents endless sub-frames, and sends the
      // nested filterVideo to execute. The frame number is the sample time cut to a whole number:
      // 9.75 renders as frame 9.
      Render::RenderObject sub = context;
      const Render::RenderObject::ObjectPtr object = context.groupList->front();
      sub.groupList.reset();
      sub.anchors = nullptr;
      sub.frame = static_cast<int32_t>(at);
      sub.time = at;
      sub.targetObject = true;
      worker->renderObject(sub, object);
    }
  }
  // Same condition as the anchors' hand-over above: where the last sub-frame carries the anchors,
  // the object's own render items are dropped. Keep the two in step.
  if (context.singleObject && camera && !sharpTop && context.renderItems) context.renderItems->clear();
}

std::shared_ptr<Media::ResourceBuffer> MotionBlurFilter::filterVideo(EffectContext& effectContext,
                                                                     std::shared_ptr<Media::ResourceBuffer> picture) {
  Render::RenderObject& context = effectContext.video();
  SubFrames* record = subFramesOf(context);
  if (!record || record->disabled || !(interval.getValue(context) > 0)) return picture;
  const std::shared_ptr<Media::ResourceBuffer> accumulation = findAccumulation(context, record->group);
  if (!accumulation) {
    System::Log::warn("Effect::MotionBlurFilter::filterVideo", "no motion frame buffer");
    return picture;
  }
  if (context.targetObject) {
    // A sub-frame's picture ends in the accumulation image; returning null keeps it from going
    // further as a picture of its own.
    if (picture) execute(context, *picture, *accumulation);
    return nullptr;
  }
  // The clone keeps later changes to the returned picture out of the stored image, which the next
  // frame blends onto.
  if (context.singleObject) return accumulation->clone();

  if (picture) {
    if (!context.toTempBuffer) {
      context.applyPartialFilterAudio(static_cast<int32_t>(picture->width), static_cast<int32_t>(picture->height));
    }
    if (afterimage.value) {
      // The present picture stays sharp on top of its trail.
      GroupFrontScope front(context);
      // Drawn into the stored image itself, not into the copy, so the sharp picture is also part
      // of what the next frame fades.
      drawObjectOffscreen(context, *accumulation, *picture);
    }
  }
  // The accumulation image is in scene coordinates already.
  context.toTempBuffer = true;
  context.fixedSize = true;
  OutputView& view = context.view;
  // Position, turn and scale are already drawn into the image and would otherwise apply twice. The
  // reset has to follow the sharp draw above, which uses this same context.
  view.x = view.y = view.z = 0;
  view.rotationX = view.rotationY = view.rotationZ = 0;
  view.centerX = view.centerY = view.centerZ = 0;
  view.zoomX = view.zoomY = view.zoomZ = 1;
  return accumulation->clone();
}

void MotionBlurFilter::execute(Render::RenderObject& context, Media::ResourceBuffer& image,
                               Media::ResourceBuffer& accumulation) {
  SubFrames* record = subFramesOf(context);
  if (!record) {
    System::Log::warn("Effect::MotionBlurFilter::execute", "no motion offscreen buffer");
    return;
  }
  // Made by the first sub-frame that needs it and reused by the rest through the shared record; a
  // different accumulation size replaces it.
  if (!record->offscreen || record->offscreen->width != accumulation.width ||
      record->offscreen->height != accumulation.height) {
    record->offscreen = std::make_unique<Media::ResourceBuffer>(accumulation.width, accumulation.height);
  }
  Media::ResourceBuffer& offscreen = *record->offscreen;
  const float transparent[4] = {0, 0, 0, 0};
  // The buffer still holds the previous sub-frame, which would otherwise be blended in again.
  offscreen.clear(transparent);
  {
    GroupFrontScope front(context);
    drawObjectOffscreen(context, offscreen, image);
  }
  // The whole scene-sized buffer is blended, empty areas included, and that is what fades the
  // trail: with decay 0.56, a spot the object has left drops from 1 to 0.56, then to about 0.31.
  blendInto(accumulation, offscreen.getShaderResourceView(), record->decay);
}

}  // namespace Effect
