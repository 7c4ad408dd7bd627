/*
 * Moves pictures across the CPU/GPU boundary by drawing them through pixel shaders. Both overloads
 * of convert check the format pair first and throw before any resource is touched, then pick a
 * shader and, for YUV, a constant block from the YUVformat tables. BoundBlock keeps that block at
 * pixel slot 0 during the draw, so it has to be alive when the shader runs. Inbound images pass
 * through a temporary upload buffer into the target; outbound frames are drawn into an
 * intermediate render buffer and read back, with YUY2 additionally packed on the CPU.
 */
#include "graphics/ResourceConvert.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/Exception.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/CpuAccessBuffer.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/YUVformat.h"

namespace Media {

namespace {

constexpr const char* kPlace = "Media::ResourceConvert::convert";
constexpr int32_t kYC48 = 13;
constexpr int32_t kYUY2 = 107;

System::Error unsupported(int32_t from, int32_t to) {
  return System::makeFormatException(kPlace, "unsupported convert format.", L"DXGI format %d -> %d", from, to);
}

// A conversion block as the constant buffer at pixel slot 0 while it lives.
class BoundBlock {
 public:
  BoundBlock(Direct3DService& d3d, const YUVformat::Block& block) : d3d_(d3d) {
    ConstantBufferCommon::create(buffer_, &block, sizeof(block));
    Gpu::Buffer* bound = buffer_.get();
    d3d_.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &bound);
  }
  ~BoundBlock() {
    Gpu::Buffer* none = nullptr;
    // Empties the slot again, so that a later draw does not pick up this conversion's constants.
    d3d_.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &none);
  }
  // A copy would clear slot 0 when it died, while the other object still counted on its block
  // being bound.
  BoundBlock(const BoundBlock&) = delete;
  BoundBlock& operator=(const BoundBlock&) = delete;

 private:
  Direct3DService& d3d_;
  Gpu::BufferPtr buffer_;
};

// Rows of (Y, Cb, Cr, alpha) bytes to YUY2: per pixel pair Y0, Cb0, Y1, Cr0. An odd last pixel
// pairs with itself.
void packYUY2(const uint8_t* src, uint32_t srcPitch, ImageBuffer& image) {
  // The source has 4 bytes per pixel, the output 4 bytes per pair, so a row needs (width + 1) / 2
  // * 4 bytes of image pitch. Width 5 gives 2 pairs here plus the odd pixel below: 12 bytes.
  // Chroma is taken from the first pixel of a pair, not averaged; the second contributes just its
  // Y, in[4].
  const uint32_t pairs = image.width / 2;
  for (int32_t y = 0; y < image.height; ++y) {
    // Source and destination rows advance by their own pitches, as a mapped row may be padded. The
    // product is formed in size_t so that large pictures do not overflow 32 bits.
    const uint8_t* in = src + static_cast<size_t>(y) * srcPitch;
    uint8_t* out = image.data() + static_cast<size_t>(y) * image.pitch;
    for (uint32_t k = 0; k < pairs; ++k, in += 8, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[4];
      out[3] = in[2];
    }
    if (image.width & 1) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[2];
    }
  }
}

}  // namespace

ResourceConvert::ResourceConvert() : Direct3D(Direct3DService::Get()), shaders(*BuiltinShaders::get().shaders) {}

void ResourceConvert::convert(const ImageBuffer& image, ResourceBuffer& target, const YUVParameters& yuv) {
  const auto targetFormat = static_cast<int32_t>(target.format);
  PixelShader* shader = nullptr;
  const YUVformat::Block* block = nullptr;
  switch (image.format) {
    case 10:
    case 11: shader = &shaders.copy; break;
    case kYC48:
      shader = &shaders.convertMatrixOpaque;
      block = &YUVformat::inputEntry(yuv.colorSpace, image.height).yc48;
      break;
    case 28:
    case 87: shader = &shaders.premultiply; break;
    case 88: shader = &shaders.copyOpaque; break;
    case kYUY2: {
      const YUVformat::Entry& entry = YUVformat::inputEntry(yuv.colorSpace, image.height);
      shader = &shaders.convertPackedYUY2;
      // Range 0 selects the limited block, any other value the full one. YC48 above has a single
      // block, so the range does not matter there.
      block = yuv.range == 0 ? &entry.limited : &entry.full;
      break;
    }
    default: break;
  }
  // A null shader marks an image format the switch did not know. This runs before the target is
  // resized, so a refused conversion leaves it as it was.
  if (!shader || targetFormat != 10) throw unsupported(image.format, targetFormat);

  const uint32_t width = std::min(image.width, ResourceBuffer::kMaxSize);
  // The height is signed: it is raised to 0 before the cast, since -5 cast directly would become a
  // huge unsigned value and end up as the maximum size.
  const uint32_t height = std::min(static_cast<uint32_t>(std::max(image.height, 0)), ResourceBuffer::kMaxSize);
  // A target that already has the right size keeps its texture. Otherwise the new size is stored
  // first, because createTexture2D is given no dimensions.
  if (!target.texture || target.width != width || target.height != height) {
    target.width = width;
    target.height = height;
    target.releaseResources();
    target.createTexture2D(nullptr);
  }
  ResourceBuffer upload(0, 0);
  upload.uploadImage(image);
  // Declared at function scope so that the block stays bound through the draw below; formats
  // without a block leave slot 0 alone.
  std::optional<BoundBlock> bound;
  if (block) bound.emplace(Direct3D, *block);
  shader->drawResourceFromResourceBlend(target, upload, nullptr);
}

std::shared_ptr<ImageBuffer> ResourceConvert::convert(RenderBuffer& frame, Gpu::Format format) {
  const auto requested = static_cast<int32_t>(format);
  if (frame.format != Gpu::Format::R16G16B16A16_FLOAT || (requested != kYC48 && requested != kYUY2)) {
    throw unsupported(static_cast<int32_t>(frame.format), requested);
  }
  const YUVformat::Entry& entry =
      YUVformat::outputEntry(Direct3D.OutputYUVColorSpace, static_cast<int32_t>(frame.height));
  const YUVformat::Block& block =
      requested == kYC48 ? entry.yc48 : (Direct3D.OutputYUVColorRange == 0 ? entry.limited : entry.full);
  // The YC48 intermediate has the layout of DXGI format 13 itself and can be returned as read.
  // YUY2 is first rendered as four 8-bit channels per pixel, which packYUY2 then reduces to two
  // bytes per pixel.
  RenderBuffer encoded(requested == kYC48 ? Gpu::Format::R16G16B16A16_SNORM : Gpu::Format::R8G8B8A8_UNORM);
  encoded.createTexture2D(frame.width, frame.height);
  {
    // The inner scope unbinds the block right after the draw, before the readback starts.
    BoundBlock bound(Direct3D, block);
    shaders.convertMatrix.drawRenderFromView(encoded, frame.createShaderResourceView(), nullptr);
  }
  if (requested == kYC48) return encoded.readToImageBuffer();

  CpuAccessBuffer staging(frame.width, frame.height, encoded.format);
  staging.copyFrom(encoded.texture.get());
  const Gpu::MappedSubresource mapped = staging.map();
  // The mapped pointer is used while this guard lives, so the packing has to finish before the
  // function returns.
  CpuAccessBuffer::unmap scope(staging);
  auto image = ImageBuffer::create(kYUY2, frame.width, static_cast<int32_t>(frame.height), 0);
  packYUY2(static_cast<const uint8_t*>(mapped.data), mapped.rowPitch, *image);
  return image;
}

}  // namespace Media
