// libFuzzer entry of the figure files: any bytes are an SVG figure, loaded, tested for one colour and
// recoloured as the figure object does. A document is read or refused with an error, never past
// its buffers, and once recoloured it is one colour.
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "foundation/Log.h"
#include "graphics/SvgDocument.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path input = FuzzSupport::folder() / "input.svg";
  FuzzSupport::writeInput(input, data, size);
  try {
    Media::SvgDocument figure(input.wstring());
    Media::SvgDocument::setColor(figure.document->getRoot(), {0.5f, 0.25f, 1, 1});
    System::ColorRGBA colour{0, 0, 0, 0};
    if (!Media::SvgDocument::checkMonochrome(figure.document->getRoot(), colour)) std::abort();
  } catch (const std::exception&) {
    // No SVG document: an answer too.
  }
  return 0;
}
