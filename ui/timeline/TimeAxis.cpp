/*
 * Converts between frames, layers and pixels for the timeline. Zoom is in 1/10000 pixel, so frames
 * times zoom over 10000 gives pixels and the inverse gives frames; wide products are formed in 64
 * bits or floating point before results are narrowed to int32_t.
 */
#include "ui/timeline/TimeAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Text.h"

namespace Component::TimeAxis {

int32_t frameToX(int64_t frame, int64_t first, int32_t zoom) {
  // Far off screen at the largest zoom a column leaves the int range: it stays off screen.
  return static_cast<int32_t>(std::clamp<int64_t>(((frame - first) * zoom + 5000) / 10000, INT32_MIN, INT32_MAX));
}

int32_t visibleFrameCount(int32_t clientWidth, int32_t headerWidth, int32_t scrollBarSize, int32_t zoom) {
  const int64_t columns = static_cast<int64_t>(clientWidth) - headerWidth - scrollBarSize;
  // A client no wider than header and bar shows no frame at all, not the one frame the formula's
  // "+ 1" would give.
  if (columns <= 0 || zoom <= 0) return 0;
  // The + 1 counts the frame cut off at the right edge: 800 columns at zoom 30000 give 266 + 1 =
  // 267.
  const int64_t count = columns * 10000 / zoom + 1;
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

int32_t visibleLayerCount(int32_t clientHeight, int32_t gaugeHeight, int32_t scrollBarSize, int32_t layerHeight) {
  const int32_t rows = clientHeight - gaugeHeight - scrollBarSize;
  if (rows <= 0) return 0;
  return rows / std::max(layerHeight, 1) + 1;
}

Scroll scroll(int32_t position, int32_t visible, int32_t last, int32_t storedMaximum, bool reset) {
  // Leaves half a view free behind the last frame: visible 100 and last 500 give 550, so the
  // position can reach 450.
  const int32_t candidate = std::max(visible, visible / 2 + last);
  Scroll s;
  s.maximum = (reset || storedMaximum <= candidate) ? candidate : storedMaximum;
  s.position = std::clamp(position, 0, std::max(s.maximum - visible, 0));
  return s;
}

int32_t autoScrollFrame(int32_t x, int32_t width, int32_t first, int32_t zoom, int32_t ratio, int32_t largestFirst) {
  auto distance = [&](int32_t pixels) {
    // 30 pixels at zoom 20000 are 15 frames; a ratio of 50 makes that 7.5, rounded to 8.
    return static_cast<int64_t>(std::llround(ratio * (pixels * 10000.0 / zoom) / 100.0));
  };
  if (x < 0) return static_cast<int32_t>(std::max<int64_t>(first - distance(-x), 0));
  if (x >= width) return static_cast<int32_t>(std::min<int64_t>(first + distance(x - width), largestFirst));
  return first;
}

int32_t autoScrollRows(int32_t d, int32_t rowHeight, int32_t visibleRows, int32_t ratio) {
  const int64_t h = std::max(rowHeight, 1);
  const auto rows = [&](int64_t past) {
    return std::max<int64_t>(1, std::lround(static_cast<float>(past / h) * static_cast<float>(ratio) / 100.0f));
  };
  // With rows of 20 and 5 visible, bottom is 80: d = 125 is 45 past it, two whole rows, while d =
  // 80 is none and is raised to one.
  const int64_t top = -h, bottom = h * (static_cast<int64_t>(visibleRows) - 1);
  if (d <= top) return static_cast<int32_t>(-std::min<int64_t>(rows(top - d), INT32_MAX));
  if (d >= bottom) return static_cast<int32_t>(std::min<int64_t>(rows(d - bottom), INT32_MAX));
  return 0;
}

int64_t zoomFirstFrame(int64_t frame, int64_t first, int32_t oldZoom, int32_t newZoom, bool keepLeft) {
  if (keepLeft) return frame;
  // Frame 100 with first 0 at zoom 10000 sits at pixel 100; at zoom 20000 that is 50 frames, so
  // the view starts at 50. Near the start the result can be negative.
  const int64_t pixel = ((frame - first) * oldZoom + 5000) / 10000;
  return frame - pixel * 10000 / newZoom;
}

std::pair<int32_t, int32_t> completeFrameRange(int32_t start, int32_t end, int32_t currentStart, int32_t currentEnd,
                                               int32_t lastFrame) {
  if (start < 0 && end < 0) return {start, end};
  if (start < 0) {
    start = (currentStart >= 0 && currentStart <= end) ? currentStart : 0;
  } else if (end < 0) {
    end = (currentEnd >= 0 && currentEnd >= start) ? currentEnd : lastFrame;
  }
  // An open range from 900 with last frame 500 arrives here as 900, 500 and leaves as 500, 900.
  if (start > end) std::swap(start, end);
  return {start, end};
}

int32_t minorTickStep(float displayScale, int32_t zoom) {
  // At display scale 1 and zoom 5000, 10 pixels make a step of 20 frames.
  const int64_t pixels = std::llround(displayScale * 10.0);
  return static_cast<int32_t>(std::max<int64_t>(pixels * 10000 / std::max(zoom, 1), 1));
}

std::wstring gaugeTimeText(int64_t frame, int32_t rate, int32_t scale) {
  const double t = rate > 0 ? static_cast<double>(scale) * static_cast<double>(frame) / rate : 0.0;
  const int64_t n = static_cast<int64_t>(t);
  // Cut off, not rounded, so 59.999 seconds reads 59.99 and never a hundredth count of 100.
  const int64_t hundredths = static_cast<int64_t>(t * 100.0) % 100;
  return System::formatString(L"%02d:%02d:%02d.%02d", static_cast<int>(n / 3600), static_cast<int>((n % 3600) / 60),
                              static_cast<int>(n % 60), static_cast<int>(hundredths));
}

}  // namespace Component::TimeAxis
