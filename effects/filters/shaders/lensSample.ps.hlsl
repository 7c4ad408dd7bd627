// The lens blur over a reduced picture, from the reduced picture already convolved with the mask
// (texture0, lensRun.hlsli): the weighted samples a reduced texel apart of the linearly filtered
// picture sum to the same linear filtering of the convolved one, taken at the kernel's first
// sample. That place, in texels of the convolved picture, is (position + start) scale + bias.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 start;
  float2 scale;
  float2 bias;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 at = (position.xy + start) * scale + bias;
  const float2 corner = floor(at);
  const float2 f = at - corner;
  const int2 n = int2(corner);
  const float4 top = lerp(loadTexelClamped(texture0, n), loadTexelClamped(texture0, n + int2(1, 0)), f.x);
  const float4 bottom = lerp(loadTexelClamped(texture0, n + int2(0, 1)), loadTexelClamped(texture0, n + int2(1, 1)), f.x);
  return lerp(top, bottom, f.y);
}
