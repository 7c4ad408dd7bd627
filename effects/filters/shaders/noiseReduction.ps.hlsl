// Pulls each channel towards the neighbours that differ from it by less than 2 limit, weighted
// by a tent that peaks at limit; alpha stays.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int range;
  float level;
  float limit;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const float4 s = loadTexel(texture0, pixel);
  if (s.a < 0.001) return s;
  float3 sum = 0;
  for (int y = -range; y <= range; ++y) {
    for (int x = -range; x <= range; ++x) {
      const float4 n = loadTexel(texture0, pixel + int2(x, y));
      const float3 d = n.rgb - s.rgb;
      const float3 m = abs(d);
      float3 w = max(m - max(2 * (m - limit), 0), 0);
      w = min(w, min(s.a, n.a));
      sum += d >= 0 ? w : -w;
    }
  }
  return float4(s.rgb + sum * level, s.a);
}
