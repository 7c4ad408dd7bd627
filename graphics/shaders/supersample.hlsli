// Texture minification by supersampling: one filtered sample where a pixel covers less than 1.05
// texels on both axes, otherwise the mean of up to 16 by 16 sub-samples spread evenly over the
// pixel's footprint, each read with gradients of one sub-step.

// ratio: the footprint in texels per axis; size: the texture's size.
float4 sampleFootprint(Texture2D source, SamplerState filter, float2 uv, float2 ratio, float2 size) {
  if (ratio.x < 1.05 && ratio.y < 1.05) return source.Sample(filter, uv);
  const int2 count = clamp(int2(ratio * 0.5 + 1.5), 1, 16);
  const float2 footprint = ratio / size;
  const float2 subStep = footprint / count;
  const float2 corner = uv - footprint * 0.5 + subStep * 0.5;
  float4 sum = 0;
  for (int y = 0; y < count.y; ++y) {
    for (int x = 0; x < count.x; ++x) {
      sum += source.SampleGrad(filter, corner + subStep * float2(x, y), float2(subStep.x, 0), float2(0, subStep.y));
    }
  }
  return sum / (count.x * count.y);
}

// A polygon's texture fetch: the footprint from the coarse screen derivatives of uv.
float4 fetchTexture(Texture2D source, SamplerState filter, float2 uv) {
  uint width, height;
  source.GetDimensions(width, height);
  const float2 size = float2(width, height);
  const float2 ratio = (abs(ddx_coarse(uv)) + abs(ddy_coarse(uv))) * size;
  return sampleFootprint(source, filter, uv, ratio, size);
}
