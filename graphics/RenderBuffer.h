#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "graphics/Direct3DService.h"

namespace Media {

class ImageBuffer;
class ResourceBuffer;

// A frame being rendered: its texture is the scene's render target; it carries the auxiliary
// images of 3D drawing (depth, transparency, normals), the scene's lights and one shadow map per
// light. The texture is made again only when the size changes; the auxiliary images are made once
// and cleared for each frame.
// Threads: used on the render threads one at a time, as the whole layer.
class RenderBuffer {
 public:
  using LightRecord = std::array<uint8_t, 48>;  // the first 32-bit value is the kind; 2 casts shadows

  // Scene frames use the service's pixel format; temporary frames any format.
  RenderBuffer();
  explicit RenderBuffer(Gpu::Format format);
  ~RenderBuffer();
  RenderBuffer(const RenderBuffer&) = delete;
  RenderBuffer& operator=(const RenderBuffer&) = delete;

  // Nothing when the size is unchanged; otherwise a new texture of that size.
  void createTexture2D(uint32_t newWidth, uint32_t newHeight);
  // The views, each made on first call.
  Gpu::RenderTargetView* createRenderTargetView();
  Gpu::ShaderResourceView* createShaderResourceView();
  Gpu::UnorderedAccessView* createUnorderedAccessView();
  void releaseResources();

  // A new image of the frame size in the pixel format holding a copy of the frame: a plain copy, or
  // drawn opaque.
  std::unique_ptr<ResourceBuffer> createResourceBuffer(bool copyDirectly);

  // The auxiliary images, made at the frame size and cleared on first call: depth buffers 0, the
  // work buffer (0, 0, 0, 0), the float buffers (0, 0, 0, -1).
  ResourceBuffer& getDepthBuffer();
  ResourceBuffer& getWorkBuffer();
  ResourceBuffer& getDepthBuffer2();
  ResourceBuffer& getFloatBuffer();
  ResourceBuffer& getFloatBuffer2();
  // The shadow map of light `index`, made square at the service's shadow size and cleared to 1 on
  // first use. An index without a light raises "invalid vector subscript".
  ResourceBuffer& getShadowBuffer(size_t index);
  // Appends a light with its shadow slot (a map made for an earlier frame's light of that index is
  // kept for reuse; the camera scope clears it before it is drawn into).
  void addLight(const LightRecord& light);
  // Empties the light list for a new frame.
  void clearLights() { lights.clear(); }
  // Clears every auxiliary image and shadow map that exists.
  void clearBuffers();

  // The source frame scaled to this one's size (the texture must exist) with the separable
  // passes: linear enlargement or area reduction along each axis whose size differs, the width
  // first; a plain copy at equal sizes.
  void resampleFrom(RenderBuffer& source);

  std::shared_ptr<ImageBuffer> readToImageBuffer();
  // The frame as an image in that format; 28 and 87 straight (un-premultiplied) or clamped
  // premultiplied; 107 and 13 encoded to YUV (ResourceConvert).
  std::shared_ptr<ImageBuffer> readImage(Gpu::Format imageFormat, bool straightAlpha);
  // Frames in format 28 or 87 into caller memory: width x 4 bytes per row, top row first.
  void copyToRGBA(void* destination);

  Direct3DService& Direct3D;
  uint32_t width = 0;
  uint32_t height = 0;
  Gpu::Format format;
  Gpu::SampleDesc sampleDesc;
  Gpu::Texture2DPtr texture;
  Gpu::RenderTargetViewPtr renderTargetView;
  Gpu::ShaderResourceViewPtr shaderResourceView;
  Gpu::UnorderedAccessViewPtr unorderedAccessView;
  std::unique_ptr<ResourceBuffer> depthBuffer;
  std::unique_ptr<ResourceBuffer> workBuffer;
  std::unique_ptr<ResourceBuffer> depthBuffer2;
  std::unique_ptr<ResourceBuffer> floatBuffer;
  std::unique_ptr<ResourceBuffer> floatBuffer2;
  std::vector<LightRecord> lights;
  std::vector<std::unique_ptr<ResourceBuffer>> shadowBuffers;

 private:
  ResourceBuffer& auxiliary(std::unique_ptr<ResourceBuffer>& slot, Gpu::Format auxiliaryFormat,
                            void (*clearIt)(ResourceBuffer&));
};

// Copies a finished frame into a preview's CPU image (format 28, the mapped row pitch), touching
// the image only under the holder's mutex, which the UI thread reads it under.
void readBackRenderBuffer(RenderBuffer& frame, std::mutex& mutex, ImageBuffer& image);

}  // namespace Media
