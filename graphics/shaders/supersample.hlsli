// Texture minification by supersampling: one filtered sample where a pixel covers less than 1.05
// texels on both axes, otherwise the mean of up to 16 by 16 sub-samples spread evenly over the
// pixel's footprint, each read with gradients of one sub-step. Neither path returns early: a lane
// that takes the single sample runs no iteration of the loop, which a CPU rasteriser would
// otherwise run with the lane masked off.

// ratio: the footprint in texels per axis; size: the texture's size.
float4 sampleFootprint(Texture2D source, SamplerState filter, float2 uv, float2 ratio, float2 size) {
  const bool single = ratio.x < 1.05 && ratio.y < 1.05;
  const int2 count = single ? int2(0, 0) : clamp(int2(ratio * 0.5 + 1.5), 1, 16);
  const float2 footprint = ratio / size;
  const float2 subStep = footprint / max(count, 1);
  const float2 corner = uv - footprint * 0.5 + subStep * 0.5;
  float4 sum = 0;
  for (int y = 0; y < count.y; ++y) {
    for (int x = 0; x < count.x; ++x) {
      sum += source.SampleGrad(filter, corner + subStep * float2(x, y), float2(subStep.x, 0), float2(0, subStep.y));
    }
  }
  return single ? source.Sample(filter, uv) : sum / max(count.x * count.y, 1);
}

// A polygon's texture fetch: the footprint from the coarse screen derivatives of uv, the
// sub-samples on the grid the two derivatives span (so a turned picture is averaged along its own
// axes), each read with the sub-steps as gradients.
float4 fetchTexture(Texture2D source, SamplerState filter, float2 uv) {
  uint width, height;
  source.GetDimensions(width, height);
  const float2 size = float2(width, height);
  const float2 dx = ddx_coarse(uv);
  const float2 dy = ddy_coarse(uv);
  // In 256ths of a texel: the derivatives' float noise must not change the count where a scale
  // gives a whole number of texels per pixel (at 1:1 one edge line would take 1 sub-sample, the other 2).
  const float2 ratio = round((abs(dx) + abs(dy)) * size * 256) / 256;
  const bool single = ratio.x < 1.05 && ratio.y < 1.05;
  const int2 count = single ? int2(0, 0) : clamp(int2(ratio * 0.5 + 1.5), 1, 16);
  const float2 stepX = dx / max(count.x, 1);
  const float2 stepY = dy / max(count.y, 1);
  const float2 corner = uv - (dx + dy) * 0.5 + (stepX + stepY) * 0.5;
  float4 sum = 0;
  for (int j = 0; j < count.y; ++j) {
    for (int i = 0; i < count.x; ++i) sum += source.SampleGrad(filter, corner + stepX * i + stepY * j, stepX, stepY);
  }
  return single ? source.Sample(filter, uv) : sum / max(count.x * count.y, 1);
}
