// libFuzzer entry of the text object's tags: any bytes (as UTF-8) are the text of a text object,
// tags included, laid out by the measuring pass the object runs before it draws. Sizes, positions
// and times stay finite numbers (a tag may ask for a wait or a place as far as it likes: the
// object's image is bounded where it is made), and the display time never runs backwards.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Log.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "graphics/Direct2DService.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/TextDraw.h"

namespace {

bool sane(double value) { return std::isfinite(value); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static System::Singleton<Media::Direct2DService> direct2D;
  static Resource::StrokeStyleList strokeStyles;
  Resource::StrokeStyleResource::setList(&strokeStyles);
  const std::wstring text = System::toWide(std::string(reinterpret_cast<const char*>(data), size));
  Media::TextDraw::Settings settings;
  settings.text = text.c_str();
  settings.size = 34;
  settings.speed = 10;
  settings.elapsed = 1;
  Media::TextDraw draw(settings);
  draw.layout(nullptr);
  if (draw.characterCount() < 0 || !sane(draw.displayTime()) || draw.displayTime() < 0) std::abort();
  for (const double value : {double{draw.maxX()}, double{draw.maxY()}, double{draw.marginLeft()},
                             double{draw.marginRight()}, double{draw.marginTop()}, double{draw.marginBottom()}}) {
    if (!sane(value)) std::abort();
  }
  for (const Media::TextDraw::Line& line : draw.lines()) {
    if (!sane(line.height) || !sane(line.ascent) || !sane(line.start) || !sane(line.end)) std::abort();
  }
  return 0;
}
