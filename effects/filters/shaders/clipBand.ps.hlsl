// Keeps a band of 2 |range| along the line, or clears it when range is negative.
#include "clipLine.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return float4(0, 0, 0, smoothRamp(saturate((range - sign(range) * abs(lineDistance(position))) / edge)));
}
