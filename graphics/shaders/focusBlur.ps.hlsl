// Depth-of-field gather: up to 16 by 16 taps over a square as wide as the pixel's blur radius,
// weighted towards the centre and by the smaller of the two radii; taps on the background (or
// in the foreground of a background pixel) give the centre's colour instead of their own.
SamplerState ss : register(s0);
Texture2D tex : register(t0);
Texture2D<float> blur : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  tex.GetDimensions(width, height);
  const float2 size = float2(width, height);
  const int2 last = int2(width, height) - 1;
  const float4 centre = tex.Sample(ss, position.xy / size);
  const float r = blur.Load(int3(position.xy, 0));
  if (r < 1.05) return centre;

  const int n = clamp(int(r * 0.5 + 1.5), 1, 16);
  const float threshold = r <= 64 ? 66 : 64;
  const float half = n * 0.5;
  const float middle = (n - 1) * 0.5;
  const float spacing = r / n;
  float4 sum = centre * half;
  float total = half;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float2 tap = float2(x, y) - middle;
      const float2 at = position.xy + tap * spacing;
      const float rt = blur.Load(int3(clamp(int2(floor(at)), int2(0, 0), last), 0));
      const float weight = (half - length(tap)) * min(r, rt);
      sum += (rt <= threshold ? tex.Sample(ss, at / size) : centre) * weight;
      total += weight;
    }
  }
  // Far-corner taps weigh negatively; where radii vary the sum can reach 0 or below.
  return total > 0 ? sum / total : centre;
}
