#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Plain types of the GPU layer: formats, descriptions of resources, views and states, and the
// reflection of compiled shaders. The numbers of formats and enumerations are those of the desktop
// GPU interface the program was written against, so values stored in settings files keep working.
namespace Platform::Gpu {

// Every layer call returns 0 on success or a negative code: a VkResult, or one of these.
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kInvalidArgument = static_cast<int32_t>(0x80070016u);  // EINVAL as a system error code
constexpr Result kFormatNotSupported = -11;                             // VK_ERROR_FORMAT_NOT_SUPPORTED

enum class Format : uint32_t {
  Unknown = 0,
  R32G32B32A32_FLOAT = 2,
  R32G32B32A32_UINT = 3,
  R32G32B32A32_SINT = 4,
  R32G32B32_FLOAT = 6,
  R32G32B32_UINT = 7,
  R32G32B32_SINT = 8,
  R16G16B16A16_FLOAT = 10,
  R16G16B16A16_UNORM = 11,
  R16G16B16A16_SNORM = 13,
  R32G32_FLOAT = 16,
  R32G32_UINT = 17,
  R32G32_SINT = 18,
  R8G8B8A8_UNORM = 28,
  R32_FLOAT = 41,
  R32_UINT = 42,
  R32_SINT = 43,
  A8_UNORM = 65,  // kept on the device as R8G8B8A8_UNORM; only alpha is meaningful
  G8R8_G8B8_UNORM = 69,
  B8G8R8A8_UNORM = 87,
  B8G8R8X8_UNORM = 88,
};

// Bytes of one pixel as the caller sees it (A8_UNORM: 1); 0 for formats the layer does not know.
uint32_t formatBytesPerPixel(Format format);
// The name the program logs for a format ("DXGI_FORMAT_R16G16B16A16_FLOAT").
const char* formatName(Format format);

enum BindFlags : uint32_t {
  BindVertexBuffer = 0x1,
  BindConstantBuffer = 0x4,
  BindShaderResource = 0x8,
  BindRenderTarget = 0x20,
  BindUnorderedAccess = 0x80,
};

enum class Usage : uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

enum CpuAccessFlags : uint32_t { CpuAccessWrite = 0x10000, CpuAccessRead = 0x20000 };

enum MiscFlags : uint32_t { MiscBufferAllowRawViews = 0x20, MiscBufferStructured = 0x40 };

// Format support bits reported by Device::checkFormatSupport.
enum FormatSupport : uint32_t {
  SupportBuffer = 0x1,
  SupportTexture2D = 0x20,
  SupportShaderSample = 0x400,
  SupportRenderTarget = 0x4000,
  SupportBlendable = 0x8000,
  SupportTypedUnorderedAccessView = 0x400000,
};

struct SampleDesc {
  uint32_t count = 1;
  uint32_t quality = 0;
};

struct Texture2DDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipLevels = 1;
  uint32_t arraySize = 1;
  Format format = Format::Unknown;
  SampleDesc sampleDesc;
  Usage usage = Usage::Default;
  uint32_t bindFlags = 0;
  uint32_t cpuAccessFlags = 0;
  uint32_t miscFlags = 0;
};

struct BufferDesc {
  uint32_t byteWidth = 0;
  Usage usage = Usage::Default;
  uint32_t bindFlags = 0;
  uint32_t cpuAccessFlags = 0;
  uint32_t miscFlags = 0;
  uint32_t structureByteStride = 0;
};

struct SubresourceData {
  const void* data = nullptr;
  uint32_t rowPitch = 0;
  uint32_t slicePitch = 0;
};

struct MappedSubresource {
  void* data = nullptr;
  uint32_t rowPitch = 0;
  uint32_t depthPitch = 0;
};

