// A fan below 180 degrees: inside both edges.
#include "clipFan.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const FanDistances d = fanDistances(position);
  const float u = smoothRamp(saturate((range - max(d.s, d.e)) / (2 * range)));
  const float v = smoothRamp(saturate((limit - d.l) / limit));
  return float4(0, 0, 0, 1 - u * v);
}
