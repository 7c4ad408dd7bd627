#include "light.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return sumAlong(int2(position.xy), int2(1, 0), -range, range) * divive;
}
