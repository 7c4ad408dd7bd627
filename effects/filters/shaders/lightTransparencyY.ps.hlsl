// The colour at the column's transparency: bright where the object is thin or ends.
#include "light.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  return color * (alphaAlong(int2(position.xy), int2(0, 1), -range, range, true) * divive);
}
