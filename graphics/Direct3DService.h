#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Config.h"
#include "platform/gpu/GpuDevice.h"

namespace Media {

namespace Gpu = Platform::Gpu;

class D2DImageFactory;
class ResourceBuffer;
class RenderBuffer;
class VertexBufferCommon;
struct XYZ_COL;

// The one GPU device of the process with its immediate context, the graphics settings the rest of
// the layer reads, and the memory of what is bound on the context, so that drawing code can skip
// binds that change nothing. A process-wide singleton (System::Singleton<Direct3DService>).
// Threads: built and destroyed on the UI thread; used by the render threads one at a time. The
// context serialises its own calls; the bound-state cache is plain data that relies on that
// one-at-a-time use.
class Direct3DService {
 public:
  Direct3DService();
  ~Direct3DService();
  Direct3DService(const Direct3DService&) = delete;
  Direct3DService& operator=(const Direct3DService&) = delete;

  static Direct3DService& Get();

  // Called at start-up with the text and caption of the warning shown when the device cannot order
  // fragments of a pixel; the window layer shows it as a message box. Until one is set the text is
  // logged at WARN.
  using WarningPresenter = std::function<void(const std::wstring& text, const std::wstring& caption)>;
  static void setWarningPresenter(WarningPresenter presenter);
  // Adjusts the options of the devices made from now on (null: none); a device that orders no
  // fragments shows the warning on any machine.
  using DeviceOptionsHook = std::function<void(Gpu::DeviceOptions& options)>;
  static void setDeviceOptionsHook(DeviceOptionsHook hook);

  std::unique_ptr<Gpu::Device> device;
  Gpu::DeviceContext* context = nullptr;
  const Gpu::AdapterInfo* adapter = nullptr;
  Gpu::Format pixelFormat = Gpu::Format::R16G16B16A16_FLOAT;
  Gpu::Format maskFormat = Gpu::Format::A8_UNORM;
  Gpu::SampleDesc sampleDesc;
  int32_t shadowBufferSize = 0;
  std::wstring gpuName;
  int32_t gpuMemory = 0;  // MB

  // ---- settings of section "Direct3D" ----
  int32_t MultiSampleCount = 8;
  int32_t MaxAnisotropy = 16;
  int32_t HighDpiMode = 1;
  std::wstring OutputYUVColorSpace;
  int32_t OutputYUVColorRange = 0;

  // What was bound last through the cache. The filter-plug-in host clears it when a plug-in may
  // have bound objects of its own, so that the next draw binds everything again.
  struct BoundStates {
    const Gpu::VertexShader* vertexShader = nullptr;
    const Gpu::PixelShader* pixelShader = nullptr;
    const Gpu::ComputeShader* computeShader = nullptr;
    const Gpu::BlendState* blendState = nullptr;
    const Gpu::RasterizerState* rasterizerState = nullptr;
    const Gpu::SamplerState* pixelSampler0 = nullptr;
  };
  BoundStates bound;
  void clearBoundStates() { bound = {}; }

  // The buffer's render-target view (created when missing) as the only target, with a viewport of
  // its size.
  void setRenderTarget(ResourceBuffer& buffer);
  void setRenderTarget(RenderBuffer& frame);
  // The frame's target with count unordered-access views from slot 1 on.
  void setRenderTargetAndUav(RenderBuffer& frame, uint32_t count, Gpu::UnorderedAccessView* const* views);
  // The buffer's unordered-access view (created when missing), alone, at compute slot `slot`.
  void setComputeUav(uint32_t slot, ResourceBuffer& buffer);
  void drawVertexBuffer(VertexBufferCommon& record);
  // Three position-and-colour vertices as a strip from a buffer made for this one draw.
  void drawTriangle(const XYZ_COL vertices[3]);

 private:
  void setViewport(uint32_t width, uint32_t height);

  System::Config config_{"Direct3D"};
  System::Config::Int multiSampleCount_{config_, "MultiSampleCount", &MultiSampleCount, 8};
  System::Config::Int maxAnisotropy_{config_, "MaxAnisotropy", &MaxAnisotropy, 16};
  System::Config::Int highDpiMode_{config_, "HighDpiMode", &HighDpiMode, 1};
  System::Config::String outputYUVColorSpace_{config_, "OutputYUVColorSpace", &OutputYUVColorSpace, L""};
  System::Config::Int outputYUVColorRange_{config_, "OutputYUVColorRange", &OutputYUVColorRange, 0};
  std::unique_ptr<System::Config::Binding> binding_;
  // The GPU images 2D drawing creates, handed to the 2D service while this service lives.
  std::unique_ptr<D2DImageFactory> imageFactory_;
};

}  // namespace Media
