/*
 * Turns frames, section offsets and pixel sizes into the indices and positions the settings panel
 * scrolls and draws by, with no state beyond the four GaugeAxis numbers. sectionOf is the base
 * step: sectionIndexAt and hitPoint both start from it, and because it stops at the first offset
 * past the frame, the offsets must be in ascending order.
 */
#include "ui/settings/SettingAxis.h"

#include <algorithm>
#include <cstdlib>

namespace Component::SettingAxis {

int32_t sectionOf(int32_t start, const std::vector<int32_t>& offsets, int32_t frame) {
  const int64_t d = static_cast<int64_t>(frame) - start;
  int32_t i = 0;
  for (const int32_t offset : offsets) {
    if (offset > d) break;
    ++i;
  }
  return i;
}

SectionIndex sectionIndexAt(int32_t start, int32_t end, const std::vector<int32_t>& offsets, int32_t frame,
                            int32_t mode) {
  SectionIndex result;
  const auto n = static_cast<int32_t>(offsets.size());
  result.count = n + 1;
  const int32_t i = sectionOf(start, offsets, frame);
  result.shown = result.nearest = i;
  const int64_t first = i == 0 ? start : static_cast<int64_t>(start) + offsets[i - 1];
  int64_t length;
  if (n == 0) {
    length = static_cast<int64_t>(end) - start;
  } else if (i == 0) {
    length = offsets[0];
  } else if (i < n) {
    length = static_cast<int64_t>(offsets[i]) - offsets[i - 1];
  } else {
    length = static_cast<int64_t>(end) - offsets[n - 1] - start;
  }
  // With start 100, end 199, offsets {40} and frame 170, section 1 begins at 140 and has length
  // 59; 170 > 140 + 29, so nearest becomes 2, while mode 2 keeps shown at 1.
  if (frame > first + length / 2) {
    result.nearest = i + 1;
    if (mode != 2) result.shown = i + 1;
  }
  return result;
}

int32_t scrollMargin(int32_t height, int32_t rowStep) {
  const int32_t eighth = height / 8;
  if (4 * rowStep < eighth) return 4 * rowStep;
  if (eighth < rowStep) return rowStep;
  return eighth;
}

int32_t maxScrollPosition(int32_t contentHeight, int32_t headerHeight, int32_t margin, int32_t height) {
  return std::max(0, contentHeight + headerHeight + margin - height);
}

int32_t pointFrame(int32_t start, int32_t end, const std::vector<int32_t>& offsets, int32_t point) {
  if (point <= 0) return start;
  if (static_cast<size_t>(point) <= offsets.size()) return start + offsets[static_cast<size_t>(point) - 1];
  return end + 1;
}

int32_t GaugeAxis::xOf(int32_t frame) const {
  const int64_t d = static_cast<int64_t>(frame) - start;
  if (d < 0 || d >= length) return -1;
  if (barWidth < 2 || length < 2) return 0;
  return static_cast<int32_t>(d * (barWidth - 1) / (length - 1));
}

int32_t GaugeAxis::frameAt(int32_t x) const {
  if (barWidth < 2 || length < 2) return 0;
  const int64_t dx = static_cast<int64_t>(x) - margin;
  // Half a bar is added so that the division rounds to the nearest frame: with barWidth 101 and
  // length 11, dx 14 gives 190 / 100 = 1 and dx 15 gives 200 / 100 = 2.
  return static_cast<int32_t>((dx * (length - 1) + barWidth / 2) / (barWidth - 1));
}

int32_t GaugeAxis::hitPoint(int32_t x, const std::vector<int32_t>& offsets) const {
  const int32_t end = start + length - 1;
  const int32_t f = start + frameAt(x);
  const int32_t i = sectionOf(start, offsets, f);
  const int64_t here = pointFrame(start, end, offsets, i), next = pointFrame(start, end, offsets, i + 1);
  const int32_t candidate = std::llabs(f - here) <= std::llabs(f - next) ? i : i + 1;
  const int64_t frame = candidate == i ? here : next;
  // The pixel reach is turned into frames on both sides. As frameAt does not clamp, an x near the
  // right edge can still reach the last point at end + 1.
  const int64_t lo = static_cast<int64_t>(start) + frameAt(x - 8), hi = static_cast<int64_t>(start) + frameAt(x + 8);
  return lo <= frame && frame <= hi ? candidate : -1;
}

}  // namespace Component::SettingAxis
