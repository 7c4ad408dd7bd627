/*
 * Renders scene sound frame by frame in two stages. The walk goes through the layers on its
 * caller's thread, gathers controls, gains and sample positions in one context and runs the
 * pre-input slots. The sound itself is made by tasks on the object thread, each holding its own
 * copy of that context, which mix into a target buffer. Single frames, scene frames for effects
 * and one-second blocks all share this walk. A target must outlive the tasks queued for it, so the
 * callers flush that thread or let the tasks share the buffer.
 */
#include "render/RenderAudioWorker.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/EffectNames.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/ReadSection.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/ControlSources.h"
#include "render/RenderObject.h"
#include "render/SceneWalk.h"

namespace Effect {

// The tag makes the static_cast valid: the RenderObjectAudio constructor sets it, and a context of
// another kind throws here.
Render::RenderObjectAudio& EffectContext::audio() {
  if (renderKind != RenderKind::Audio) {
    throw System::makeException("Effect::EffectContext::audio", "not an audio render context.");
  }
  return static_cast<Render::RenderObjectAudio&>(*this);
}

}  // namespace Effect

namespace Render {

namespace {

constexpr const char* kWalkPlace = "Render::RenderWorkerBase::RenderSection::RenderSection";
constexpr const char* kBlockPlace = "Render::RenderAudioWorker::createSceneAudioBlock";
constexpr const char* kCopyPlace = "Render::RenderAudioWorker::createSceneAudioBlock::copy";
constexpr int32_t kObjectQueueBound = 10;
constexpr int32_t kSceneAudioTaskKey = 5;

bool isActive(const Effect::EffectBase& effect) { return !effect.disabled; }

// The key set of the walk in progress on this thread, when it is not the render thread's.
thread_local RenderWorkerBase* t_walkKeys = nullptr;

}  // namespace

// ---- RenderObjectAudio ----

Edit::Object* RenderObjectAudio::currentObject() const { return static_cast<Edit::Object*>(object.get()); }

RenderObjectAudio::ObjectPtr RenderObjectAudio::currentObjectShared() const {
  return std::static_pointer_cast<Edit::Object>(object);
}

int64_t RenderObjectAudio::sampleOfFrame(int64_t f) const { return scene ? Render::sampleOfFrame(*scene, f) : 0; }

void RenderObjectAudio::setCurrentObject(const ObjectPtr& next) {
  makeCurrentObject(*this, next);
  // Needs firstSample to be up to date. At 44100 Hz and 30 frames a second, frame 90 begins at
  // sample 132300 and an object starting at frame 60 at 88200, so objectSample becomes 44100.
  if (next) objectSample = firstSample - sampleOfFrame(next->start);
}

void RenderObjectAudio::beginGroup() { groupList = beginGroupList(*this, 2); }

void RenderObjectAudio::addGroupControl() {
  appendGroupControls(*this, groupAudioControl, 2, Effect::EffectName::GroupAudioControl,
                      [](const Effect::EffectBase& control) {
                        const auto* source = dynamic_cast<const GroupAudioControlSource*>(&control);
                        return source ? source->getParentLayer() : -1;
                      });
}

// Runs on the walk's thread before visitInput copies the context, so what the effects leave in the
// context travels with the queued task.
void RenderObjectAudio::preInputAudioGroup() {
  if (!groupList) return;
  CurrentObjectSwitch keep(*this);
  forEachGroupEffect(*this, nullptr, [this](Effect::EffectBase& effect) {
    if (isActive(effect) && (effect.kind == Effect::EffectKind::Input || effect.kind == Effect::EffectKind::Filter))
      effect.preInputAudio(*this);
    return true;
  });
}

std::shared_ptr<Media::AudioBuffer> RenderObjectAudio::filterAudioGroup(std::shared_ptr<Media::AudioBuffer> sound) {
  if (!groupList) return sound;
  CurrentObjectSwitch keep(*this);
  forEachGroupEffect(*this, nullptr, [&](Effect::EffectBase& effect) {
    if (!isActive(effect) || effect.kind != Effect::EffectKind::Filter || !Effect::hasAudio(effect.media)) return true;
    sound = effect.filterAudio(*this, std::move(sound));
    // An empty result ends the pass and is returned as it is, which is why visitInput tests the
    // sound again before the output.
    return sound && sound->samples != 0;
  });
  return sound;
}

void RenderObjectAudio::outputAudioGroup(const std::shared_ptr<Media::AudioBuffer>& sound) {
  if (!groupList || groupList->empty() || !target || !sound || sound->samples == 0) return;
  const ObjectPtr& first = groupList->front();
  if (!first || first->effects.size() < 2) return;
  first->effects[1]->outputAudio(*this, *target, sound);
}

// ---- the audio walk ----

class RenderAudioWorker::Section {
 public:
  Section(RenderAudioWorker& worker, RenderWorkerBase& keys, Edit::Scene& scene, int32_t frame,
          Media::AudioBuffer& target)
      : worker_(worker), keys_(keys), scene_(scene) {
    context_.scene = &scene;
    context_.frame = frame;
    context_.time = frame;
    context_.baseFrame = frame;
    context_.audioRate = scene.audioRate;
    context_.firstSample = context_.sampleOfFrame(frame);
    // The distance between two rounded frame starts, so frames join without gap or overlap. At
    // 44100 Hz and 30000/1001 frames a second the starts are 0, 1471 and 2943: the first frame has
    // 1471 samples, the second 1472.
    context_.sampleCount = static_cast<int32_t>(context_.sampleOfFrame(int64_t{frame} + 1) - context_.firstSample);
    context_.target = &target;
    context_.worker = &worker;
    const uint32_t count = static_cast<uint32_t>(std::max(context_.sampleCount, 0));
    Media::AudioBuffer* mix = &target;
    // Queued, not done here, because earlier tasks may still use the buffer: createSceneAudioBlock
    // passes the same one for each frame. It comes before the recursion test, so a refused scene
    // still leaves silence of the right length.
    worker.pushObjectTask([mix, count] {
      mix->resize(count, 2);
      mix->clear();
    });
    if (!keys.insertSceneKey(scene.id)) {
      System::Log::warn(kWalkPlace, "recursive scene. index=%d num=%d", scene.id,
                        static_cast<int32_t>(keys.sceneKeyCount()));
      return;
    }
    inserted_ = true;
    try {
      walk();
    } catch (...) {
      // A constructor that throws gets no destructor call, so the key is removed here. The flush
      // comes first because queued tasks hold a plain pointer to the target.
      worker.flushObjectTasks();
      keys.eraseSceneKey(scene.id);
      inserted_ = false;
      throw;
    }
  }
  ~Section() {
    // A section refused as recursive leaves the key in place, as it belongs to the outer walk of
    // the same scene.
    if (inserted_) keys_.eraseSceneKey(scene_.id);
  }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

