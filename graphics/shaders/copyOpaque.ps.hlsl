// The texel under the pixel, made opaque.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  return float4(loadTexel(texture0, int2(position.xy)).rgb, 1);
}
