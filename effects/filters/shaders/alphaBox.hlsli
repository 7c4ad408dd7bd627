// The mean alpha of 2 r + 1 texels along AXIS (r from the shared constant), colour zero, zero
// outside the source.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int2 range;
  float2 divive;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int r = dot(range, AXIS);
  const int2 start = int2(position.xy) - AXIS * r;
  float sum = 0;
  for (int k = 0; k <= 2 * r; ++k) sum += loadTexel(texture0, start + AXIS * k).a;
  return float4(0, 0, 0, sum * dot(divive, float2(AXIS)));
}
