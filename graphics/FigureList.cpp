/*
 * Keeps the list of selectable figures, built-in shapes first and then SVG files from the figure
 * folder, and draws one of them by its index. The three create methods look the entry up and pass
 * drawFigure a colour, a line width and a function that makes the image, so the same drawing code
 * fills a frame image, a GPU mask or a CPU alpha array. drawFigure settles the size and handles
 * SVG files and completely covered rectangles itself; drawShape does the rest. An unknown index or
 * an empty size gives no image instead of an exception.
 */
#include "graphics/FigureList.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "graphics/Direct2DService.h"
#include "graphics/RenderTargetDirect3D.h"
#include "graphics/ResourceBrush.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/SvgDocument.h"

namespace Resource {

namespace Draw = Platform::Draw;

namespace {

// A mask is opaque black, always filled.
constexpr System::ColorRGBA kMaskColour{0, 0, 0, 1};
// Wide enough that the line always closes the figure at usable image sizes: twice the width is
// 131072, far above a side of 1920, so masks take the filled paths in drawFigure and drawShape.
constexpr float kMaskLine = 65536.0f;

// A figure drawn for its alpha alone, on the CPU.
class AlphaImage final : public Media::D2DImageTarget {
 public:
  // The pixel count is computed in size_t, since a 32-bit product could wrap. The array starts at
  // zero.
  AlphaImage(uint32_t width, uint32_t height) : width_(width), height_(height), alpha(size_t{width} * height) {}
  uint32_t getWidth() const override { return width_; }
  uint32_t getHeight() const override { return height_; }
  void clear(const System::ColorRGBA& color) override {
    // Limits alpha to 0..1 before scaling, so the cast cannot wrap; 0.5 gives 127.5, stored as
    // 128.
    std::fill(alpha.begin(), alpha.end(), static_cast<uint8_t>(std::lround(std::clamp(color.a, 0.0f, 1.0f) * 255)));
  }
  void uploadDrawing(const Draw::PixelRows& pixels) override {
    // Premultiplied B8G8R8A8: the alpha is the fourth byte.
    const uint32_t w = std::min<uint32_t>(width_, static_cast<uint32_t>(std::max(pixels.width, 0)));
    const uint32_t h = std::min<uint32_t>(height_, static_cast<uint32_t>(std::max(pixels.height, 0)));
    // Just the overlap of both sizes is copied, so a drawing of another size cannot write outside
    // the array.
    for (uint32_t y = 0; y < h; ++y) {
      // Source rows are a stride apart and may be padded, while rows of alpha are packed width_
      // apart.
      const uint8_t* row = pixels.data + static_cast<ptrdiff_t>(y) * pixels.stride;
      for (uint32_t x = 0; x < w; ++x) alpha[size_t{y} * width_ + x] = row[x * 4 + 3];
    }
  }

 private:
  uint32_t width_;
  uint32_t height_;

