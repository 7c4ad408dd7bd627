#pragma once

#include <cstdint>
#include <vector>

// The arithmetic of the settings panel and its section gauge, as pure functions over an object's
// frames and section offsets, so that it can be checked without a window.
namespace Component::SettingAxis {

// The section points the panel shows for a frame.
struct SectionIndex {
  int32_t count = 0;    // sections: offsets + 1
  int32_t shown = 0;    // the point whose values the item controls show
  int32_t nearest = 0;  // the point nearest to the frame
};

// The section that holds the frame and its nearer point. Mode 2 shows a section by its first
// point; the other modes show the nearer point, a frame on the exact middle going to the earlier.
SectionIndex sectionIndexAt(int32_t start, int32_t end, const std::vector<int32_t>& offsets, int32_t frame,
                            int32_t mode);

// The room left below the last block: an eighth of the panel, at least one row and at most four.
int32_t scrollMargin(int32_t height, int32_t rowStep);
// The largest scroll position of the content (0 when it fits).
int32_t maxScrollPosition(int32_t contentHeight, int32_t headerHeight, int32_t margin, int32_t height);

// The number of offsets at or before frame - start.
int32_t sectionOf(int32_t start, const std::vector<int32_t>& offsets, int32_t frame);
// The frame a gauge point stands for: the start, a mid-point, or end + 1 for the last point.
int32_t pointFrame(int32_t start, int32_t end, const std::vector<int32_t>& offsets, int32_t point);

// The gauge's bar: length frames from start drawn over barWidth pixels after a left margin.
struct GaugeAxis {
  int32_t start = 0;
  int32_t length = 0;
  int32_t barWidth = 0;
  int32_t margin = 0;

  // The bar column of a frame of the object (-1 outside it).
  int32_t xOf(int32_t frame) const;
  // The frame offset nearest to a gauge x; not clamped.
  int32_t frameAt(int32_t x) const;
  // The section point within 8 pixels of the gauge x, the earlier one on a tie; -1 when none.
  int32_t hitPoint(int32_t x, const std::vector<int32_t>& offsets) const;
};

}  // namespace Component::SettingAxis
