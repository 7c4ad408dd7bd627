#pragma once

#include "foundation/Exception.h"
#include "platform/gpu/GpuTypes.h"

namespace Media {

// Raises the failed-call error for a call into the GPU layer that did not succeed.
inline void checkGpuCall(Platform::Gpu::Result result, const char* call, const char* place) {
  if (result != Platform::Gpu::kOk) throw System::makeFailedCallException(call, place, result);
}

}  // namespace Media
