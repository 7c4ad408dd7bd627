// Scaled resampling: one filtered sample where the source is not made much smaller, otherwise the
// mean of up to 16 by 16 sub-samples spread evenly over the pixel's footprint in the source.
#include "supersample.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 inverseRatio;  // source texels per target pixel
};

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  const float2 size = float2(width, height);
  return sampleFootprint(texture0, sampler0, position.xy * inverseRatio / size, abs(inverseRatio), size);
}
