// A fan of 180 degrees or more: inside either edge.
#include "clipFan.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const FanDistances d = fanDistances(position);
  const float u = smoothRamp(saturate((min(d.s, d.e) + range) / (2 * range)));
  const float v = smoothRamp(saturate((d.l + limit) / limit));
  return float4(0, 0, 0, u * v);
}
