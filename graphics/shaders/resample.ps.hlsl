// Scaled resampling: one filtered sample where the source is not made much smaller, otherwise the
// mean of up to 16 by 16 sub-samples spread evenly over the pixel's footprint in the source.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 inverseRatio;  // source texels per target pixel
};

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  const float2 size = float2(width, height);
  const float2 uv = position.xy * inverseRatio / size;
  const float2 ratio = abs(inverseRatio);
  if (ratio.x < 1.05 && ratio.y < 1.05) return texture0.Sample(sampler0, uv);

  const int2 count = min(int2(ratio * 0.5 + 1.5), 16);
  const float2 footprint = ratio / size;
  const float2 subStep = footprint / count;
  const float2 corner = uv - footprint * 0.5 + subStep * 0.5;
  float4 sum = 0;
  for (int y = 0; y < count.y; ++y) {
    for (int x = 0; x < count.x; ++x) {
      sum += texture0.SampleGrad(sampler0, corner + subStep * float2(x, y), float2(subStep.x, 0),
                                 float2(0, subStep.y));
    }
  }
  return sum / (count.x * count.y);
}
