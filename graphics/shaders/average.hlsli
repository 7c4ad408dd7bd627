// The mean of `step` texels along one axis from position * step + offset on, each position kept
// inside the texture (averageX along rows, averageY along columns).
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int step;
  int offset;
};

float4 averageAlong(int2 pixel, int2 axis) {
  const int start = dot(pixel, axis) * step + offset;
  const int2 across = pixel * (1 - axis);
  float4 sum = 0;
  for (int k = 0; k < step; ++k) sum += loadTexelClamped(texture0, across + axis * (start + k));
  return sum / max(step, 1);
}