struct Box {
  uint32_t left = 0, top = 0, front = 0;
  uint32_t right = 0, bottom = 0, back = 1;
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Viewport {
  float topLeftX = 0, topLeftY = 0;
  float width = 0, height = 0;
  float minDepth = 0, maxDepth = 1;
};

enum class Topology : uint32_t {
  Undefined = 0,
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5
};

enum class Blend : uint8_t {
  Zero = 1,
  One = 2,
  SrcColor = 3,
  InvSrcColor = 4,
  SrcAlpha = 5,
  InvSrcAlpha = 6,
  DestAlpha = 7,
  InvDestAlpha = 8,
  DestColor = 9,
  InvDestColor = 10,
  SrcAlphaSat = 11,
  BlendFactor = 14,
  InvBlendFactor = 15,
  Src1Color = 16,
  InvSrc1Color = 17,
  Src1Alpha = 18,
  InvSrc1Alpha = 19,
};
enum class BlendOp : uint8_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

// Descriptions are compared byte for byte when states are de-duplicated: keep them zero-padded
// (value-initialise, then set fields).
struct RenderTargetBlendDesc {
  uint8_t blendEnable = 0;
  Blend srcBlend = Blend::One;
  Blend destBlend = Blend::Zero;
  BlendOp blendOp = BlendOp::Add;
  Blend srcBlendAlpha = Blend::One;
  Blend destBlendAlpha = Blend::Zero;
  BlendOp blendOpAlpha = BlendOp::Add;
  uint8_t renderTargetWriteMask = 0xF;
};

// One render target is all the layer binds, so only its blend is described.
struct BlendDesc {
  uint8_t alphaToCoverageEnable = 0;
  uint8_t independentBlendEnable = 0;
  uint8_t reserved[2] = {};
  RenderTargetBlendDesc renderTarget;
};

enum class Filter : uint32_t {
  MinMagMipPoint = 0x00,
  MinMagPointMipLinear = 0x01,
  MinPointMagLinearMipPoint = 0x04,
  MinPointMagMipLinear = 0x05,
  MinLinearMagMipPoint = 0x10,
  MinLinearMagPointMipLinear = 0x11,
  MinMagLinearMipPoint = 0x14,
  MinMagMipLinear = 0x15,
  Anisotropic = 0x55,
};
enum class AddressMode : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class ComparisonFunc : uint32_t {
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8
};

struct SamplerDesc {
  Filter filter = Filter::MinMagMipLinear;
  AddressMode addressU = AddressMode::Clamp;
  AddressMode addressV = AddressMode::Clamp;
  AddressMode addressW = AddressMode::Clamp;
  float mipLODBias = 0;
  uint32_t maxAnisotropy = 1;
  ComparisonFunc comparisonFunc = ComparisonFunc::Never;
  float borderColor[4] = {1, 1, 1, 1};
  float minLOD = 0;
  float maxLOD = 3.402823466e+38f;
};

enum class FillMode : uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : uint32_t { None = 1, Front = 2, Back = 3 };

struct RasterizerDesc {
  FillMode fillMode = FillMode::Solid;
  CullMode cullMode = CullMode::Back;
  uint32_t frontCounterClockwise = 0;
  int32_t depthBias = 0;
  float depthBiasClamp = 0;
  float slopeScaledDepthBias = 0;
  uint32_t depthClipEnable = 1;
  uint32_t scissorEnable = 0;
  uint32_t multisampleEnable = 0;
  uint32_t antialiasedLineEnable = 0;
};

constexpr uint32_t kAppendAlignedElement = 0xFFFFFFFFu;

struct InputElementDesc {
  std::string semanticName;
  uint32_t semanticIndex = 0;
  Format format = Format::Unknown;
  uint32_t inputSlot = 0;
  uint32_t alignedByteOffset = kAppendAlignedElement;
  uint32_t perInstance = 0;
  uint32_t instanceDataStepRate = 0;
};

enum class ShaderStage : uint8_t { Vertex, Pixel, Compute };

// Register slots per stage.
constexpr uint32_t kConstantBufferSlots = 14;
constexpr uint32_t kShaderResourceSlots = 32;
constexpr uint32_t kSamplerSlots = 16;
constexpr uint32_t kUnorderedAccessSlots = 8;

// ---- reflection ----

enum class ComponentType : uint8_t { Unknown = 0, Uint32 = 1, Sint32 = 2, Float32 = 3 };

struct SignatureParameter {
  std::string semanticName;  // system values as "SV_Position", "SV_Target"; others in upper case
  uint32_t semanticIndex = 0;
  uint32_t location = 0;  // interface location; 0xFFFFFFFF for system values and unread inputs
  ComponentType componentType = ComponentType::Unknown;
  uint8_t mask = 0;  // 1, 3, 7 or 15 by the number of components
};

struct ShaderVariable {
  std::string name;
  uint32_t startOffset = 0;
  uint32_t size = 0;
};

struct ConstantBufferInfo {
  std::string name;
  uint32_t bindPoint = 0;
  uint32_t size = 0;  // rounded up to 16 bytes
  std::vector<ShaderVariable> variables;
  const ShaderVariable* variable(const std::string& variableName) const;
};

enum class ResourceKind : uint8_t {
  ConstantBuffer,
  Texture,
  Sampler,
  UavTexture,
  StructuredBuffer,
  UavStructuredBuffer,
  TexelBuffer,
};

struct BoundResource {
  std::string name;
  ResourceKind kind = ResourceKind::Texture;
  uint32_t bindPoint = 0;  // the register number (t3 -> 3)
  uint32_t bindCount = 1;
};

struct ShaderReflection {
  ShaderStage stage = ShaderStage::Pixel;
  std::vector<SignatureParameter> inputParameters;
  std::vector<SignatureParameter> outputParameters;
  std::vector<ConstantBufferInfo> constantBuffers;
  std::vector<BoundResource> boundResources;
  uint32_t threadGroupSize[3] = {0, 0, 0};

  const ConstantBufferInfo* constantBuffer(const std::string& name) const;
};

// Counters of the immediate context, for tests and benchmarks.
struct ContextStatistics {
  uint64_t draws = 0;
  uint64_t dispatches = 0;
  uint64_t shaderBinds = 0;    // vertex, pixel and compute shader set calls
  uint64_t stateBinds = 0;     // blend, rasterizer and sampler set calls
  uint64_t pipelineBinds = 0;  // pipelines bound in command buffers
  uint64_t pipelinesCreated = 0;
  uint64_t renderPasses = 0;
  uint64_t barriers = 0;
  uint64_t submissions = 0;
};

// The device's own handles of one texture (VkInstance, VkPhysicalDevice, VkDevice, VkQueue and its
// family, VkImage, VkImageView, VkFormat, VkImageLayout) for outside code.
struct ExternalImage {
  void* instance = nullptr;
  void* physicalDevice = nullptr;
  void* device = nullptr;
  void* queue = nullptr;
  uint32_t queueFamily = 0;
  void* image = nullptr;
  void* view = nullptr;
  int32_t format = 0;
  int32_t layout = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

}  // namespace Platform::Gpu
