// libFuzzer target of the OBJ and MTL reader: one input is an OBJ file and its MTL library split
// at the marker line (tests/graphics/ModelFuzzInput.h). Seeded from tests/fixtures/model-fuzz.
#include <cstddef>
#include <cstdint>

#include "foundation/Log.h"
#include "tests/graphics/ModelFuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader's ERROR and WARN lines would only slow the runs down.
  System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModelFuzz::load(data, size);
  return 0;
}
