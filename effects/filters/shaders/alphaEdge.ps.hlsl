// Softens the edges of the transparency: the picture times 2 m a - 1, clamped, with m the blurred
// alpha (texture1) and a the picture's own alpha.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  const float m = loadTexel(texture1, int2(position.xy)).a;
  return c * clamp(2 * m * c.a - 1, 0.0, 1.0);
}
