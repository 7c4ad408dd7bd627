// Edges of the colour: the gradient lengths of Y, U and V added.
#include "edge.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 p = int2(position.xy);
  float4 gx, gy;
  prewitt(p, gx, gy);
  const float3x3 yuv = float3x3(0.299, 0.587, 0.114, -0.169, -0.331, 0.5, 0.5, -0.419, -0.081);
  const float3 x = mul(yuv, gx.rgb);
  const float3 y = mul(yuv, gy.rgb);
  return edgeOutput(length(float2(x.x, y.x)) + length(float2(x.y, y.y)) + length(float2(x.z, y.z)), p);
}
