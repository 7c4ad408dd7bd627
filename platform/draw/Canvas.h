#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/DrawStatus.h"
#include "platform/draw/DrawTypes.h"
#include "platform/draw/Geometry.h"
#include "platform/draw/StrokeStyle.h"
#include "platform/draw/Surface.h"

struct _cairo;

namespace Platform::Draw {

class TextLayout;
class SvgDocument;
class CoverageMask;

// What a window offers to be drawn on: its back buffer (client size; the window makes a new one
// when it is resized, never while a drawing on it is open) and showing what was drawn: all of it,
// or only the areas a drawing changed.
class WindowSurface {
 public:
  virtual ~WindowSurface() = default;
  virtual Surface& backBuffer() = 0;
  virtual void present() = 0;
  // The areas lie inside the back buffer and are not empty.
  virtual void presentAreas(const std::vector<PixelArea>& /*areas*/) { present(); }
  // Bracket one drawing: between them backBuffer() gives the surface the drawing began on.
  virtual void drawingBegins() {}
  virtual void drawingEnded() {}
};

// A render target: draws on an image surface or on a window's back buffer between beginDraw()
// and endDraw(). Failures of the drawing calls in between are kept and reported by endDraw(), which
// is also where a window's back buffer is presented (only when everything succeeded): only the
// rectangles of the outermost clips when every drawing call lay inside one, otherwise the whole
// buffer, and nothing when nothing was drawn.
// Used by one thread at a time.
class Canvas {
 public:
  explicit Canvas(std::shared_ptr<Surface> surface);
  explicit Canvas(WindowSurface& window);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Surface& surface() const;
  int32_t pixelWidth() const { return surface().width(); }
  int32_t pixelHeight() const { return surface().height(); }

  void beginDraw();
  // The first failure since beginDraw() (kOk when none). A clip still pushed is kWrongState.
  Status endDraw();
  bool isDrawing() const { return context_ != nullptr; }

  void setAntialiasMode(AntialiasMode mode);
  AntialiasMode getAntialiasMode() const { return antialias_; }
  void setTextAntialiasMode(TextAntialiasMode mode) { textAntialias_ = mode; }
  TextAntialiasMode getTextAntialiasMode() const { return textAntialias_; }

  // Sets every pixel inside the current clip to the colour (no blending).
  void clear(const Color& color);
  // Aliased clips take the pixels whose centres lie inside the rectangle.
  void pushAxisAlignedClip(const Rect& rect, AntialiasMode mode);
  void popAxisAlignedClip();

  void fillRectangle(const Rect& rect, const Brush& brush);
  // Whole-pixel rectangles, each moved by (dx, dy) and filled in turn as fillRectangle would. A
  // solid colour inside a clip of whole pixels is written straight into the surface's memory (the
  // same pixels, without a path per box); any other brush or clip goes through cairo.
  void fillBoxes(std::span<const PixelArea> boxes, int32_t dx, int32_t dy, const Brush& brush);
  // Moves the pixels of the area by (dx, dy) inside it, cut to the clip: what leaves the area is
  // dropped and the uncovered pixels keep their old values. False, nothing moved, when the clip is
  // not whole pixels.
  bool moveArea(const PixelArea& area, int32_t dx, int32_t dy);
  void drawRectangle(const Rect& rect, const Brush& brush, float strokeWidth, const StrokeStyle* style = nullptr);
  void drawRoundedRectangle(const Rect& rect, float radiusX, float radiusY, const Brush& brush, float strokeWidth,
                            const StrokeStyle* style = nullptr);
  void drawLine(const Point& from, const Point& to, const Brush& brush, float strokeWidth,
                const StrokeStyle* style = nullptr);
  // Geometries are drawn moved by offset.
  void fillGeometry(const PathGeometry& geometry, const Brush& brush, const Point& offset = {});
  void drawGeometry(const PathGeometry& geometry, const Brush& brush, float strokeWidth,
                    const StrokeStyle* style = nullptr, const Point& offset = {});
  // Draws the brush through a coverage mask placed at the whole-pixel position (x, y), cut to
  // `within` when given. A solid colour inside a clip of whole pixels is blended straight into the
  // surface's memory (the pixels cairo would make); anything else goes through cairo.
  void fillMask(const CoverageMask& mask, int32_t x, int32_t y, const Brush& brush, const PixelArea* within = nullptr);
  // The box filled with the brush's colours spread from its left edge to its right, one colour per
  // column: the pixels of fillRectangle with the gradient's points on those edges. Inside a clip of
  // whole pixels that holds the box's left edge the brush's row of colours for the box's width is
  // written straight into the surface's memory; else the brush's points move to the box and it
  // goes through cairo.
  void fillGradientBox(const PixelArea& box, LinearGradientBrush& brush);
  // Draws the source rectangle of the bitmap (the whole bitmap when null) into destination.
  void drawBitmap(Bitmap& bitmap, const Rect& destination, float opacity, Interpolation interpolation,
                  const Rect* source = nullptr);
  // Draws a text layout with its box's top-left corner at origin, clipped to the box when asked.
  void drawTextLayout(const Point& origin, const TextLayout& layout, const Brush& brush, bool clip);
  // Renders an SVG document into the viewport (0, 0, width, height).
  void drawSvgDocument(const SvgDocument& document, float width, float height);

  _cairo* context() const { return context_; }

 private:
  bool ready();
  // ready() for a drawing call, which changes the whole buffer as far as is known when no clip holds it.
  bool canDraw();
  // Notes an outermost clip's rectangle as changed.
  void noteDamage(double left, double top, double right, double bottom);
  void fail(Status status);
  void stroke(const Brush& brush, float strokeWidth, const StrokeStyle* style);
  void fill(const Brush& brush, FillMode mode);
  // The clip as whole-pixel rectangles inside the surface in clips_ (empty: everything clipped);
  // false when it is not whole pixels or a transform is set.
  bool pixelClips();
  // The clip as one whole-pixel rectangle inside the surface (maybe empty); false when it is not
  // whole pixels or a transform is set.
  bool pixelClip(PixelArea& clip);
  // The surface's memory, flushed for writing (null after a failure, which is kept), and the
  // changed area noted afterwards.
  uint8_t* beginPixels();
  void endPixels(const PixelArea& changed);
  // The bitmap halved the given number of times (each half a 2 x 2 average), in surfaces kept for
  // the next draw of the same size; null after a failure, which is kept.
  _cairo_surface* halve(Bitmap& bitmap, int32_t times);

  std::shared_ptr<Surface> surface_;
  WindowSurface* window_ = nullptr;
  Surface* drawing_ = nullptr;  // the surface of the current drawing
  _cairo* context_ = nullptr;
  Status error_ = kOk;
  int32_t clipDepth_ = 0;
  // What the drawing changed: the outermost clips' pixel rectangles, or everything.
  std::vector<PixelArea> damage_;
  bool damageAll_ = false;
  AntialiasMode antialias_ = AntialiasMode::PerPrimitive;
  TextAntialiasMode textAntialias_ = TextAntialiasMode::Default;
  std::vector<std::unique_ptr<Surface>> halves_;
  std::vector<PixelArea> clips_;
  // What the pushed clips leave, innermost last: the rectangle, when all of them are whole pixels.
  struct PixelClip {
    PixelArea area;
    bool whole;
  };
  std::vector<PixelClip> clipStack_;
};

}  // namespace Platform::Draw
