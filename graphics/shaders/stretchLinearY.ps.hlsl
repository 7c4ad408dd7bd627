// Linear enlargement along the columns.
#include "axisScale.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return stretchLinear(int2(position.xy), int2(0, 1));
}
