// The band filled with the pattern (texture1), tiled from the output's origin.
#include "frameLine.hlsli"
Texture2D texture1 : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture1.GetDimensions(width, height);
  const int2 at = int2(position.xy) % int2(width, height);
  return framePixel(position.xy, texture1.Load(int3(at, 0)));
}
