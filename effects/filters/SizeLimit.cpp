/*
 * Limits the size of a grown picture and finds the offset that keeps the old picture in its
 * middle. growWithinLimit does the arithmetic and, when a side was cut, asks firstCut whether this
 * object still needs its warning. firstCut keeps the warned objects in a set that calls share
 * under a mutex.
 */
#include "effects/filters/SizeLimit.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "effect/EffectBase.h"
#include "effect/EffectContext.h"
#include "foundation/Log.h"
#include "graphics/ResourceBuffer.h"

namespace Effect::Filter {

namespace {

// The objects whose pictures were cut already; an object that is gone no longer counts.
std::mutex g_mutex;
std::set<std::weak_ptr<TimelineObject>, std::owner_less<std::weak_ptr<TimelineObject>>> g_warned;

bool firstCut(const EffectContext& context) {
  // Without an object there is nothing to remember, so such a cut is reported again on each call.
  if (!context.object) return true;
  std::lock_guard lock(g_mutex);
  // Dropping expired entries first keeps the set from growing with deleted objects.
  std::erase_if(g_warned, [](const std::weak_ptr<TimelineObject>& object) { return object.expired(); });
  return g_warned.insert(context.object).second;
}

}  // namespace

GrownSize growWithinLimit(EffectContext& context, const EffectBase& filter, uint32_t width, uint32_t height,
                          uint64_t wantedWidth, uint64_t wantedHeight) {
  constexpr uint64_t kLimit = Media::ResourceBuffer::kMaxSize;
  GrownSize grown;
  grown.width = static_cast<uint32_t>(std::min(wantedWidth, kLimit));
  grown.height = static_cast<uint32_t>(std::min(wantedHeight, kLimit));
  // Growing 100 to 105 gives 5 / 2 = 2: two pixels before the picture, three after. Signed
  // operands allow a negative offset when the limit is below the old size.
  grown.x = (static_cast<int32_t>(grown.width) - static_cast<int32_t>(width)) / 2;
  grown.y = (static_cast<int32_t>(grown.height) - static_cast<int32_t>(height)) / 2;
  if ((wantedWidth > kLimit || wantedHeight > kLimit) && firstCut(context)) {
    System::Log::warn("Effect::Filter::growWithinLimit",
                      L"%ls: the picture grown to %llu x %llu is cut to %u x %u around its middle", filter.name,
                      static_cast<unsigned long long>(wantedWidth), static_cast<unsigned long long>(wantedHeight),
                      grown.width, grown.height);
  }
  return grown;
}

}  // namespace Effect::Filter
