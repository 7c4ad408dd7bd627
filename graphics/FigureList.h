#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ColorText.h"
#include "graphics/D2DImageTarget.h"
#include "graphics/ResourcePath.h"

namespace Resource {

// One figure: a built-in shape or an SVG file. Kind 1 background, 2 square, 3 circle, 0 others.
struct FigureEntry {
  std::wstring name;
  const PathData* shape = nullptr;  // none for an SVG figure
  std::wstring path;                // the SVG file, empty for built-ins
  int32_t kind = 0;
};

// The figures the figure object offers: the built-in shapes, then the "*.svg" files of the figure
// folder (sorted by path). Built on the UI thread at start-up; afterwards the render workers draw
// figures from it without changing it.
class FigureList {
 public:
  // Receives every entry's index and name for the shared figure-name choice list.
  using ChoiceInsert = std::function<void(int32_t index, const std::wstring& name)>;
  // Makes the image a figure is drawn into.
  using ImageMaker = std::function<std::unique_ptr<Media::D2DImageTarget>(uint32_t width, uint32_t height)>;
  // The frame size of the scene a figure is drawn for (the background fills it).
  struct SceneSize {
    uint32_t width = 0;
    uint32_t height = 0;
  };

  FigureList(const BuiltinShapes& shapes, const ChoiceInsert& insertChoice);

  const FigureEntry* getFigure(int32_t index) const;
  int32_t getCount() const { return static_cast<int32_t>(entries_.size()); }

  // A new GPU image of the figure in the pixel format; none for an index outside the list or an
  // empty size. Line width lw: outlined while 2 * lw is below the shape's limit (or with round
  // corners), filled beyond it.
  std::unique_ptr<Media::D2DImageTarget> createFigureImage(int32_t index, const SceneSize& scene, uint32_t width,
                                                           uint32_t height, const System::ColorRGBA& colour,
                                                           float lineWidth, bool roundCorners) const;
  // The same as a mask: opaque black, always filled, in the mask format.
  std::unique_ptr<Media::D2DImageTarget> createFigureMask(int32_t index, const SceneSize& scene, uint32_t width,
                                                          uint32_t height) const;
  // The alpha of the mask createFigureMask draws, kept on the CPU: one byte a texel, top row first,
  // of the size the mask has (the background takes the scene's). Empty where it gives no image.
  struct MaskAlpha {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> alpha;
  };
  MaskAlpha createFigureAlpha(int32_t index, const SceneSize& scene, uint32_t width, uint32_t height) const;

 private:
  // Draws a built-in shape, outlined or filled, into an image that was made and cleared.
  static void drawShape(Media::D2DImageTarget& image, const FigureEntry& entry, uint32_t width, uint32_t height,
                        const System::ColorRGBA& colour, float lineWidth, bool roundCorners);
  std::unique_ptr<Media::D2DImageTarget> drawFigure(const FigureEntry& entry, const SceneSize& scene, uint32_t width,
                                                    uint32_t height, const System::ColorRGBA& colour, float lineWidth,
                                                    bool roundCorners, const ImageMaker& makeImage) const;

  std::vector<FigureEntry> entries_;
};

}  // namespace Resource
