// Linear enlargement along the rows.
#include "axisScale.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return stretchLinear(int2(position.xy), int2(1, 0));
}
