// Area-average reduction along the rows.
#include "axisScale.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return shrinkArea(int2(position.xy), int2(1, 0));
}
