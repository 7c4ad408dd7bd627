// Edges of the transparency.
#include "edge.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 p = int2(position.xy);
  float4 gx, gy;
  prewitt(p, gx, gy);
  return edgeOutput(length(float2(gx.a, gy.a)), p);
}
