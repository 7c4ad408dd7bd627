// Straight colour to premultiplied colour.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  return float4(c.rgb * c.a, c.a);
}
