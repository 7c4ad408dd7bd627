// A vertex-coloured polygon.
#include "polygonFlat.hlsli"

float4 main(float4 position : SV_Position, float4 color : COLOR) : SV_Target {
  return shadeFlat(position, color, 1);
}
