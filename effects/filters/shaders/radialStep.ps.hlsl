// A pass of any number of taps that loads only the samples that can reach the input: the last pass,
// whose grid reaches far beyond the light.
#include "radialStep.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 d = position.xy + offset - center;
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
    sum += scale * sampleAt(d, scale);
    weights += scale;
    scale *= ratio;
  }
  for (; i < taps; ++i) {
    weights += scale;
    scale *= ratio;
  }
  return sum / weights;
}
