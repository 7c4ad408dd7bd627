#pragma once

#include <cstdint>
#include <functional>

namespace Edit {

// A timeline zoom in 1/10000 pixel per frame, kept in range by its limiter (by default 20..100000).
struct FrameZoom {
  using Limiter = std::function<int32_t(int32_t)>;

  static int32_t defaultLimit(int32_t zoom);
  // The index of the first zoom-table entry not below the zoom (the table's size when none is).
  static int32_t findZoomStep(int32_t zoom);
  // The zoom steps entries further along the table from the entry at or below the zoom, the index
  // kept inside the table, in the default limits.
  static int32_t stepZoom(int32_t zoom, int32_t steps);

  explicit FrameZoom(int32_t zoom = 10000) : value(defaultLimit(zoom)) {}

  // Installs the limiter and applies it to the value at once; an empty one restores the default.
  void setLimiter(Limiter newLimiter);
  void setValue(int32_t zoom) { value = limiter ? limiter(zoom) : defaultLimit(zoom); }

  int32_t value;
  Limiter limiter;
};

}  // namespace Edit
