#include "border.hlsli"

// Slot 0 holds the reduced picture the sum samples, slot 1 the picture itself.
float4 main(float4 position : SV_Position) : SV_Target {
  const int2 q = int2(position.xy);
  const float4 picture = pictureTexel(pattern, q);
  if (picture.a >= 1) return picture;
  return overBorder(picture, coverage(sampledSum(position.xy)), color);
}
