#pragma once

#include <cstdint>

// The compiler program's answer on its standard output: this header, then the messages and the
// SPIR-V words it counts.
namespace Platform::Gpu {

struct CompilerAnswerHeader {
  int32_t result;
  uint32_t messageBytes;
  uint32_t spirvBytes;
};

}  // namespace Platform::Gpu
