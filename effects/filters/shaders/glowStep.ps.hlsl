// One pass of a streak in steps: the weighted mean of the texels at step * i for i = -reach ..
// reach from the pixel (integer loads, zero outside), weighted by a tent, 1 - |i| fall, or by the
// streak's smooth fall s²(3 - 2 s) of s = 1 - |i| fall. Tents of a taps at steps that multiply by
// a from pass to pass make one tent as wide as all of them; the smooth fall at that width's steps
// over the tent then weights every texel of the streak by its fall interpolated between the steps.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 offset;  // output pixel to input pixel
  float2 step;
  int reach;
  float fall;
  int smoothFall;
};

float weight(int i) {
  const float s = saturate(1 - abs(i) * fall);
  return smoothFall != 0 ? s * s * (3 - 2 * s) : s;
}

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  float4 sum = 0;
  float weights = 0;
  for (int i = -reach; i <= reach; ++i) {
    const float w = weight(i);
    sum += w * loadTexel(texture0, int2(q + step * i));
    weights += w;
  }
  return sum / weights;
}
