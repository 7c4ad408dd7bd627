// Inverts the transparency with the straight colour kept; empty pixels become opaque white.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  if (c.a < 0.001) return float4(1, 1, 1, 1);
  const float a = 1 - c.a;
  return float4(c.rgb / c.a * a, a);
}
