// A vertex-coloured polygon with depth and transparency.
#include "polygonDepth.hlsli"

float4 main(float4 position : SV_Position, float4 color : COLOR) : SV_Target {
  return shadeWithDepth(position, color, 1, 0, true);
}
