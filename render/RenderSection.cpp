/*
 * Renders one frame of a scene from within the constructor: it walks the layers upward from 0 and
 * queues tasks for the object worker, which does the drawing later and in queue order. One context
 * moves from layer to layer and is copied wherever an object has to wait. Controls, composites and
 * clipping objects open ranges with an inclusive last layer; a range closes when the walk visits a
 * layer beyond it, or in a fixed order after the last layer. Full-frame layers may be gathered in
 * a layer run, which has to be settled before anything else touches the frame.
 */
#include <algorithm>
#include <array>
#include <exception>

#include "effect/EffectBase.h"
#include "effect/EffectNames.h"
#include "foundation/Log.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/GpuCall.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/ControlSources.h"
#include "render/LayerRun.h"
#include "render/RenderVideoWorker.h"
#include "render/SceneWalk.h"
#include "render/WalkStore.h"

namespace Render {

namespace {

constexpr const char* kPlace = "Render::RenderWorkerBase::RenderSection::RenderSection";
// Added to the scene id in target-object walks: scene 3 registers as 3 normally and as 1000000003
// here, so the two kinds may nest in each other but not in themselves.
constexpr int32_t kTargetObjectKey = 1000000000;
// Placeholder for deferred objects; flushCamera replaces it before it sorts.
constexpr float kUnsortedKey = 1000000000.0f;

}  // namespace

// The saved frame and the mask of an open clipping run. The tasks that compose it share it, so it
// lives until the last of them has run.
struct RenderWorkerBase::RenderSection::ClippingState {
  // Null until the task that opens the run has executed on the object worker.
  std::unique_ptr<Media::ResourceBuffer> saved;
  // Built with the state, not in the task, because mask contexts need its address while the walk
  // is still queuing.
  std::shared_ptr<Media::RenderBuffer> mask = std::make_shared<Media::RenderBuffer>();
};

RenderWorkerBase::RenderSection::RenderSection(RenderVideoWorker& worker, Edit::Scene& scene, int32_t frame,
                                               Media::RenderBuffer& target, ResourceCache* resourceCache,
                                               Anchor::AnchorList* anchors, int32_t lastLayer, bool targetObject,
                                               double targetTime)
    : worker_(worker), scene_(scene), target_(target), targetMode_(targetObject), targetTime_(targetTime) {
  context_.scene = &scene;
  context_.frame = frame;
  context_.baseFrame = frame;
  context_.requestType = worker.requestType();
  context_.time = frame;
  context_.view.target = &target;
  context_.anchors = anchors;
  context_.resourceCache = resourceCache;
  context_.renderItems = &renderItems_;
  context_.worker = &worker;
  context_.walkStore = std::make_shared<WalkStore>();
  context_.targetObject = targetObject;

  // Frame begin: the target at the scene's size, cleared to its premultiplied background.
  const uint32_t width = static_cast<uint32_t>(std::max(scene.width, 1));
  const uint32_t height = static_cast<uint32_t>(std::max(scene.height, 1));
  const std::array<float, 4> b = scene.background;
  Media::RenderBuffer* frameBuffer = &target;
  if (worker.composeLayerRuns) layerRun_ = std::make_shared<LayerRun>(target);
  // With layer runs the clear waits in the run, which draws it before anything else touches the
  // frame, or folds it into its first pass.
  layerRunOpen_ = layerRun_ != nullptr;
  // Size and colour are captured by value, since the task runs after the walk has moved on; the
  // target is borrowed and must outlive the queue.
  worker.pushObjectTask([frameBuffer, width, height, b, run = layerRun_] {
    frameBuffer->createTexture2D(width, height);
    frameBuffer->clearLights();
    // Background (1, 0.5, 0) with alpha 0.5 clears to (0.5, 0.25, 0, 0.5).
    const std::array<float, 4> color{b[0] * b[3], b[1] * b[3], b[2] * b[3], b[3]};
    if (run) {
      run->clearFirst(color);
    } else {
      frameBuffer->Direct3D.context->clearRenderTargetView(frameBuffer->createRenderTargetView(), color.data());
    }
  });

  key_ = scene.id + (targetObject ? kTargetObjectKey : 0);
  if (!worker.insertSceneKey(key_)) {
    System::Log::warn(kPlace, "recursive scene. index=%d num=%d", key_, static_cast<int32_t>(worker.sceneKeyCount()));
    // The key belongs to the walk already rendering this scene; -1 keeps the destructor from
    // erasing it under that walk.
    key_ = -1;
    settleLayerRun();  // the background alone
    return;
  }
  try {
    walk(lastLayer);
  } catch (...) {
    // Queued tasks point into this walk's contexts and the caller's frame: let them finish first.
    worker.flushObjectTasks();
    // A constructor that throws gets no destructor call, so the key has to be released here.
    worker.eraseSceneKey(key_);
    key_ = -1;
    throw;
  }
}

// The scene counts as being rendered until the section is destroyed, not just until the walk ends.
RenderWorkerBase::RenderSection::~RenderSection() {
  if (key_ != -1) worker_.eraseSceneKey(key_);
}

void RenderWorkerBase::RenderSection::dropTimeControl() {
  resetTimeControl(context_);
  timeControlEnd_ = 0;
}

void RenderWorkerBase::RenderSection::walk(int32_t lastLayerArgument) {
  const int32_t last = std::min(scene_.lastLayer, lastLayerArgument);
  for (int32_t i = 0; i <= last; ++i) {
    // Done before the lookup below, which uses the context's frame. A control ending at layer 5
    // still covers layer 5 and is dropped at 6; an end of 0 means there is none.
    if (timeControlEnd_ != 0 && timeControlEnd_ < i && context_.timeControl) dropTimeControl();
    // visitLayer moves the frame to the target time, so each lookup starts again from the
    // requested frame.
    if (targetMode_) {
      context_.frame = context_.baseFrame;
      context_.time = context_.baseFrame;
    }
    const std::shared_ptr<Edit::Object>& object = scene_.findActiveObject(i, context_.frame, 1);
    // Composite, camera and clipping ranges that end on empty layers stay open until the next
    // occupied layer or the end of the walk.
    if (!object) continue;
    visitLayer(i, object);
  }
  // The order matters: a finished composite may still add an item to the camera or a picture to
  // the mask, and the camera's objects must be on the frame before clipping composes it.
  finishComposite();
  flushCamera();
  finishClipping();
  settleLayerRun();
  RenderVideoWorker* worker = &worker_;
  Media::RenderBuffer* frameBuffer = &target_;
  worker_.pushObjectTask([worker, frameBuffer] {
    worker->releasePreviousObjectImage();
    Media::checkGpuCall(frameBuffer->Direct3D.context->flush(), "Direct3D.context->Flush", kPlace);
  });
}

// Exactly two effects means an input and an output with no filter between. Under a camera,
// composite or clipping range the object cannot go straight to the frame in layer order, so it
// stays out of the run.
bool RenderWorkerBase::RenderSection::mayJoinLayerRun(const Edit::Object& object) const {
  if (!layerRun_ || object.clipping || object.effects.size() != 2) return false;
  if (context_.view.camera || context_.view.composite || compositeEnd_ != 0 || clipping_) return false;
  const Effect::EffectBase& input = *object.effects[0];
  const wchar_t* output = object.effects[1]->name;
  return input.kind == Effect::EffectKind::Input && input.ownPictureOnly &&
         (output == Effect::EffectName::VideoOutput || output == Effect::EffectName::MovieOutput);
}

// The flag says that the run holds something undrawn, at first the background clear. Repeated
// calls queue nothing more until visitInput opens the run again.
void RenderWorkerBase::RenderSection::settleLayerRun() {
  if (!layerRunOpen_) return;
  layerRunOpen_ = false;
  worker_.pushObjectTask([run = layerRun_] { run->draw(); });
}

void RenderWorkerBase::RenderSection::visitLayer(int32_t i, const std::shared_ptr<Edit::Object>& object) {
  // Whatever else the layer does to the frame comes after the layers held back below it.
  if (!mayJoinLayerRun(*object)) settleLayerRun();
  if (targetMode_) {
    // With an object end of 90, a target time of 120.5 gives frame 90 and overrun 30.5; a target
    // of 45.5 gives frame 45, time 45.5 and overrun 0.
    const double t = std::min(static_cast<double>(object->end), targetTime_);
    context_.frame = static_cast<int32_t>(t);
    context_.time = t;
    context_.timeOverrun = targetTime_ - t;
  }
  context_.layer = i;
  context_.view.layerMatrix.reset();
  // Comes before the camera and clipping checks because finishing a composite can feed either of
  // them.
  if (compositeEnd_ != 0 && compositeEnd_ < i) finishComposite();

  groupStack_.enterLayer(i, *object, context_.view.groupControl);

  if (context_.view.camera && cameraEnd_ < i) flushCamera();
  // An end of 0 means that no object above the masks has fixed the range yet, so the run stays
  // open.
  if (clipping_ && clippingEnd_ != 0 && clippingEnd_ < i) finishClipping();

  const Effect::EffectBase& first = *object->effects.front();
  const int32_t layerEnd = layerEndOf(*object);
  if (first.kind == Effect::EffectKind::Control) {
    visitControl(object, layerEnd);
  } else if (first.kind == Effect::EffectKind::Input) {
    // The second effect decides whether the object has a picture; objects with sound alone are
    // passed over.
    if (object->effects.size() >= 2 && Effect::hasVideo(object->effects[1]->media)) visitInput(object, layerEnd);
  }
}

// The first caller after the masks fixes the end and later calls change nothing. With a mask on
// layer 2 and a plain object on layer 3, the end is 3 and the run is composed once a higher layer
// is visited. A control passes its whole range instead.
void RenderWorkerBase::RenderSection::closeOpenClipping(int32_t endLayer) {
  if (clipping_ && clippingEnd_ == 0) clippingEnd_ = endLayer;
}

void RenderWorkerBase::RenderSection::visitControl(const std::shared_ptr<Edit::Object>& object, int32_t layerEnd) {
  closeOpenClipping(layerEnd);
  Effect::EffectBase& effect = *object->effects.front();
  if (effect.name == Effect::EffectName::GroupControl) {
    if (auto* source = dynamic_cast<GroupControlSource*>(&effect)) {
      // The enclosing group is still the current one here, so this must precede the assignment
      // below; -1 stands for no parent.
      source->setParentLayer(context_.view.groupControl ? context_.view.groupControl->layer : -1);
    }
    worker_.renderControl(context_, object);
    context_.view.groupControl = object;
    groupStack_.push(object, layerEnd);
  } else if (effect.name == Effect::EffectName::CameraControl) {
    // A new camera ends the previous one, whose deferred objects must be drawn while it is still
    // current.
    flushCamera();
    worker_.renderControl(context_, object);
    context_.view.camera = object;
    cameraEnd_ = layerEnd;
  } else if (effect.name == Effect::EffectName::TimeControl) {
    if (targetMode_) return;
    // Time controls do not stack: the new one starts from a context without the old one.
    dropTimeControl();
    context_.setCurrentObject(object);
    // Called directly instead of being queued, because the walk looks up the following layers with
    // the context's frame.
    effect.preInputVideo(context_);
    context_.timeControl = object;
    timeControlTime_ = context_.time;
    timeControlEnd_ = layerEnd;
  } else if (effect.flushCameraFirst) {
    // The effect has to find the filmed objects already on the frame. Flushing clears the camera,
    // so it is put back afterwards and the layers left in its range are still filmed.
    std::shared_ptr<Edit::Object> camera = context_.view.camera;
    const int32_t cameraEnd = cameraEnd_;
    flushCamera();
    worker_.renderControl(context_, object);
    context_.view.camera = std::move(camera);
    cameraEnd_ = cameraEnd;
  } else {
    worker_.renderControl(context_, object);
  }
}

void RenderWorkerBase::RenderSection::setLayerMatrix() {
  const Edit::LayerEntry& entry = scene_.layerEntry(context_.layer);
  // Without an offset the matrix stays null, as visitLayer left it.
  if (!entry.layer || (entry.layer->x == 0 && entry.layer->y == 0)) return;
  context_.view.layerMatrix = std::make_shared<Media::LayerMatrix>(
      Media::LayerMatrix::make(entry.layer->x, entry.layer->y, scene_.width, scene_.height));
}

void RenderWorkerBase::RenderSection::visitInput(const std::shared_ptr<Edit::Object>& object, int32_t layerEnd) {
  const Effect::EffectBase& first = *object->effects.front();
  if (first.name == Effect::EffectName::ObjectComposite) {
    worker_.renderObject(context_, object);
    if (!object->clipping) {
      closeOpenClipping(layerEnd);
      if (!context_.view.camera) setLayerMatrix();
    }
    // The copy keeps the composite's own layer, group and camera for drawing at the end of its
    // range. It is taken before view.composite is set, so the composite is not treated as a member
    // of itself.
    compositeContext_ = std::make_unique<RenderObject>(context_);
    compositeContext_->setCurrentObject(object);
    compositeEnd_ = layerEnd;
    context_.view.composite = object;
  } else if (object->clipping) {
    addClippingMask(context_, object);
  } else if (context_.view.composite) {
    // Members move with the composite's layer, not with their own.
    if (compositeContext_) context_.view.layerMatrix = compositeContext_->view.layerMatrix;
    worker_.renderObject(context_, object);
  } else {
    closeOpenClipping(context_.layer);
    if (context_.view.camera) {
      // The item needs a full copy of the context, which has moved to other layers by the time the
      // camera is flushed.
      renderItems_.push_back(RenderItem{context_, object, kUnsortedKey});
    } else if (mayJoinLayerRun(*object)) {
      setLayerMatrix();
      context_.layerRun = layerRun_;
      // visitLayer may have settled the run for this very layer, before a range that ended here
      // was closed; joining makes it pending again.
      layerRunOpen_ = true;
      worker_.renderObject(context_, object);
      // Otherwise later copies of the context would carry the run to objects that must not join
      // it.
      context_.layerRun.reset();
    } else {
      setLayerMatrix();
      worker_.renderObject(context_, object);
    }
  }
}

void RenderWorkerBase::RenderSection::flushCamera() {
  if (!context_.view.camera) return;
  // The sort keys come from matrices that the object thread's controls compute for this frame.
  worker_.flushObjectTasks();
  // Both lists point into renderItems_, so nothing may be appended to it until the loops below are
  // done.
  std::vector<RenderItem*> sorted;
  std::vector<RenderItem*> plain;
  for (RenderItem& item : renderItems_) {
    const Edit::Object& o = *item.object;
    const bool filmed =
        o.camera && !o.clipping && o.effects.size() >= 2 && o.effects[1]->name != Effect::EffectName::SimpleOutput;
    if (!filmed) {
      item.key = 0;
      item.context.view.camera.reset();
      plain.push_back(&item);
      continue;
    }
    item.context.setCurrentObject(item.object);
    const Effect::OutputView view = o.effects[1]->getOutputView(item.context);
    const System::Matrix4 m = item.context.getGroupMatrix(view) * item.context.getCameraMatrix(view);
    // With row vectors the fourth row is where the object's origin lands, so this is its w over z,
    // less 1: z 800 and w 1000 give 0.25. Larger keys are drawn first.
    item.key = m.m[3][3] / m.m[3][2] - 1.0f;
    // Translucent or blended objects go after the opaque ones, keeping their order among
    // themselves: 0.25 becomes -9999.75.
    if (view.alpha < 1 || view.blendMode != 0) item.key -= 10000.0f;
    sorted.push_back(&item);
  }
  std::sort(sorted.begin(), sorted.end(), [](const RenderItem* a, const RenderItem* b) { return a->key > b->key; });

  Media::RenderBuffer* frameBuffer = &target_;
  worker_.pushObjectTask([frameBuffer] { frameBuffer->clearBuffers(); });
  for (RenderItem* item : sorted) worker_.renderObject(item->context, item->object);
  const std::shared_ptr<Edit::Object> camera = context_.view.camera;
  // The camera control runs after its filmed objects and while it is still in the context;
  // unfilmed objects follow, drawn without a camera.
  worker_.renderControl(context_, camera);
  context_.view.camera.reset();
  context_.firstCamera = false;
  for (RenderItem* item : plain) worker_.renderObject(item->context, item->object);
  renderItems_.clear();
}

void RenderWorkerBase::RenderSection::addClippingMask(RenderObject& context,
                                                      const std::shared_ptr<Edit::Object>& object) {
  // Further clipping objects in the same run draw into the existing mask, so the frame is saved
  // just once, before anything of the clipped range is drawn.
  if (!clipping_) {
    clipping_ = std::make_shared<ClippingState>();
    clippingEnd_ = 0;
    std::shared_ptr<ClippingState> state = clipping_;
    Media::RenderBuffer* frameBuffer = &target_;
    worker_.pushObjectTask([state, frameBuffer] {
      const uint32_t w = std::min(frameBuffer->width, Media::ResourceBuffer::kMaxSize);
      const uint32_t h = std::min(frameBuffer->height, Media::ResourceBuffer::kMaxSize);
      if (!state->saved || state->saved->width != w || state->saved->height != h) {
        state->saved = std::make_unique<Media::ResourceBuffer>(w, h);
      }
      frameBuffer->Direct3D.context->copyResource(state->saved->texture.get(), frameBuffer->texture.get());
      state->mask->createTexture2D(frameBuffer->width, frameBuffer->height);
      const float clear[4] = {0, 0, 0, 0};
      frameBuffer->Direct3D.context->clearRenderTargetView(state->mask->createRenderTargetView(), clear);
    });
  }
  // Redirecting a copy leaves the caller's context aimed at the frame.
  RenderObject maskContext = context;
  maskContext.view.target = clipping_->mask.get();
  worker_.renderObject(maskContext, object);
  context.firstClipping = false;
  // The argument may be a composite's stored copy, so the walk's own context is updated as well.
  context_.firstClipping = false;
}

void RenderWorkerBase::RenderSection::finishClipping() {
  if (!clipping_) return;
  // Moving the state out lets the next clipping object start a fresh run while the queued task
  // keeps this one alive.
  std::shared_ptr<ClippingState> state = std::move(clipping_);
  clippingEnd_ = 0;
  Media::RenderBuffer* frameBuffer = &target_;
  // The tint is meant for requests that want handles; it is decided now and captured by value for
  // the task.
  const bool tint = context_.anchors && worker_.settings.values.VisibleClippingObject != 0;
  const std::array<float, 4> tintColor = worker_.getClippingObjectMaskColor();
  worker_.pushObjectTask([state, frameBuffer, tint, tintColor] {
    if (!state->saved) return;
    const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
    Shader::ShaderList& shaders = *builtins.shaders;
    Platform::Gpu::ShaderResourceView* mask = state->mask->createShaderResourceView();
    // Saved frame where the mask is clear, what was drawn since where it is opaque.
    shaders.copyDual.drawRenderFromTwoViews(*frameBuffer, state->saved->getShaderResourceView(), mask,
                                            (*builtins.blends)[5].createResource());
    if (tint) {
      shaders.constant16.set(0, tintColor);
      shaders.constant16.upload();
      Platform::Gpu::Buffer* constant = shaders.constant16.buffer.get();
      frameBuffer->Direct3D.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constant);
      shaders.alphaColor.drawRenderFromView(*frameBuffer, mask, (*builtins.blends)[0].createResource());
    }
  });
}

void RenderWorkerBase::RenderSection::finishComposite() {
  if (!context_.view.composite) return;
  // A clipping composite goes into the mask, one under a camera waits for sorting, and any other
  // is drawn at once, each with the context stored when it was opened.
  std::unique_ptr<RenderObject> stored = std::move(compositeContext_);
  const std::shared_ptr<Edit::Object> object = context_.view.composite;
  if (stored) {
    if (object->clipping) {
      addClippingMask(*stored, object);
    } else if (context_.view.camera) {
      renderItems_.push_back(RenderItem{*stored, object, kUnsortedKey});
    } else {
      worker_.renderObject(*stored, object);
    }
  }
  compositeEnd_ = 0;
  context_.view.composite.reset();
}

}  // namespace Render
