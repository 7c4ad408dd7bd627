#pragma once

#include <memory>

#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/ResourceBuffer.h"

namespace Media {

class ImageBuffer;
class RenderBuffer;

// Moves pictures between the CPU image formats and the GPU frame format with the conversion
// shaders, YUV through the tables of YUVformat. Made on the stack for one conversion; runs on the
// render threads under the layer's one-at-a-time use.
class ResourceConvert {
 public:
  ResourceConvert();

  // A CPU image of any image format into the target (resized to the image, up to 16384 a side), in
  // the frame format 10. YUY2 and YC48 decode through the "YUV2RGB" entry the parameters choose.
  void convert(const ImageBuffer& image, ResourceBuffer& target, const YUVParameters& yuv);
  // A frame (format 10) into a CPU image in YC48 (13) or YUY2 (107), encoded through the "RGB2YUV"
  // entry of the service's output settings.
  std::shared_ptr<ImageBuffer> convert(RenderBuffer& frame, Gpu::Format format);

  Direct3DService& Direct3D;
  Shader::ShaderList& shaders;
};

}  // namespace Media
