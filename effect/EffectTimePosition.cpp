/*
 * Works out where a time falls inside an object, either within the section that holds the frame or
 * within the object taken as one section. Both ways pass their lengths through atLeastOne, so an
 * object of zero length never causes a division by zero.
 */
#include "effect/EffectTimePosition.h"

#include <algorithm>

#include "effect/TimelineObject.h"

namespace Effect {

namespace {
int32_t atLeastOne(int64_t frames) { return static_cast<int32_t>(std::max<int64_t>(frames, 1)); }
}  // namespace

EffectTimePosition EffectTimePosition::atTime(const TimelineObject& object, int32_t frame, double time) {
  const std::vector<int32_t>& points = object.sectionOffsets;
  const int64_t relative = static_cast<int64_t>(frame) - object.start;
  // Counts the points at or before the frame, so the points must ascend and a frame on a point
  // opens the new section: with points 10 and 20, relative frame 9 gives section 0 and 10 gives
  // section 1.
  const int32_t section =
      static_cast<int32_t>(std::upper_bound(points.begin(), points.end(), relative) - points.begin());
  const int32_t count = static_cast<int32_t>(points.size());

  EffectTimePosition p;
  p.section = section;
  p.sectionCount = count + 1;
  // With start 100 and points 10 and 20, frame 115 lies in section 1, which starts at 110; time
  // 115.5 gives offset 5.5.
  const double sectionStart = object.start + (section > 0 ? points[section - 1] : 0);
  p.offset = time - sectionStart;
  if (count == 0) {
    p.sectionLength = atLeastOne(static_cast<int64_t>(object.end) - object.start);
  } else if (section == 0) {
    p.sectionLength = atLeastOne(points[0]);
  } else if (section >= count) {
    p.sectionLength = atLeastOne(static_cast<int64_t>(object.end) - points[count - 1] - object.start);
  } else {
    p.sectionLength = atLeastOne(static_cast<int64_t>(points[section]) - points[section - 1]);
  }
  p.objectPosition = (time - object.start) / atLeastOne(static_cast<int64_t>(object.end) - object.start);
  return p;
}

EffectTimePosition EffectTimePosition::wholeObject(const TimelineObject& object, double time) {
  EffectTimePosition p;
  p.section = 0;
  p.sectionCount = 1;
  p.offset = time - object.start;
  p.sectionLength = atLeastOne(static_cast<int64_t>(object.end) - object.start);
  p.objectPosition = p.offset / p.sectionLength;
  return p;
}

}  // namespace Effect