 public:
  std::vector<uint8_t> alpha;
};

// Images of the GPU in a pixel format (0: the service's).
FigureList::ImageMaker gpuImages(int32_t pixelFormat) {
  return [pixelFormat](uint32_t width, uint32_t height) {
    // The factory is looked up when an image is made, because the Direct3D service sets and
    // removes it during the process.
    Media::D2DImageFactory* images = Media::Direct2DService::Get().imageFactory;
    if (!images) throw System::makeException("Resource::FigureList::drawFigure", "GPU image factory not set.");
    return images->createImage(width, height, pixelFormat);
  };
}

}  // namespace

FigureList::FigureList(const BuiltinShapes& shapes, const ChoiceInsert& insertChoice) {
  // The position in this list is the index callers pass, so reordering entries changes what a
  // stored index means. The entries hold pointers obtained from shapes, which must stay valid as
  // long as the list.
  entries_ = {
      {L"背景", &shapes[BuiltinShapes::Square], L"", 1},     {L"円", &shapes[BuiltinShapes::Circle], L"", 3},
      {L"四角形", &shapes[BuiltinShapes::Square], L"", 2},   {L"三角形", &shapes[BuiltinShapes::Triangle], L"", 0},
      {L"五角形", &shapes[BuiltinShapes::Pentagon], L"", 0}, {L"六角形", &shapes[BuiltinShapes::Hexagon], L"", 0},
      {L"星型", &shapes[BuiltinShapes::Star], L"", 0},       {L"ハート", &shapes[BuiltinShapes::Heart], L"", 0},
  };
  for (const std::wstring& path : System::FileName::listMatchingFiles(L"%Figure%", "*.svg")) {
    // The null shape is what marks an SVG entry; drawFigure tests it rather than the path.
    entries_.push_back({System::FileName::getNameWithoutExtension(path), nullptr, path, 0});
  }
  if (insertChoice) {
    // Choices are reported after the list is complete, with the same indices that getFigure
    // accepts.
    for (size_t i = 0; i < entries_.size(); ++i) insertChoice(static_cast<int32_t>(i), entries_[i].name);
  }
}

const FigureEntry* FigureList::getFigure(int32_t index) const {
  if (index < 0 || index >= getCount()) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

std::unique_ptr<Media::D2DImageTarget> FigureList::createFigureImage(int32_t index, const SceneSize& scene,
                                                                     uint32_t width, uint32_t height,
                                                                     const System::ColorRGBA& colour, float lineWidth,
                                                                     bool roundCorners) const {
  const FigureEntry* entry = getFigure(index);
  if (!entry) return nullptr;
  return drawFigure(*entry, scene, width, height, colour, lineWidth, roundCorners, gpuImages(0));
}

std::unique_ptr<Media::D2DImageTarget> FigureList::createFigureMask(int32_t index, const SceneSize& scene,
                                                                    uint32_t width, uint32_t height) const {
  const FigureEntry* entry = getFigure(index);
  if (!entry) return nullptr;
  // The factory is needed here for the mask format, before gpuImages looks it up again to make the
  // image.
  Media::D2DImageFactory* images = Media::Direct2DService::Get().imageFactory;
  if (!images) throw System::makeException("Resource::FigureList::createFigureMask", "GPU image factory not set.");
  return drawFigure(*entry, scene, width, height, kMaskColour, kMaskLine, false, gpuImages(images->getMaskFormat()));
}

FigureList::MaskAlpha FigureList::createFigureAlpha(int32_t index, const SceneSize& scene, uint32_t width,
                                                    uint32_t height) const {
  MaskAlpha mask;
  const FigureEntry* entry = getFigure(index);
  if (!entry) return mask;
  // The image maker passed here allocates CPU memory, so this path works without a GPU image
  // factory.
  const auto made = drawFigure(*entry, scene, width, height, kMaskColour, kMaskLine, false,
                               [](uint32_t w, uint32_t h) { return std::make_unique<AlphaImage>(w, h); });
  // The cast also yields null when nothing was drawn, as for a zero size or an SVG that failed;
  // the mask then stays empty.
  if (auto* image = dynamic_cast<AlphaImage*>(made.get())) {
    mask.width = image->getWidth();
    mask.height = image->getHeight();
    mask.alpha = std::move(image->alpha);
  }
  return mask;
}

std::unique_ptr<Media::D2DImageTarget> FigureList::drawFigure(const FigureEntry& entry, const SceneSize& scene,
                                                              uint32_t width, uint32_t height,
                                                              const System::ColorRGBA& colour, float lineWidth,
                                                              bool roundCorners, const ImageMaker& makeImage) const {
  // The background takes the scene's size before the zero check, so the width and height the
  // caller passed do not matter for it.
  if (entry.kind == 1) {
    width = scene.width;
    height = scene.height;
  }
  if (width == 0 || height == 0) return nullptr;
  std::unique_ptr<Media::D2DImageTarget> image = makeImage(width, height);
  if (!entry.shape) {
    image->clear({0, 0, 0, 0});
    // When rendering fails the new image is dropped and the caller gets null, not a blank picture.
    if (!Media::SvgDocument::render(entry.path, width, height, colour, *image)) return nullptr;
    return image;
  }
  // Lines from opposite sides meet once twice their width reaches a side, so the rectangle is all
  // colour. At 100 x 40 with line width 20, 40 >= 40 holds and a clear replaces the drawing.
  if ((entry.kind == 1 || entry.kind == 2) && (lineWidth * 2 >= width || lineWidth * 2 >= height)) {
    image->clear(colour);
    return image;
  }
  image->clear({0, 0, 0, 0});
  drawShape(*image, entry, width, height, colour, lineWidth, roundCorners);
  return image;
}

void FigureList::drawShape(Media::D2DImageTarget& image, const FigureEntry& entry, uint32_t width, uint32_t height,
                           const System::ColorRGBA& colour, float lineWidth, bool roundCorners) {
  const PathData& shape = *entry.shape;
  Media::RenderTargetDirect3D target(image);
  Media::RenderTargetDirect3D::DrawScope scope(target);
  const std::shared_ptr<Draw::SolidColorBrush> brush = ColorBrush::create(colour);
  float fw = static_cast<float>(width), fh = static_cast<float>(height), offset = 0;
  if (entry.kind == 3) {
    // The circle sits on pixel centres, so its edge is not cut by the image border.
    fw -= 1;
    fh -= 1;
    offset = 0.5f;
  }
  bool outlined = false;
  if (shape.lineScale > 0) {
    // This is the limit for the line, from the shorter side. A lineScale of zero or less skips the
    // outline and also keeps the division below valid.
    const float m = std::min(shape.lineScale * fw, shape.lineScale * fh);
    if (roundCorners || lineWidth * 2 < m) {
      outlined = true;
      // Round corners reach this point with lines of any width. Capping at m keeps inset no larger
      // than the shorter side, so the path size does not go negative.
      const float lw = std::min(lineWidth, m);
      const float inset = lw / shape.lineScale;
      const float half = inset * 0.5f + offset;
      const auto path = shape.createPathGeometry(half, half, fw - inset, fh - inset);
      const Draw::StrokeStyle* style = roundCorners ? StrokeStyleResource().roundStyle() : nullptr;
      target.context().drawGeometry(*path, *brush, lw, style);
    }
  }
  if (!outlined) {
    // The filled shape has no stroke to make room for, so it uses the full size.
    const auto path = shape.createPathGeometry(offset, offset, fw, fh);
    target.context().fillGeometry(*path, *brush);
  }
  // Ends the drawing explicitly on the normal path, while the brush and target are still alive.
  scope.end();
}

}  // namespace Resource
