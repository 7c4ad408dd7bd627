// Modes 0 (move) and 1 (scale away from the map centre).
#include "displacement.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 v = position.xy;
  const float2 p = v + offset;
  const float2 uv = mapCoordinate(p);
  float2 lo = 1e30, hi = -1e30;
  [unroll] for (int i = 0; i < 4; ++i) {
    float2 d = mapValue(uv + float2(i & 1, i >> 1) * inverseMaskSize) * len;
    if (type == 1) d *= p;
    lo = min(lo, d);
    hi = max(hi, d);
  }
  return sampleBox(v, lo, hi);
}
