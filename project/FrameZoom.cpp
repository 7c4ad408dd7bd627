#include "project/FrameZoom.h"

#include <algorithm>

#include "foundation/GlobalTables.h"

namespace Edit {

int32_t FrameZoom::defaultLimit(int32_t zoom) { return std::clamp(zoom, 20, 100000); }

int32_t FrameZoom::findZoomStep(int32_t zoom) {
  const auto& table = Global::FrameZoomSteps;
  return static_cast<int32_t>(std::lower_bound(table.begin(), table.end(), zoom) - table.begin());
}

int32_t FrameZoom::stepZoom(int32_t zoom, int32_t steps) {
  const auto& table = Global::FrameZoomSteps;
  const auto last = static_cast<int32_t>(table.size()) - 1;
  int32_t k = findZoomStep(zoom);
  // Between two entries counts as the lower one; above the table the index stays past its end.
  if (k <= last && table[static_cast<size_t>(k)] > zoom) --k;
  return defaultLimit(table[static_cast<size_t>(std::clamp(k + steps, 0, last))]);
}

void FrameZoom::setLimiter(Limiter newLimiter) {
  limiter = std::move(newLimiter);
  setValue(value);
}

}  // namespace Edit
