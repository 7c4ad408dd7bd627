#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effect/OutputView.h"
#include "foundation/Matrix4.h"
#include "graphics/RenderBuffer.h"
#include "platform/gpu/GpuObjects.h"

namespace Media {
class RenderBuffer;
class ResourceBuffer;
class VertexList;
}  // namespace Media
namespace Render {
class RenderObject;
}

namespace Effect {

// The drawing engine of the video outputs: draws an object's finished picture with its output
// view (placement, opacity, blend mode) into the scene frame, a group image or a work buffer. A
// secondary base of the output effects and of the effects that draw pictures themselves; it holds
// no state and owns no GPU object: the shaders, state lists and constant buffers are the shared
// built-in ones. Points are row vectors; the drawn geometry is the context's vertex list or the
// shared quad of the picture's size centred on the object's origin.
// Threads: the object render thread only, one object at a time (the shared constant buffers'
// CPU copies and the device's bound-state record are written without a lock).
class OutputShaderEffect {
 public:
  // The object into the frame with the output view the context's output effect gives: nothing at
  // alpha 0 or below; modes 20 and up draw as mode 0. Flat without a camera; under a camera with
  // the frame's depth and transparent layer, and with normals and shadow maps when the frame has
  // lights. With the context's layer run, a flat picture of the shared quad in the normal mode
  // joins the run (a full-frame layer when it covers the frame texel for texel, otherwise a copy of
  // its quad); anything else is drawn after what the run holds.
  void drawObject(Render::RenderObject& context, Media::RenderBuffer& frame,
                  const std::shared_ptr<Media::ResourceBuffer>& picture);
  // Into a group image with the view's local placement centred on its (x, y): every mode 0..30
  // as given, unclamped (20 to 29 replace the image, 30 adds all four channels).
  void drawObjectToBuffer(const OutputView& view, Media::ResourceBuffer& target, Media::ResourceBuffer* picture,
                          Media::VertexList* vertexList);
  // The full placement at alpha 1, mode 0, no culling, into a work buffer.
  void drawObjectOffscreen(Render::RenderObject& context, Media::ResourceBuffer& target,
                           Media::ResourceBuffer& picture);
  // A scene picture into a frame at the view's local placement, mode 0: replacing the frame unless
  // keepBlending.
  void drawObjectToRender(const OutputView& view, Media::RenderBuffer& target, Media::ResourceBuffer& picture,
                          bool keepBlending);
  // A picture already placed in frame space, copied texel for texel at an integer offset (from the
  // context's view) with the alpha and blend mode of the output view; no resampling.
  void drawObjectDirect(Render::RenderObject& context, Media::RenderBuffer& frame, Media::ResourceBuffer& picture);
  // Sampler slot 0 (the view's, else clamped for vertex lists and transparent-bordered for the
  // plain quad), blend state 0 and the rasterizer (back faces culled or not).
  void setDrawStates(Platform::Gpu::SamplerState* sampler, bool culling, bool hasVertexList);
  // The picture at slot 0, the list drawn with the pipeline bound before, then slots 0 and 1 and
  // the target unbound. An empty list draws nothing and never reaches the device.
  void drawVertexList(Media::ResourceBuffer* picture, Media::VertexList& list);

  // ---- the camera's 3D drawing ----
  // The frame's target with its depth, transparent colour and transparent depth images as storage
  // images 1 to 3.
  void bindDepthTargets(Media::RenderBuffer& frame);
  // The object into the light's variance shadow map (depth and its square where the picture is at
  // least half opaque and nearer than what the map holds).
  void drawShadowMap(const Media::RenderBuffer::LightRecord& light, Render::RenderObject& context,
                     Media::ResourceBuffer& shadowMap, Media::ResourceBuffer* picture, Media::VertexList& geometry);
  // The transparent layer over the frame where it lies in front of the opaque surface.
  void resolveTransparent(Media::RenderBuffer& frame);
  // The frame and its transparent layer multiplied by the light of the frame's first eight lights
  // (shadowed through their maps). rays: the unit rays from the frame's corners towards the eye,
  // top-left, top-right, bottom-right, bottom-left.
  void drawLighting(Render::RenderObject& context, Media::RenderBuffer& frame,
                    const std::array<System::Vector4, 4>& rays);
  // Depth of field around the focus point (world space) for the camera of the context: blur radii
  // grow with amount and the distance from the focus.
  void drawDepthBlur(Render::RenderObject& context, Media::RenderBuffer& frame, float amount,
                     const System::Vector4& focus);

 protected:
  OutputShaderEffect() = default;
  ~OutputShaderEffect() = default;
};

// Whether the shared quad of a width x height picture, placed by worldProjection (placement times
// projection) into a target of targetWidth x targetHeight, has every pixel cover less than about a
// texel on both axes, so its texture fetch never supersamples and the lighter single-fetch shader
// gives the same picture. Only placements without perspective qualify.
bool fetchesSingleTexel(const System::Matrix4& worldProjection, uint32_t width, uint32_t height, uint32_t targetWidth,
                        uint32_t targetHeight);
// Whether the shared quad of a width x height picture, placed by worldProjection, lands on a frame
// of frameWidth x frameHeight exactly, each texel on its pixel (the picture as large as the frame,
// neither moved by more than a hundredth of a pixel, turned, mirrored nor in perspective).
bool coversFrameTexelForTexel(const System::Matrix4& worldProjection, uint32_t width, uint32_t height,
                              uint32_t frameWidth, uint32_t frameHeight);

}  // namespace Effect
