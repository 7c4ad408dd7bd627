// The mean of `step` texels of the pixel's row from x = pixel.x * step + offset on, each position
// kept inside the row.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int step;
  int offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const int start = pixel.x * step + offset;
  float4 sum = 0;
  for (int k = 0; k < step; ++k) sum += loadTexelClamped(texture0, int2(start + k, pixel.y));
  return sum / max(step, 1);
}
