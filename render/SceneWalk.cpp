#include "render/SceneWalk.h"

#include <cstdlib>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

namespace Render {

namespace {

constexpr int32_t kAllLayers = 1000000;

}  // namespace

int32_t layerEndOf(const Edit::Object& object) {
  if (!object.layerRange || object.effects.empty()) return object.layer;
  int32_t count = object.effects.front()->getLayerRange().value;
  if (count <= 0) count = kAllLayers;
  return object.layer + count;
}

int64_t sampleOfFrame(const Edit::Scene& scene, int64_t frame) {
  const int64_t videoRate = scene.videoRate > 0 ? scene.videoRate : 1;
  const int64_t n = static_cast<int64_t>(scene.audioRate) * frame * scene.videoScale;
  const int64_t q = n / videoRate;
  if (2 * std::abs(n % videoRate) >= videoRate) return n >= 0 ? q + 1 : q - 1;
  return q;
}

void makeCurrentObject(Effect::EffectContext& context, const WalkObjectPtr& next) {
  if (context.object.get() != next.get()) context.object = next;
  if (next) updateSectionPosition(context.position, *next, context.frame, context.time);
}

std::shared_ptr<WalkGroupList> beginGroupList(const Effect::EffectContext& context, int32_t mode) {
  auto list = std::make_shared<WalkGroupList>();
  fillGroupList(*list, context, mode);
  return list;
}

void fillGroupList(WalkGroupList& list, const Effect::EffectContext& context, int32_t mode) {
  list.push_back(std::static_pointer_cast<Edit::Object>(context.object));
  if (!context.singleObject && context.scene) {
    for (int32_t l = context.layer + 1; l <= context.scene->lastLayer; ++l) {
      const WalkObjectPtr& found = context.scene->findActiveObject(l, context.frame, mode);
      if (!found) continue;
      if (found->effects.front()->kind != Effect::EffectKind::Filter) break;
      list.push_back(found);
    }
  }
}

namespace {

// Whether only the pool holds the list. The count is read relaxed; a copy made and dropped at once
// is an acquire and release on the count, after the task's own release of its copy, so that what
// the task read of the list happens before the pool changes it.
bool heldByPoolOnly(const std::shared_ptr<WalkGroupList>& list) {
  if (list.use_count() != 1) return false;
  std::shared_ptr<WalkGroupList> sync = list;
  sync.reset();
  return true;
}

}  // namespace

std::shared_ptr<WalkGroupList> GroupListPool::take() {
  // The lists come back in the order they were handed out: the one after the last taken is the
  // likeliest to be free.
  for (size_t i = 0; i < lists_.size(); ++i) {
    const size_t index = (next_ + i) % lists_.size();
    std::shared_ptr<WalkGroupList>& list = lists_[index];
    if (!heldByPoolOnly(list)) continue;
    list->clear();
    next_ = (index + 1) % lists_.size();
    return list;
  }
  auto list = std::make_shared<WalkGroupList>();
  if (lists_.size() < kKept) lists_.push_back(list);
  return list;
}

void GroupListPool::clearUnused() {
  for (std::shared_ptr<WalkGroupList>& list : lists_) {
    if (heldByPoolOnly(list)) list->clear();
  }
}

void appendGroupControls(const Effect::EffectContext& context, WalkObjectPtr control, int32_t mode,
                         const wchar_t* controlName, ParentLayerOf parentLayerOf) {
  if (!control || !context.groupList || !context.scene) return;
  WalkGroupList& list = *context.groupList;
  if (control->effects.size() >= 2) list.push_back(control);
  for (;;) {
    if (control->effects.empty()) return;
    const int32_t parentLayer = parentLayerOf(*control->effects.front());
    if (parentLayer < 0 || parentLayer >= control->layer) return;
    const WalkObjectPtr& parent = context.scene->findActiveObject(parentLayer, context.frame, mode);
    if (!parent || parent->effects.front()->name != controlName) return;
    if (parent->effects.size() >= 2) list.push_back(parent);
    control = parent;
  }
}

void GroupControlStack::enterLayer(int32_t i, const Edit::Object& object, WalkObjectPtr& control) {
  bool popped = false;
  while (!entries_.empty() && entries_.back().lastLayer < i) {
    entries_.pop_back();
    popped = true;
  }
  if (!entries_.empty()) {
    control = entries_.back().object;
  } else if (popped) {
    control.reset();
  }
  if (!object.groupControl) control.reset();
}

}  // namespace Render
