#include "light.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return color * (alphaAlong(int2(position.xy), int2(0, 1), -range, range, false) * divive);
}
