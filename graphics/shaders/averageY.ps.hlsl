// The mean of `step` texels of the pixel's column from y = pixel.y * step + offset on, each position
// kept inside the column.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int step;
  int offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const int start = pixel.y * step + offset;
  float4 sum = 0;
  for (int k = 0; k < step; ++k) sum += loadTexelClamped(texture0, int2(pixel.x, start + k));
  return sum / max(step, 1);
}
