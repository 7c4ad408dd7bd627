// Keeps each channel of a premultiplied colour between 0 and its alpha.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  return min(c.a, max(c, 0));
}
