#include "project/FrameZoom.h"

#include <algorithm>

namespace Edit {

int32_t FrameZoom::defaultLimit(int32_t zoom) { return std::clamp(zoom, 20, 100000); }

void FrameZoom::setLimiter(Limiter newLimiter) {
  limiter = std::move(newLimiter);
  setValue(value);
}

}  // namespace Edit
