// The pass of noiseReduction.ps.hlsl for half-float images with the range fixed at RANGE: each
// thread takes a run of RUN pixels along a row and reads each row of the square once for the whole
// run, RUN + 2 RANGE texels, instead of 2 RANGE + 1 texels for every pixel; the sums add the same
// terms in the same order as the pixel pass.
#include "texel.hlsli"
#include "noiseReduction.hlsli"
Texture2D texture0 : register(t0);
[[spv::format_rgba16f]] RWTexture2D<float4> destination : register(u0);

#define RUN 8
#define SPAN (RUN + 2 * RANGE)

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  uint width, height;
  destination.GetDimensions(width, height);
  const int2 first = int2(id.x * RUN, id.y);
  if (first.x >= int(width) || first.y >= int(height)) return;
  float4 s[RUN];
  float3 sum[RUN];
  [unroll] for (int k = 0; k < RUN; ++k) {
    s[k] = loadTexel(texture0, first + int2(k, 0));
    sum[k] = 0;
  }
  [loop] for (int y = -RANGE; y <= RANGE; ++y) {
    float4 row[SPAN];
    [unroll] for (int j = 0; j < SPAN; ++j) row[j] = loadTexel(texture0, first + int2(j - RANGE, y));
    [unroll] for (int k = 0; k < RUN; ++k) {
      [unroll] for (int x = 0; x <= 2 * RANGE; ++x) sum[k] += pullOf(s[k], row[k + x]);
    }
  }
  [unroll] for (int k = 0; k < RUN; ++k) {
    if (first.x + k < int(width)) destination[first + int2(k, 0)] = s[k].a < 0.001 ? s[k] : float4(s[k].rgb + sum[k] * level, s[k].a);
  }
}
