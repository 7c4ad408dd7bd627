// One pass of the radial blur in steps: the weighted mean of taps samples of the input, the i-th
// at ratio^i of the way from the centre to the pixel and weighted ratio^i (integer loads, zero
// outside). Passes whose ratios are the powers ratio^(taps of the passes before) make the mean of
// the samples at every power of the first ratio, each weighted by its distance from the centre:
// the even mean along the way, as the one-pass blur's samples at even steps make it. An input
// that holds only the part of the grid where a pass before left light sits at origin of it.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 offset;  // output pixel to the pixel of the grid the centre is given in
  float2 center;
  float ratio;
  int taps;
  int2 origin;  // the input's pixel (0, 0) on that grid
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  const float2 d = q - center;
  // The sample at scale s lies at center + d s. Only the scales between nearest and farthest put
  // it within a texel of the input's rectangle: the others read zero, so they are not loaded (the
  // sums and their order stay those of every tap loaded).
  uint width, height;
  texture0.GetDimensions(width, height);
  const float2 low = float2(origin) - 1 - center;
  const float2 high = float2(origin) + float2(width, height) + 1 - center;
  float nearest = 0, farthest = 1;
  [unroll] for (int axis = 0; axis < 2; ++axis) {
    if (abs(d[axis]) > 1e-12) {
      const float s0 = low[axis] / d[axis], s1 = high[axis] / d[axis];
      nearest = max(nearest, min(s0, s1));
      farthest = min(farthest, max(s0, s1));
    } else if (low[axis] > 0 || high[axis] < 0) {
      farthest = -1;
    }
  }
  float4 sum = 0;
  float weights = 0;
  float scale = 1;
  int i = 0;
  for (; i < taps && scale > farthest; ++i) {
    weights += scale;
    scale *= ratio;
  }
  for (; i < taps && scale >= nearest; ++i) {
    sum += scale * loadTexel(texture0, int2(center + d * scale) - origin);
    weights += scale;
    scale *= ratio;
  }
  for (; i < taps; ++i) {
    weights += scale;
    scale *= ratio;
  }
  return sum / weights;
}
