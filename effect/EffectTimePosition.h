#pragma once

#include <cstdint>

namespace Effect {

struct TimelineObject;

// The position of a frame inside an object, the input of every movement. The scene walk computes
// it once per object and frame; items that ignore section points build their own on the stack.
struct EffectTimePosition {
  int32_t section = 0;        // section index, 0 for the first section
  int32_t sectionCount = 1;   // section points + 1
  double offset = 0;          // frames from the start of the section
  int32_t sectionLength = 1;  // frames, at least 1
  double objectPosition = 0;  // 0 at the start frame, 1 at the end frame

  // The section that holds the whole frame, with the offset taken from the (possibly fractional)
  // time. The end frame is the last frame of the last section, reached in full there.
  static EffectTimePosition atTime(const TimelineObject& object, int32_t frame, double time);
  // The whole object as one section (items that ignore their section points).
  static EffectTimePosition wholeObject(const TimelineObject& object, double time);
};

}  // namespace Effect
