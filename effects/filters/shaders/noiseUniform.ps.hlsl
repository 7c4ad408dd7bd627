// The noise of type 3 ("Type4"): the uniform table sampled through the wrapping sampler and
// cross-faded through time, without octaves.
#include "noise.hlsli"
Texture2D<float> table : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 p = trunc(position.xy) * cycle + offset;
  const float z10 = accelerate * 10;
  const float k = floor(z10);
  const float f = z10 - k;
  const float a = table.SampleLevel(sampler0, (p + 79 * k + 0.5) / 256, 0);
  const float b = table.SampleLevel(sampler0, (p + 79 * (k + 1) + 0.5) / 256, 0);
  return noiseAlpha(saturate(a + (b - a) * f - limit));
}
