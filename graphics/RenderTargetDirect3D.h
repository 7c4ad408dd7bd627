#pragma once

#include <memory>

#include "graphics/D2DImageTarget.h"
#include "graphics/Direct2DService.h"
#include "platform/draw/Canvas.h"

namespace Media {

// 2D drawing into a GPU image: a CPU canvas of the image's size whose pixels are uploaded into the
// image when the drawing scope ends. Used by the render workers (text, figures, SVG, masks).
class RenderTargetDirect3D : public Direct2DInstance {
 public:
  explicit RenderTargetDirect3D(D2DImageTarget& buffer);
  RenderTargetDirect3D(const RenderTargetDirect3D&) = delete;
  RenderTargetDirect3D& operator=(const RenderTargetDirect3D&) = delete;

  // The drawing bracket: takes the Direct2D factory's lock and begins drawing. end() ends the
  // drawing and uploads it; a failing end raises "d2dContext->EndDraw" and uploads nothing, so a
  // failed drawing never passes for a blank picture. A scope left without end() (an error passing)
  // ends the drawing without uploading. The lock is released in both cases.
  class DrawScope {
   public:
    explicit DrawScope(RenderTargetDirect3D& target);
    ~DrawScope();
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    void end();

   private:
    RenderTargetDirect3D& target_;
    bool open_ = true;
  };

  Platform::Draw::Canvas& context() { return canvas_; }

  // Draws a geometry moved by (x, y): first its outline (when a stroke brush is given and the
  // width is above 0), then its fill (when a fill brush is given).
  void drawGeometry(const Platform::Draw::PathGeometry& geometry, const Platform::Draw::Brush* fillBrush, float x,
                    float y, const Platform::Draw::Brush* strokeBrush, float strokeWidth,
                    const Platform::Draw::StrokeStyle* strokeStyle);

 private:
  D2DImageTarget& buffer_;
  Platform::Draw::Canvas canvas_;
};

}  // namespace Media
