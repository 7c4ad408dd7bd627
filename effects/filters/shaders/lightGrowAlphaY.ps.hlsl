// The colour at the column's alphas from y - 2 range to y: the picture grows downwards.
#include "light.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return color * (alphaAlong(int2(position.xy) + int2(0, cut), int2(0, 1), -2 * range, 0, false) * divive);
}
