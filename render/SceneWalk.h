#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectContext.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Effect {
class EffectBase;
}

namespace Render {

// The steps the video and the audio scene walks, and their render contexts, take alike.

using WalkObjectPtr = std::shared_ptr<Edit::Object>;
using WalkGroupList = std::vector<WalkObjectPtr>;

// The last layer the object's effect set reaches (its own layer for most objects; a range of 0 or
// less reaches every layer below).
int32_t layerEndOf(const Edit::Object& object);

// The first sample of a frame: audio rate x frame x scale / video rate, halves away from zero, in
// integers so that the counts of consecutive frames add up exactly.
int64_t sampleOfFrame(const Edit::Scene& scene, int64_t frame);

// Makes the object current with its section position at the context's frame and time.
void makeCurrentObject(Effect::EffectContext& context, const WalkObjectPtr& object);

// Back to the requested frame once a time control's range ends: the context's time control
// dropped, its frame and time the base frame.
template <typename Context>
void resetTimeControl(Context& context) {
  context.timeControl.reset();
  context.frame = context.baseFrame;
  context.time = context.baseFrame;
}

// ---- group list ----
// A new list of the current object and, unless singleObject, the filter objects right below it
// active at the frame for the media mode (1 video, 2 audio, 4 camera lights).
std::shared_ptr<WalkGroupList> beginGroupList(const Effect::EffectContext& context, int32_t mode);
// The same into a given empty list.
void fillGroupList(WalkGroupList& list, const Effect::EffectContext& context, int32_t mode);

// The group lists a walk hands to its object tasks, kept for the next objects: a list is taken
// again once no task holds it, so that the walk allocates no list per object (each would be freed
// on the object thread, where the walk's thread meets it in the allocator's locks).
// Threads: the walk's thread only; the tasks only drop their references to the lists.
class GroupListPool {
 public:
  // An empty list that nothing else holds; a new one when every kept list is held.
  std::shared_ptr<WalkGroupList> take();
  // Empties the lists nothing else holds, so that they keep no object alive between frames.
  void clearUnused();

 private:
  static constexpr size_t kKept = 32;  // the object thread's bound and the tasks around it
  std::vector<std::shared_ptr<WalkGroupList>> lists_;
  size_t next_ = 0;
};
// The layer of the group control enclosing the one of this first effect, -1 when none (or the
// effect is not of the kind).
using ParentLayerOf = int32_t (*)(const Effect::EffectBase& control);
// Appends the control and the ones of the same effect enclosing it, active at the frame for the
// mode, those that carry filters.
void appendGroupControls(const Effect::EffectContext& context, WalkObjectPtr control, int32_t mode,
                         const wchar_t* controlName, ParentLayerOf parentLayerOf);

// Calls f(effect) for each effect of each object of the context's group list, after `after` when
// given, with the object current; stops when f returns false (and says so).
template <typename Context, typename F>
bool forEachGroupEffect(Context& context, const Effect::EffectBase* after, F&& f) {
  if (!context.groupList) return true;
  bool skipping = after != nullptr;
  const std::shared_ptr<WalkGroupList> list = context.groupList;
  for (const typename Context::ObjectPtr& object : *list) {
    context.setCurrentObject(object);
    for (const auto& effect : object->effects) {
      if (skipping) {
        if (effect.get() == after) skipping = false;
        continue;
      }
      if (!f(*effect)) return false;
    }
  }
  return true;
}

// Puts the current object back when a traversal that moved it ends, also by an exception.
class CurrentObjectSwitch {
 public:
  explicit CurrentObjectSwitch(Effect::EffectContext& context)
      : context_(context), object_(context.object), position_(context.position) {}
  ~CurrentObjectSwitch() {
    context_.object = std::move(object_);
    context_.position = position_;
  }
  CurrentObjectSwitch(const CurrentObjectSwitch&) = delete;
  CurrentObjectSwitch& operator=(const CurrentObjectSwitch&) = delete;

 private:
  Effect::EffectContext& context_;
  std::shared_ptr<Effect::TimelineObject> object_;
  Effect::EffectTimePosition position_;
};

// The group controls whose ranges a walk is in, innermost last.
class GroupControlStack {
 public:
  // At layer i: drops the groups whose ranges ended before it and points control at the innermost
  // one left (reset when the last one closed); an object outside group control is drawn without.
  void enterLayer(int32_t i, const Edit::Object& object, WalkObjectPtr& control);
  void push(const WalkObjectPtr& control, int32_t lastLayer) { entries_.push_back({control, lastLayer}); }

 private:
  struct Entry {
    WalkObjectPtr object;
    int32_t lastLayer = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace Render
