#include "border.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 q = int2(position.xy);
  const float4 picture = pictureTexel(texture0, q);
  if (picture.a >= 1) return picture;
  return overBorder(picture, coverage(sampledSum(position.xy)), patternTexel(q));
}
