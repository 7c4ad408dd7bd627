// Keeps the side of the line that direction points to.
#include "clipLine.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return float4(0, 0, 0, smoothRamp(saturate((lineDistance(position) + edge * 0.5) / edge)));
}