 private:
  void dropTimeControl() {
    resetTimeControl(context_);
    context_.firstSample = context_.sampleOfFrame(context_.baseFrame);
    timeControlEnd_ = 0;
  }

  void walk() {
    for (int32_t i = 0; i <= scene_.lastLayer; ++i) {
      // The end layer is still covered: with an end of 5 the control holds on layer 5 and is
      // dropped at 6. This must precede the object lookup, which uses the frame the control has
      // mapped.
      if (timeControlEnd_ != 0 && timeControlEnd_ < i && context_.timeControl) dropTimeControl();
      const std::shared_ptr<Edit::Object>& object = scene_.findActiveObject(i, context_.frame, 2);
      if (!object) continue;
      context_.layer = i;
      context_.layerVolume.reset();
      groupStack_.enterLayer(i, *object, context_.groupAudioControl);

      Effect::EffectBase& first = *object->effects.front();
      if (first.kind == Effect::EffectKind::Control) {
        visitControl(object);
      } else if (first.kind == Effect::EffectKind::Input && object->effects.size() >= 2 &&
                 Effect::hasAudio(object->effects[1]->media)) {
        visitInput(object);
      }
    }
  }

  void visitControl(const std::shared_ptr<Edit::Object>& object) {
    Effect::EffectBase& effect = *object->effects.front();
    if (effect.name == Effect::EffectName::GroupAudioControl) {
      if (auto* source = dynamic_cast<GroupAudioControlSource*>(&effect)) {
        // Recorded before this object becomes the active group, so the links lead outwards: a
        // group inside one on layer 2 stores 2, an outermost group -1.
        source->setParentLayer(context_.groupAudioControl ? context_.groupAudioControl->layer : -1);
      }
      controlStep(object);
      context_.groupAudioControl = object;
      groupStack_.push(object, layerEndOf(*object));
    } else if (effect.name == Effect::EffectName::TimeControl) {
      // Goes back to the base frame first, so a second time control maps the requested frame and
      // not the result of the earlier control.
      dropTimeControl();
      context_.setCurrentObject(object);
      // The effect sets frame, time and the frame's first sample (rounded from the mapped time).
      effect.preInputAudio(context_);
      context_.timeControl = object;
      timeControlEnd_ = layerEndOf(*object);
    } else {
      controlStep(object);
    }
  }

