#pragma once

#include <cstdint>
#include <optional>

namespace Edit {
class Scene;
}

// The beat lines of a scene's tempo on the timeline: where they fall at a zoom, which of them
// are bar lines, and the one nearest to a frame for snapping. A tempo that cannot place lines (a
// rate, scale or tempo of 0 or less or not finite, an offset not finite) has no lines at all.
namespace Component {

class TempoGrid {
 public:
  // The lines at the zoom (1/10000 pixel per frame); nothing when two neighbours would lie 5
  // pixels or less apart, or the tempo places no lines.
  static std::optional<TempoGrid> at(int32_t rate, int32_t scale, float bpm, int32_t beatsPerBar, float offset,
                                     int32_t zoom);
  static std::optional<TempoGrid> of(const Edit::Scene& scene);

  // The index of the first and the last line from frames first .. last.
  int64_t firstIndex(int64_t frame) const;
  // The frame of line i; nothing when it lies outside the int range.
  std::optional<int32_t> lineFrame(int64_t index) const;
  // Whether line i is drawn as a bar line.
  bool isBarLine(int64_t index) const;
  // The line nearest to the frame, when it lies at frame 0 or later.
  std::optional<int32_t> nearestLine(int32_t frame) const;

 private:
  TempoGrid(double g, double h, double o, int32_t period) : g_(g), h_(h), o_(o), period_(period) {}

  double g_;  // frames per line times h_
  double h_;
  double o_;        // the offset in frames
  int32_t period_;  // lines per bar line; 0: no bar lines
};

}  // namespace Component
