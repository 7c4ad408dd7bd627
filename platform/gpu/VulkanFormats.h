#pragma once

#include <vulkan/vulkan.h>

#include "platform/gpu/GpuTypes.h"

namespace Platform::Gpu {

struct FormatInfo {
  Format format;
  VkFormat vkFormat;       // what the device stores
  uint32_t bytesPerPixel;  // as the caller sees it
  uint32_t deviceBytes;    // as the device stores it
  const char* name;
};

// The entry of a format, or null for one the layer does not know.
const FormatInfo* findFormat(Format format);

// A8_UNORM lives in an RGBA8 image; only its alpha byte crosses to and from the caller.
inline bool isAlphaOnly(Format format) { return format == Format::A8_UNORM; }

}  // namespace Platform::Gpu