  void controlStep(const std::shared_ptr<Edit::Object>& object) {
    context_.setCurrentObject(object);
    object->effects.front()->preInputAudio(context_);
    // The copy is taken before visitControl makes a group active, so a group's own controlAudio
    // sees the enclosing group and not itself.
    worker_.pushObjectTask([c = context_]() mutable { c.currentObject()->effects.front()->controlAudio(c); });
  }

  void visitInput(const std::shared_ptr<Edit::Object>& object) {
    const Edit::LayerEntry& entry = scene_.layerEntry(context_.layer);
    if (entry.layer && (entry.layer->volume != 100.0f || entry.layer->balance != 0.0f)) {
      // A new object for each layer, since tasks queued for earlier layers still share theirs.
      auto volume = std::make_shared<LayerVolume>();
      volume->left = volume->right = entry.layer->volume * 0.01f;
      // Balance lowers the opposite side: volume 80 with balance 25 gives left 0.8 x 0.75 = 0.6
      // and right 0.8.
      const float b = entry.layer->balance * 0.01f;
      if (b > 0) volume->left *= 1 - b;
      if (b < 0) volume->right *= 1 + b;
      context_.layerVolume = std::move(volume);
    }
    context_.setCurrentObject(object);
    // The list starts from the current object, then takes the group controls, and the pre-input
    // pass needs it complete.
    context_.beginGroup();
    context_.addGroupControl();
    context_.preInputAudioGroup();
    worker_.pushObjectTask([c = context_]() mutable {
      std::shared_ptr<Media::AudioBuffer> sound = c.currentObject()->effects.front()->inputAudio(c);
      if (!sound || sound->samples == 0) return;
      sound = c.filterAudioGroup(std::move(sound));
      if (sound && sound->samples != 0) c.outputAudioGroup(sound);
    });
    // The queued copy keeps its own counted pointers, so the next layer can start without this
    // object's list and pre-input.
    context_.groupList.reset();
    context_.preInput.reset();
  }

