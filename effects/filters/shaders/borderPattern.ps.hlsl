#include "border.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 q = int2(position.xy);
  return coverage(loadedSum(q)) * patternTexel(q);
}
