/*
 * Builds the GPU device and reads the graphics settings in the constructor, then offers helpers
 * that bind targets, views and vertex buffers on the immediate context. A failed device creation
 * raises an exception, while an unusable format, a shadow size out of range or missing ordered
 * views lead to a warning and start-up goes on. The warning presenter and the options hook live
 * outside the service, so they must be set before it is constructed to affect it. The 2D service
 * is lent an image factory that builds ResourceBuffers, from the end of construction until the
 * destructor withdraws it.
 */
#include "graphics/Direct3DService.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "graphics/Direct2DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexBufferCommon.h"
#include "graphics/YUVformat.h"
#include "platform/system/Process.h"

namespace Media {

namespace {

constexpr const char* kPlace = "Media::Direct3DService::Direct3DService";
// The feature level the device is built to: shader model 5 with typed UAV loads and ordered views.
constexpr uint32_t kFeatureLevel = 0xB100;

// A function-local static is built on first use, so the hook can be set before the service exists,
// even from another file's static initialiser.
Direct3DService::DeviceOptionsHook& deviceOptionsHook() {
  static Direct3DService::DeviceOptionsHook hook;
  return hook;
}

Direct3DService::WarningPresenter& warningPresenter() {
  static Direct3DService::WarningPresenter presenter;
  return presenter;
}

// Validation is on in debug builds; KINELO_GPU_VALIDATION=1 or 0 overrides (the tests turn it on).
bool validationWanted() {
  const std::string value = Platform::Process::environment("KINELO_GPU_VALIDATION");
  // Any non-empty value except exactly "0" turns validation on, so "false" does too.
  if (!value.empty()) return value != "0";
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

// A configured format is used when the device can sample it and render into it; frames also need
// unordered access (the 3D drawing writes them from shaders).
bool usableFormat(const Gpu::Device& device, int32_t value, bool frames) {
  // Zero, negative numbers and formats without a known pixel size are turned down before the
  // device is asked.
  if (value <= 0 || Gpu::formatBytesPerPixel(static_cast<Gpu::Format>(value)) == 0) return false;
  uint32_t support = 0;
  if (device.checkFormatSupport(static_cast<Gpu::Format>(value), support) != Gpu::kOk) return false;
  uint32_t needed = Gpu::SupportTexture2D | Gpu::SupportShaderSample | Gpu::SupportRenderTarget;
  if (frames) needed |= Gpu::SupportTypedUnorderedAccessView;
  // Every needed bit must be present; a plain non-zero test would accept a format that can be
  // sampled but not rendered into.
  return (support & needed) == needed;
}

Gpu::Format configuredFormat(const Gpu::Device& device, const char* key, int32_t value, Gpu::Format fallback,
                             bool frames) {
  if (usableFormat(device, value, frames)) return static_cast<Gpu::Format>(value);
  System::Log::warn(kPlace, "%s %d is not a format this device can use; %d is used instead", key, value,
                    static_cast<int>(fallback));
  return fallback;
}

// Figures, SVG drawings and masks are drawn into GPU images of the frame or mask format.
class ImageFactory final : public D2DImageFactory {
 public:
  explicit ImageFactory(Direct3DService& service) : service_(service) {}
  std::unique_ptr<D2DImageTarget> createImage(uint32_t width, uint32_t height, int32_t format) override {
    // The service's format is read at each call, not when the factory is built.
    return std::make_unique<ResourceBuffer>(width, height,
                                            format == 0 ? service_.pixelFormat : static_cast<Gpu::Format>(format));
  }
  int32_t getMaskFormat() const override { return static_cast<int32_t>(service_.maskFormat); }

 private:
  Direct3DService& service_;
};

// Null when there is no 2D service, where Direct2DService::Get() would raise. The constructor and
// destructor below use this to work without one.
Direct2DService* direct2D() { return System::Singleton<Direct2DService>::instance(); }

}  // namespace

Direct3DService::Direct3DService() {
  Setting::SettingService& settings = Setting::SettingService::get();
  binding_ = std::make_unique<System::Config::Binding>(config_, settings.userSettings());

  Gpu::DeviceOptions options;
  options.validation = validationWanted();
  options.messageSink = [](int level, const char* text) {
    if (level >= 2) {
      System::Log::error("Platform::Gpu", "%s", text);
    } else if (level == 1) {
      System::Log::warn("Platform::Gpu", "%s", text);
    } else {
      System::Log::verbose("Platform::Gpu", "%s", text);
    }
  };
  // The hook runs after the defaults are filled in, so it can replace the validation choice and
  // the message sink as well.
  if (deviceOptionsHook()) deviceOptionsHook()(options);
  const Gpu::Result created = Gpu::createDevice(options, device);
  if (created != Gpu::kOk) throw System::makeFailedCallException("D3D11CreateDevice", kPlace, created);
  System::Log::info(kPlace, "D3D feature level : 0x%08x", kFeatureLevel);
  context = &device->immediateContext();

  adapter = &device->adapter();
  gpuName = adapter->description;
  // Shifting by 20 turns bytes into MB: 8589934592 becomes 8192.
  gpuMemory = static_cast<int32_t>(adapter->dedicatedVideoMemory >> 20);
  System::Log::info(kPlace, L"GPU: %ls", gpuName.c_str());
  System::Log::info(kPlace, L"GPU Memory: %dMB", gpuMemory);

  const Setting::SectionHandle& config = settings.configSection;
  // The last argument asks for unordered access too, which masks below do without.
  pixelFormat = configuredFormat(*device, "PixelFormat", config.find("PixelFormat").toInt(10),
                                 Gpu::Format::R16G16B16A16_FLOAT, true);
  maskFormat =
      configuredFormat(*device, "MaskFormat", config.find("MaskFormat").toInt(65), Gpu::Format::A8_UNORM, false);
  // A shadow map is a square texture of this edge: outside 1..16384 it could not be made (or would
  // take gigabytes), so the value is kept inside that range.
  const int32_t shadow = config.find("ShadowBufferSize").toInt();
  // For example, 0 becomes 1 and 20000 becomes 16384, and both are logged below.
  shadowBufferSize = std::clamp(shadow, 1, 16384);
  if (shadowBufferSize != shadow) {
    System::Log::warn(kPlace, "ShadowBufferSize %d is outside 1..16384; %d is used instead", shadow, shadowBufferSize);
  }
  // One sample at quality 0; the MultiSampleCount setting does not feed into this.
  sampleDesc = {1, 0};

  const bool ordered = device->rasterizerOrderedViews();
  System::Log::info(kPlace, "D3D ROVsSupported : %d", ordered ? 1 : 0);
  if (!ordered) {
    const std::wstring text = L"D3D ROVs not supported.\n\n一部の機能が正しく動作しない可能性があります";
    const std::wstring caption = L"Kinelo Cutlay2";
    // The presenter runs inside this constructor, before the image factory exists, so it should
    // not start any drawing.
    if (warningPresenter()) {
      warningPresenter()(text, caption);
    } else {
      System::Log::warn(kPlace, L"%ls", text.c_str());
    }
  }

  const Gpu::Format logged[] = {Gpu::Format::R8G8B8A8_UNORM,    Gpu::Format::B8G8R8A8_UNORM,
                                Gpu::Format::A8_UNORM,          Gpu::Format::R16G16B16A16_FLOAT,
                                Gpu::Format::G8R8_G8B8_UNORM,   Gpu::Format::R16G16B16A16_UNORM,
                                Gpu::Format::R16G16B16A16_SNORM};
  for (Gpu::Format format : logged) {
    uint32_t support = 0;
    // A format the device does not know is logged as unsupported.
    if (device->checkFormatSupport(format, support) != Gpu::kOk) support = 0;
    System::Log::info(kPlace, "D3D %s Texture2D Supported : %d", Gpu::formatName(format),
                      (support & Gpu::SupportTexture2D) ? 1 : 0);
  }

  YUVformat::InitializeColorTable();

  // Last, so that a failed start-up leaves the 2D service no factory of a service that never was.
  imageFactory_ = std::make_unique<ImageFactory>(*this);
  // The 2D service gets a plain pointer and ownership stays here, which is why the destructor has
  // to take it back.
  if (Direct2DService* service = direct2D()) service->imageFactory = imageFactory_.get();
}

Direct3DService::~Direct3DService() {
  // The pointer is cleared before imageFactory_ is destroyed, and only if it is still this
  // service's own, so a factory installed later by someone else stays in place.
  if (Direct2DService* service = direct2D(); service && service->imageFactory == imageFactory_.get()) {
    service->imageFactory = nullptr;
  }
  binding_.reset();  // the settings are written back before the device goes
  // The context and adapter belong to the device, so these pointers are dropped before it is
  // destroyed.
  context = nullptr;
  adapter = nullptr;
  device.reset();
}

Direct3DService& Direct3DService::Get() { return System::Singleton<Direct3DService>::get(); }

void Direct3DService::setWarningPresenter(WarningPresenter presenter) { warningPresenter() = std::move(presenter); }
void Direct3DService::setDeviceOptionsHook(DeviceOptionsHook hook) { deviceOptionsHook() = std::move(hook); }

// Sets the size alone; the origin and depth range keep the defaults of Gpu::Viewport.
void Direct3DService::setViewport(uint32_t width, uint32_t height) {
  Gpu::Viewport viewport;
  viewport.width = static_cast<float>(width);
  viewport.height = static_cast<float>(height);
  context->setViewport(viewport);
}

void Direct3DService::setRenderTarget(ResourceBuffer& buffer) {
  context->setRenderTarget(buffer.getRenderTargetView());
  // The viewport follows each change of target, since one left from a target of another size would
  // cut or misplace the drawing.
  setViewport(buffer.width, buffer.height);
}

void Direct3DService::setRenderTarget(RenderBuffer& frame) {
  context->setRenderTarget(frame.createRenderTargetView());
  setViewport(frame.width, frame.height);
}

void Direct3DService::setRenderTargetAndUav(RenderBuffer& frame, uint32_t count,
                                            Gpu::UnorderedAccessView* const* views) {
  // In Direct3D 11 render targets and pixel-shader unordered-access views share one slot
  // numbering. The single target takes slot 0, so the views start at 1.
  context->setRenderTargetAndUnorderedAccessViews(frame.createRenderTargetView(), 1, count, views);
  setViewport(frame.width, frame.height);
}

void Direct3DService::setComputeUav(uint32_t slot, ResourceBuffer& buffer) {
  Gpu::UnorderedAccessView* view = buffer.getUnorderedAccessView();
  context->setComputeUnorderedAccessViews(slot, 1, &view);
}

void Direct3DService::drawVertexBuffer(VertexBufferCommon& record) {
  // Topology and vertex buffer are not part of the bound-state cache and are set on each call.
  // Shaders, states and the target must already be bound.
  context->setPrimitiveTopology(record.topology);
  context->setVertexBuffer(record.buffer.get(), record.stride, 0);
  context->draw(record.count, 0);
}

void Direct3DService::drawTriangle(const XYZ_COL vertices[3]) {
  VertexBufferCommon triangle;
  triangle.create(vertices, 3, sizeof(XYZ_COL));
  // Three vertices in a strip make exactly one triangle. The buffer is created per call, which is
  // costly for drawing many triangles.
  triangle.topology = Gpu::Topology::TriangleStrip;
  drawVertexBuffer(triangle);
}

}  // namespace Media
