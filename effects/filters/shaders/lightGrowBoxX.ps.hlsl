// The row's texels from x - 2 range to x: the picture grows to the right.
#include "light.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return sumAlong(int2(position.xy) + int2(cut, 0), int2(1, 0), -2 * range, 0) * divive;
}
