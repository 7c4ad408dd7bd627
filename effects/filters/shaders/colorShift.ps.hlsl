// Red, green and blue sampled at their own offsets; the shifted picture replaces the unshifted
// one by alpha. Positions are in the input, offset by the margins.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 inverseSize;
  float2 offset;
  float2 offsetR;
  float2 offsetG;
  float2 offsetB;
  float alpha;
  int mode;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  const float2 uv = q * inverseSize;
  const float4 r = texture0.SampleLevel(sampler0, uv + offsetR, 0);
  const float4 g = texture0.SampleLevel(sampler0, uv + offsetG, 0);
  const float4 b = texture0.SampleLevel(sampler0, uv + offsetB, 0);
  const float a = (r.a + g.a + b.a) / 3;
  const float3 rgb = float3(r.r, g.g, b.b);
  const float4 shifted = float4(mode == 0 ? rgb * a : rgb, a);
  // floor, not truncation: the margin pixels left of and above the input lie outside it.
  const float4 base = loadTexel(texture0, int2(floor(q)));
  return base + (shifted - base) * alpha;
}
