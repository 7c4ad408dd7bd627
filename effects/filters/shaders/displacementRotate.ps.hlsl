// Mode 2: each corner of the pixel turned about the map centre by the map's angle there.
#include "displacement.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 v = position.xy;
  const float2 p = v + offset;
  float2 lo = 1e30, hi = -1e30;
  [unroll] for (int i = 0; i < 4; ++i) {
    const float2 q = p + float2(i & 1, i >> 1);
    const float angle = mapValue(mapCoordinate(q)).x * len.x;
    const float s = sin(angle), c = cos(angle);
    const float2 turned = float2(q.x * c - q.y * s, q.x * s + q.y * c);
    lo = min(lo, turned);
    hi = max(hi, turned);
  }
  return sampleBox(v, lo - p - 0.5, hi - p - 0.5);
}
