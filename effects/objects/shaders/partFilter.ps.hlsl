// The filtered frame at the pixel (moved by the offset) and, as the second source of dual-source
// blending, the coverage of the mask placed, turned and scaled around its centre: its brightness.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D mask : register(t1);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  int2 offset;
  float2 offsetMask;
  float2 inverseMaskSize;
  float angleS;
  float angleC;
};

struct Output {
  float4 color : SV_Target0;
  float4 coverage : SV_Target1;
};

Output main(float4 position : SV_Position) {
  Output output;
  output.color = loadTexel(texture0, int2(position.xy) + offset);
  const float2 q = position.xy + offsetMask;
  const float2 m = float2(q.x * angleC + q.y * angleS, -q.x * angleS + q.y * angleC) * inverseMaskSize + 0.5;
  const float4 s = mask.SampleLevel(sampler0, m, 0);
  output.coverage = float4(0, 0, 0, dot(s.rgb, float3(0.299, 0.587, 0.114)));
  return output;
}
