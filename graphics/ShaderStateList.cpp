/*
 * Keeps the fixed blend, sampler and rasterizer states as constant tables and turns a row into a
 * device state on demand. Each list's constructor only installs generators, one per entry, so
 * building a list creates no device state. When a generator runs, it calls describe for its index,
 * which copies the row into a full descriptor, and passes that to the device. A row's position is
 * its public index, so the tables and the callers depend on the same order.
 */
#include "graphics/ShaderStateList.h"

#include "graphics/Direct3DService.h"
#include "graphics/GpuCall.h"

namespace Shader {

namespace {

namespace Gpu = Platform::Gpu;
using B = Gpu::Blend;
using Op = Gpu::BlendOp;

// The colour equation comes first, then the alpha equation, both in the form: source x src, op,
// destination x dest.
struct BlendRow {
  bool enable;
  B src, dest;
  Op op;
  B srcAlpha, destAlpha;
  Op opAlpha;
};

// Rows match indices by position, so inserting one shifts every later state, and a missing row
// would still compile, leaving the last entry zeroed. Row 0 with a premultiplied source of 0.2 and
// alpha 0.5 over 0.8 gives 0.2 + 0.8 x 0.5 = 0.6; row 2 gets the same from the straight colour
// 0.4. Rows 5 to 7 need a pixel shader with a second output for Src1Alpha, and rows 14, 20 and 21
// depend on the blend factor set for the draw.
constexpr BlendRow kBlendRows[BlendStateList::kCount] = {
    {true, B::One, B::InvSrcAlpha, Op::Add, B::One, B::InvSrcAlpha, Op::Add},
    {true, B::InvDestAlpha, B::One, Op::Add, B::InvDestAlpha, B::One, Op::Add},
    {true, B::SrcAlpha, B::InvSrcAlpha, Op::Add, B::One, B::InvSrcAlpha, Op::Add},
    {true, B::DestAlpha, B::InvSrcAlpha, Op::Add, B::Zero, B::One, Op::Add},
    {false, B::One, B::Zero, Op::Add, B::One, B::Zero, Op::Add},
    {true, B::InvSrc1Alpha, B::Src1Alpha, Op::Add, B::InvSrc1Alpha, B::Src1Alpha, Op::Add},
    {true, B::Src1Alpha, B::InvSrc1Alpha, Op::Add, B::Src1Alpha, B::InvSrc1Alpha, Op::Add},
    {true, B::InvSrc1Alpha, B::Zero, Op::Add, B::InvSrc1Alpha, B::Zero, Op::Add},
    {true, B::Zero, B::SrcAlpha, Op::Add, B::Zero, B::SrcAlpha, Op::Add},
    {true, B::Zero, B::InvSrcAlpha, Op::Add, B::Zero, B::InvSrcAlpha, Op::Add},
    {true, B::Zero, B::SrcAlpha, Op::Add, B::One, B::Zero, Op::Add},
    {true, B::Zero, B::SrcColor, Op::Add, B::Zero, B::One, Op::Add},
    {true, B::One, B::One, Op::Add, B::One, B::InvSrcAlpha, Op::Add},
    {true, B::One, B::One, Op::Add, B::InvDestAlpha, B::One, Op::Add},
    {true, B::BlendFactor, B::One, Op::Add, B::BlendFactor, B::InvSrcAlpha, Op::Add},
    {true, B::DestAlpha, B::Zero, Op::Add, B::DestAlpha, B::Zero, Op::Add},
    {true, B::One, B::One, Op::Max, B::One, B::One, Op::Max},
    {true, B::Zero, B::SrcAlpha, Op::Add, B::Zero, B::One, Op::Add},
    {true, B::One, B::One, Op::Add, B::One, B::One, Op::Add},
    {true, B::DestAlpha, B::One, Op::Add, B::Zero, B::One, Op::Add},
    {true, B::BlendFactor, B::InvBlendFactor, Op::Add, B::BlendFactor, B::InvBlendFactor, Op::Add},
    {true, B::InvBlendFactor, B::BlendFactor, Op::Add, B::InvBlendFactor, B::BlendFactor, Op::Add},
};

using F = Gpu::Filter;
using A = Gpu::AddressMode;

struct SamplerRow {
  F filter;
  A u, v, w;
  float border;  // all four channels
};

// The border value only matters on axes addressed with Border: 0 gives transparent black outside
// the image and 1 opaque white. Row 4 mirrors along u but uses the border along v.
constexpr SamplerRow kSamplerRows[SamplerStateList::kCount] = {
    {F::MinMagMipLinear, A::Border, A::Border, A::Border, 0}, {F::MinMagMipLinear, A::Clamp, A::Clamp, A::Clamp, 0},
    {F::MinMagMipLinear, A::Wrap, A::Wrap, A::Wrap, 0},       {F::MinMagMipLinear, A::Mirror, A::Mirror, A::Mirror, 0},
    {F::MinMagMipLinear, A::Mirror, A::Border, A::Border, 0}, {F::MinMagMipPoint, A::Border, A::Border, A::Border, 0},
    {F::MinMagMipPoint, A::Clamp, A::Clamp, A::Clamp, 0},     {F::MinMagMipLinear, A::Border, A::Border, A::Border, 1},
};

struct RasterizerRow {
  Gpu::FillMode fill;
  Gpu::CullMode cull;
};

constexpr RasterizerRow kRasterizerRows[RasterizerStateList::kCount] = {
    {Gpu::FillMode::Solid, Gpu::CullMode::None},
    {Gpu::FillMode::Solid, Gpu::CullMode::Back},
    {Gpu::FillMode::Wireframe, Gpu::CullMode::None},
};

// Gives every entry the generator that creates state i from describe(i) on the service's device.
template <typename State, typename Desc, size_t N>
void setGenerators(std::array<Media::ComResource<State>, N>& entries, Desc (*describe)(size_t),
                   Gpu::Result (Gpu::Device::*create)(const Desc&, std::shared_ptr<State>&), const char* call,
                   const char* place) {
  for (size_t i = 0; i < N; ++i) {
    // The lambda runs after this function has returned, so it captures by value: the index, the
    // two function pointers and the two text pointers. The texts must outlive the list, which
    // string literals do.
    entries[i].setGenerator([=](std::shared_ptr<State>& state) {
      // The new state goes into a local and is moved out only after the check, so a check that
      // throws leaves the entry's state as it was.
      std::shared_ptr<State> made;
      Media::checkGpuCall((*Media::Direct3DService::Get().device.*create)(describe(i), made), call, place);
      state = std::move(made);
    });
  }
}

}  // namespace

// The index is not checked here and must be below kCount; the generators keep to that by counting
// from 0 to N - 1.
Gpu::BlendDesc BlendStateList::describe(size_t index) {
  const BlendRow& row = kBlendRows[index];
  Gpu::BlendDesc desc{};
  desc.alphaToCoverageEnable = 0;
  desc.independentBlendEnable = 0;
  desc.renderTarget.blendEnable = row.enable ? 1 : 0;
  desc.renderTarget.srcBlend = row.src;
  desc.renderTarget.destBlend = row.dest;
  desc.renderTarget.blendOp = row.op;
  desc.renderTarget.srcBlendAlpha = row.srcAlpha;
  desc.renderTarget.destBlendAlpha = row.destAlpha;
  desc.renderTarget.blendOpAlpha = row.opAlpha;
  desc.renderTarget.renderTargetWriteMask = 0xF;
  return desc;
}

BlendStateList::BlendStateList() {
  setGenerators(entries, &BlendStateList::describe, &Gpu::Device::createBlendState,
                "Direct3DService::Get().device->CreateBlendState", "Shader::BlendStateList::BlendStateList::generator");
}

Gpu::SamplerDesc SamplerStateList::describe(size_t index) {
  const SamplerRow& row = kSamplerRows[index];
  Gpu::SamplerDesc desc{};
  desc.filter = row.filter;
  desc.addressU = row.u;
  desc.addressV = row.v;
  desc.addressW = row.w;
  desc.mipLODBias = 0;
  desc.maxAnisotropy = 0;
  desc.comparisonFunc = Gpu::ComparisonFunc::Always;
  for (float& c : desc.borderColor) c = row.border;
  desc.minLOD = 0;
  // With both limits at 0, sampling stays on mip 0 whatever the mip part of the filter is.
  desc.maxLOD = 0;
  return desc;
}

SamplerStateList::SamplerStateList() {
  setGenerators(entries, &SamplerStateList::describe, &Gpu::Device::createSamplerState,
                "Direct3DService::Get().device->CreateSamplerState",
                "Shader::SamplerStateList::SamplerStateList::generator");
}

Gpu::RasterizerDesc RasterizerStateList::describe(size_t index) {
  const RasterizerRow& row = kRasterizerRows[index];
  Gpu::RasterizerDesc desc{};
  desc.fillMode = row.fill;
  desc.cullMode = row.cull;
  // Zero makes clockwise triangles the front faces, so state 1 drops those that appear
  // counter-clockwise on the target.
  desc.frontCounterClockwise = 0;
  desc.depthBias = 0;
  desc.depthBiasClamp = 0;
  desc.slopeScaledDepthBias = 0;
  desc.depthClipEnable = 1;
  // Scissor rectangles set on the context have no effect while this is 0.
  desc.scissorEnable = 0;
  desc.multisampleEnable = 0;
  desc.antialiasedLineEnable = 0;
  return desc;
}

RasterizerStateList::RasterizerStateList() {
  setGenerators(entries, &RasterizerStateList::describe, &Gpu::Device::createRasterizerState,
                "Direct3DService::Get().device->CreateRasterizerState",
                "Shader::RasterizerStateList::RasterizerStateList::generator");
}

}  // namespace Shader
