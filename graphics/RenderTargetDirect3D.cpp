/*
 * Draws 2D content on a CPU surface and hands the pixels to a GPU image once the drawing bracket
 * is ended. The constructor fixes the canvas at the image's size. Callers then open a DrawScope,
 * draw through context() or drawGeometry, and call end(), the one path here that uploads.
 */
#include "graphics/RenderTargetDirect3D.h"

#include "foundation/Exception.h"

namespace Media {

namespace Draw = Platform::Draw;

RenderTargetDirect3D::RenderTargetDirect3D(D2DImageTarget& buffer)
    : buffer_(buffer),
      canvas_(std::make_shared<Draw::Surface>(static_cast<int32_t>(buffer.getWidth()),
                                              static_cast<int32_t>(buffer.getHeight()))) {
  if (const Draw::Status s = canvas_.surface().status(); s != Draw::kOk) {
    throw System::makeFailedCallException("d2dContext->CreateBitmapFromDxgiSurface",
                                          "Media::RenderTargetDirect3D::RenderTargetDirect3D", s);
  }
  canvas_.setAntialiasMode(Draw::AntialiasMode::PerPrimitive);
  canvas_.setTextAntialiasMode(Draw::TextAntialiasMode::ClearType);
}

RenderTargetDirect3D::DrawScope::DrawScope(RenderTargetDirect3D& target) : target_(target) {
  target_.Direct2D.factory->enter();
  target_.canvas_.beginDraw();
}

RenderTargetDirect3D::DrawScope::~DrawScope() {
  if (open_) target_.canvas_.endDraw();  // an error is already passing: nothing is uploaded
  if (open_) target_.Direct2D.factory->leave();
}

void RenderTargetDirect3D::DrawScope::end() {
  if (!open_) return;
  // Cleared first, so that the destructor neither ends the drawing nor releases the lock a second
  // time when something below raises.
  open_ = false;
  // Gives the lock back on every way out, and only after the upload is over.
  struct Leave {
    Direct2DService& service;
    ~Leave() { service.factory->leave(); }
  } leave{target_.Direct2D};
  const Draw::Status status = target_.canvas_.endDraw();
  if (status != Draw::kOk) {
    throw System::makeFailedCallException("d2dContext->EndDraw", "Media::RenderTargetDirect3D::endDraw", status);
  }
  target_.buffer_.uploadDrawing(target_.canvas_.surface().pixels());
}

void RenderTargetDirect3D::drawGeometry(const Draw::PathGeometry& geometry, const Draw::Brush* fillBrush, float x,
                                        float y, const Draw::Brush* strokeBrush, float strokeWidth,
                                        const Draw::StrokeStyle* strokeStyle) {
  if (!geometry.isClosed()) {
    throw System::makeFailedCallException("Direct2DService::Get().factory->CreateTransformedGeometry",
                                          "Media::RenderTargetDirect3D::drawGeometry", Draw::kWrongState);
  }
  // The fill comes second and paints over the part of the outline inside the shape: with width 4,
  // an opaque fill leaves about 2 of it visible.
  if (strokeBrush && strokeWidth > 0) canvas_.drawGeometry(geometry, *strokeBrush, strokeWidth, strokeStyle, {x, y});
  if (fillBrush) canvas_.fillGeometry(geometry, *fillBrush, {x, y});
}

}  // namespace Media