  RenderAudioWorker& worker_;
  RenderWorkerBase& keys_;
  Edit::Scene& scene_;
  RenderObjectAudio context_;
  GroupControlStack groupStack_;
  int32_t timeControlEnd_ = 0;
  bool inserted_ = false;
};

// ---- RenderAudioWorker ----

RenderAudioWorker::RenderAudioWorker() : RenderAudioWorker(editServiceModel()) {}

RenderAudioWorker::RenderAudioWorker(const Model& model) : model_(model) {
  objectThread_.bound().setMax(kObjectQueueBound);
}

RenderAudioWorker::~RenderAudioWorker() { stop(); }

// The object thread goes last because tasks of the other two queue work on it and wait for that
// work.
void RenderAudioWorker::stop() {
  renderThread_.stop();
  sceneThread_.stop();
  objectThread_.stop();
}

// Recursion is tracked per thread of walking: a scene being walked on the render thread may be
// walked on the scene thread at the same time without looking recursive.
RenderWorkerBase& RenderAudioWorker::keys() { return t_walkKeys ? *t_walkKeys : *this; }

void RenderAudioWorker::walk(Edit::Scene& scene, int32_t frame, Media::AudioBuffer& target) {
  Section section(*this, keys(), scene, frame, target);
}

void RenderAudioWorker::requestRenderingAudio(RenderTaskType type, int32_t sceneId, int32_t frame,
                                              Completion completion) {
  const int32_t key = static_cast<int32_t>(type);
  if (type == RenderTaskType::EditPreview) renderThread_.removeTasks(key);
  renderThread_.pushTask(key, [this, type, sceneId, frame, completion = std::move(completion)] {
    renderFrame(type, sceneId, frame, completion);
  });
}

void RenderAudioWorker::renderFrame(RenderTaskType type, int32_t sceneId, int32_t frame, const Completion& completion) {
  Cache::CacheService* cache = Cache::CacheService::instance();
  if (type == RenderTaskType::EditPreview && scenePreview_ && cache) {
    const std::optional<int32_t> shown = scenePreview_();
    if (shown && *shown != sceneId) cache->removeSceneSourcedAudio();
  }
  // Declared outside the read scope so that it is still there for the completion, which runs once
  // the scope has closed. A walk that throws never reaches the completion.
  Media::AudioBuffer buffer;
  {
    Edit::ReadSection scope(nullptr, model_.lock);
    const std::shared_ptr<Edit::Scene> scene = model_.project ? model_.project->findScene(sceneId) : nullptr;
    if (!scene) throw System::makeException("Edit::EditService::findSceneOrThrow", "invalid scene index");
    clearSceneKeys();
    try {
      walk(*scene, frame, buffer);
      // Must happen inside the read scope, because the object tasks read the model under this
      // thread's lock.
      flushObjectTasks();
    } catch (...) {
      // Queued tasks mix into the buffer: they run before it goes.
      flushObjectTasks();
      throw;
    }
  }
  if (completion) completion(frame, buffer);
}

std::shared_ptr<RenderAudioWorker::RenderingBuffer> RenderAudioWorker::renderSceneAudio(
    const std::shared_ptr<Edit::Scene>& scene, int32_t frame) {
  auto rendering = std::make_shared<RenderingBuffer>();
  sceneThread_.pushTask(kSceneAudioTaskKey, [this, scene, frame, rendering] {
    // The requester holds the model's shared lock until this buffer is ready: the walk reads
    // under it and takes none.
    BorrowedReadScope scope;
    t_walkKeys = &sceneAudioKeys_;
    try {
      sceneAudioKeys_.clearSceneKeys();
      if (scene) walk(*scene, frame, rendering->buffer);
      flushObjectTasks();
    } catch (...) {
      // The tasks mix into the buffer, so it may be marked ready only after they have run. It is
      // marked on failure too, or the requester would wait forever.
      flushObjectTasks();
      t_walkKeys = nullptr;
      rendering->setReady();
      throw;
    }
    t_walkKeys = nullptr;
    rendering->setReady();
  });
  return rendering;
}

void RenderAudioWorker::createSceneAudioBlock(const std::shared_ptr<Edit::Scene>& scene, int32_t block,
                                              BlockCompletion completion) {
  if (!scene) {
    if (completion) pushObjectTask([completion] { completion(nullptr); });
    return;
  }
  const int32_t rate = scene->audioRate;
  auto out = std::make_shared<Media::AudioBlockBuffer>(nullptr, 0, 3, 32, 2);
  // The full second is cleared up front, so the part after the scene's last frame stays silent.
  out->resize(static_cast<uint32_t>(std::max(rate, 0)), 2);
  out->clear();
  // One buffer serves all frames: on the object thread each frame's clearing, mixing and copying
  // finish before the next frame's clearing starts.
  auto work = std::make_shared<Media::AudioBuffer>();
  RenderObjectAudio frames;
  frames.scene = scene.get();
  const int64_t start = static_cast<int64_t>(block) * rate;
  const int64_t videoRate = scene->videoRate > 0 ? scene->videoRate : 1;
  const int64_t divisor = static_cast<int64_t>(rate) * std::max(scene->videoScale, 1);
  int64_t filled = 0;
  // The division rounds down, so the first frame may begin before the block and t samples of it
  // are skipped. At 44100 Hz and 30000/1001 frames a second, block 1 starts at 44100 inside frame
  // 29, which covers 42673 to 44144: t is 1427 and 44 samples are used. Frame 30 then starts with
  // t = 0.
  for (int64_t f = divisor > 0 ? start * videoRate / divisor : 0; f <= scene->lastFrame && filled < rate; ++f) {
    walk(*scene, static_cast<int32_t>(f), *work);
    const int64_t o = frames.sampleOfFrame(f);
    const int64_t n = frames.sampleOfFrame(f + 1) - o;
    const int64_t t = start + filled - o;
    if (n < t || t < 0) {
      System::Log::error(kBlockPlace, "invalid rendering sample position.");
      break;
    }
    // Captured by value, because filled moves on here long before the copy runs.
    const uint32_t at = static_cast<uint32_t>(filled);
    pushObjectTask([out, work, at, n, t] {
      if (work->samples != static_cast<uint32_t>(n)) {
        System::Log::error(kCopyPlace, "invalid rendering sample num.");
        return;
      }
      out->copyFrom(at, *work, static_cast<uint32_t>(t), static_cast<uint32_t>(n));
    });
    filled += n - t;
  }
  // Queued behind all the copies, so the receiver gets a finished block, also when the loop broke
  // off early.
  pushObjectTask([out, completion] {
    if (completion) completion(out);
  });
}

}  // namespace Render
