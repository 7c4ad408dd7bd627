// Edges of the luma.
#include "edge.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 p = int2(position.xy);
  float4 gx, gy;
  prewitt(p, gx, gy);
  const float3 luma = float3(0.299, 0.587, 0.114);
  return edgeOutput(length(float2(dot(gx.rgb, luma), dot(gy.rgb, luma))), p);
}
