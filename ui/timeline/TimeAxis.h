#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The arithmetic of the timeline's two axes: frames to pixels at a zoom (1/10000 pixel per frame),
// the visible counts, the scroll ranges, the auto-scroll of a drag, the frame-range completion and
// the ruler's ticks and labels. Pure functions, shared by the timeline's controls.
namespace Component::TimeAxis {

// Where frame f starts, frame first at x = 0; every frame covers [x(f), x(f + 1)).
int32_t frameToX(int64_t frame, int64_t first, int32_t zoom);

// The frames a client of the width shows beside the header and the scroll bar; 0 when no column is
// left for them.
int32_t visibleFrameCount(int32_t clientWidth, int32_t headerWidth, int32_t scrollBarSize, int32_t zoom);
// The layers a client of the height shows below the gauge and above the bar; 0 when no row is left.
// A layer height below 1 counts as 1.
int32_t visibleLayerCount(int32_t clientHeight, int32_t gaugeHeight, int32_t scrollBarSize, int32_t layerHeight);

// One axis's scroll: the maximum (which only grows unless reset) and the position clamped into
// [0, maximum - visible].
struct Scroll {
  int32_t maximum = 0;
  int32_t position = 0;
};
// last: the scene's last frame (or last used layer).
Scroll scroll(int32_t position, int32_t visible, int32_t last, int32_t storedMaximum, bool reset);

// The first frame while a drag is at x of an area of the width: the view moves by ratio percent of
// the distance beyond an edge, never below 0 or past the largest first frame.
int32_t autoScrollFrame(int32_t x, int32_t width, int32_t first, int32_t zoom, int32_t ratio, int32_t largestFirst);

// The rows a drag at d (the pointer's y with the bar's offset) scrolls by: negative above the first
// row, positive below the last, 0 between. Both edges count the whole rows past their threshold,
// so equal distances scroll equally; at least one row once past, ratio percent of the rows.
int32_t autoScrollRows(int32_t d, int32_t rowHeight, int32_t visibleRows, int32_t ratio);

// The first frame that keeps frame f at its pixel column when the zoom changes (keepLeft: f first).
int64_t zoomFirstFrame(int64_t frame, int64_t first, int32_t oldZoom, int32_t newZoom, bool keepLeft);

// A frame range as asked for (negative: open end) completed from the current selection and the
// scene's last frame, start <= end; both negative stays (-1, -1)-like: no selection.
std::pair<int32_t, int32_t> completeFrameRange(int32_t start, int32_t end, int32_t currentStart, int32_t currentEnd,
                                               int32_t lastFrame);

// The ruler's minor tick step in frames at the zoom and display scale (ten of them make a major one).
int32_t minorTickStep(float displayScale, int32_t zoom);
// The ruler's label of a frame: "hh:mm:ss.cc".
std::wstring gaugeTimeText(int64_t frame, int32_t rate, int32_t scale);

}  // namespace Component::TimeAxis
