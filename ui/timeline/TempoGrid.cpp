/*
 * Works out which frames carry tempo lines: line i lies at i * g_ / h_ + o_, rounded up to a whole
 * frame. at() chooses beats, whole bars or no grid by the pixel gap, and the other methods convert
 * between frames and line indices.
 */
#include "ui/timeline/TempoGrid.h"

#include <cmath>
#include <cstdint>

#include "project/Scene.h"

namespace Component {

namespace {

constexpr double kMinimumGap = 5.0;  // pixels

bool fitsInt(double value) { return std::isfinite(value) && value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

std::optional<TempoGrid> TempoGrid::at(int32_t rate, int32_t scale, float bpm, int32_t beatsPerBar, float offset,
                                       int32_t zoom) {
  if (rate <= 0 || scale <= 0 || zoom <= 0 || !std::isfinite(bpm) || bpm <= 0 || !std::isfinite(offset)) {
    return std::nullopt;
  }
  // g / h is the frames per beat: rate 30, scale 1 and 120 bpm give 1800 / 120 = 15.
  const double g = static_cast<double>(rate) * 60.0;
  const double h = static_cast<double>(scale) * static_cast<double>(bpm);
  const double o = static_cast<double>(rate) * static_cast<double>(offset) / scale;
  if (!std::isfinite(g / h) || !std::isfinite(o)) return std::nullopt;
  const double pixelsPerFrame = zoom / 10000.0;
  if (g / h * pixelsPerFrame > kMinimumGap) return TempoGrid(g, h, o, beatsPerBar > 0 ? beatsPerBar : 0);
  // Beats are too dense here, so each line becomes a bar, hence period 1. One beat per bar would
  // only repeat the failed test.
  if (beatsPerBar >= 2) {
    const double bar = g * beatsPerBar;
    if (std::isfinite(bar / h) && bar / h * pixelsPerFrame > kMinimumGap) return TempoGrid(bar, h, o, 1);
  }
  return std::nullopt;
}

std::optional<TempoGrid> TempoGrid::of(const Edit::Scene& scene) {
  return at(scene.videoRate, scene.videoScale, scene.tempoBpm, scene.tempoBeat, scene.tempoOffset, scene.zoom.value);
}

int64_t TempoGrid::firstIndex(int64_t frame) const {
  // Truncates toward zero, so before the offset the result can be a later line. The 4.0e18 limit
  // keeps the cast within int64_t.
  const double i = std::trunc((static_cast<double>(frame) - o_) * h_ / g_);
  return std::isfinite(i) && std::fabs(i) < 4.0e18 ? static_cast<int64_t>(i) : 0;
}

std::optional<int32_t> TempoGrid::lineFrame(int64_t index) const {
  const double f = std::ceil(static_cast<double>(index) * g_ / h_ + o_);
  if (!fitsInt(f)) return std::nullopt;
  return static_cast<int32_t>(f);
}

// Period 0 means no bar lines and must not reach the modulo.
bool TempoGrid::isBarLine(int64_t index) const { return period_ > 0 && index % period_ == 0; }

std::optional<int32_t> TempoGrid::nearestLine(int32_t frame) const {
  const double i = std::round((static_cast<double>(frame) - o_) * h_ / g_);
  if (!std::isfinite(i) || std::fabs(i) >= 4.0e18) return std::nullopt;
  const std::optional<int32_t> f = lineFrame(static_cast<int64_t>(i));
  if (!f || *f < 0) return std::nullopt;
  return f;
}

}  // namespace Component
