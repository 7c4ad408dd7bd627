// Pulls each channel towards its similar neighbours in the square of radius range; alpha stays.
#include "texel.hlsli"
#include "noiseReduction.hlsli"
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const float4 s = loadTexel(texture0, pixel);
  if (s.a < 0.001) return s;
  float3 sum = 0;
  for (int y = -range; y <= range; ++y) {
    for (int x = -range; x <= range; ++x) sum += pullOf(s, loadTexel(texture0, pixel + int2(x, y)));
  }
  return float4(s.rgb + sum * level, s.a);
}
