// The mean of `step` texels of the pixel's column.
#include "average.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return averageAlong(int2(position.xy), int2(0, 1));
}
