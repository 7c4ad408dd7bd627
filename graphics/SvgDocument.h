#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ColorText.h"
#include "graphics/D2DImageTarget.h"
#include "platform/draw/SvgDocument.h"

namespace Media {

// An SVG figure: the document, whether all its fill colours are one colour (a monochrome figure,
// which is recoloured with the figure's colour), and whether its root gives a size.
// Every load reads the file into a document of its own, so loads on the UI thread and renders on
// the render workers never share parser or renderer state.
class SvgDocument {
 public:
  // Loads the file; raises when it cannot be read or is no SVG document.
  explicit SvgDocument(const std::wstring& path);

  // The monochrome test of a subtree: every explicit fill colour has the same red, green and blue.
  // colour collects the first one (its alpha stays 0 while none was found).
  static bool checkMonochrome(Platform::Draw::SvgElement element, System::ColorRGBA& colour);
  // Gives every plain-colour fill of a subtree the colour's red, green and blue, keeping each
  // element's own alpha.
  static void setColor(Platform::Draw::SvgElement element, const System::ColorRGBA& colour);

  // A new GPU image of width x height with the figure drawn into it; none when the file cannot be
  // loaded or drawn. A drawing that fails at its end raises instead of passing for a blank image.
  static std::unique_ptr<D2DImageTarget> setSize(const std::wstring& path, uint32_t width, uint32_t height,
                                                 const System::ColorRGBA& colour, int32_t pixelFormat);
  // Draws the figure into an image that was made and cleared; false when the file cannot be
  // loaded or drawn.
  static bool render(const std::wstring& path, uint32_t width, uint32_t height, const System::ColorRGBA& colour,
                     D2DImageTarget& image);

  static bool isSvgFile(const std::wstring& path);
  static bool canLoadFile(const std::wstring& path);

  std::unique_ptr<Platform::Draw::SvgDocument> document;
  bool monochrome = false;
  bool hasSize = false;
};

}  // namespace Media
