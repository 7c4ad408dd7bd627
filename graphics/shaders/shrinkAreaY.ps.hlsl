// Area-average reduction along the columns.
#include "axisScale.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return shrinkArea(int2(position.xy), int2(0, 1));
}
