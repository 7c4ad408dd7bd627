// Premultiplied colour to straight colour. A pixel without positive alpha has no colour: 0.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  return c.a > 0 ? float4(c.rgb / c.a, c.a) : float4(0, 0, 0, 0);
}
