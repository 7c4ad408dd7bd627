// The texel under the pixel.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  return loadTexel(texture0, int2(position.xy));
}
