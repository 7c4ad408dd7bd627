// Wraps the picture around the output's centre into a disc: the picture's columns run round the
// circle, its rows outwards. Where one output pixel spans many input columns (near the centre)
// the pixel is the mean of a grid of samples over its footprint.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float rsize;   // the disc's radius
  float offset;  // the empty centre's radius
  float pix;     // the angle of column 0
  float pia;     // the swirl per pixel of radius
  float pio;     // the swirl's footprint
  float kx;      // input columns per radian
  float ky;      // input rows per pixel of radius
};

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  const float2 size = float2(width, height);
  const float2 d = position.xy - rsize;
  const float r = length(d);
  const float q = kx / max(r, 1) * 1.41421354 + pio;
  const float a = pia * (rsize - r) + pix - atan2(d.y, d.x);
  float sx = fmod(a * kx, size.x);
  if (sx < 0) sx += size.x;
  const float2 uv = float2(sx, r * ky - offset) / size;
  const bool single = abs(q) < 1.05;
  const int n = single ? 0 : min(int(abs(q) * 0.5 + 1.5), 16);
  const float2 footprint = float2(q, 1) / size;
  const float2 cell = footprint / float2(max(n, 1), 2);
  const float2 corner = uv - footprint * 0.5 + cell * 0.5;
  float4 sum = 0;
  for (int j = 0; j < 2 * min(n, 1); ++j) {
    for (int i = 0; i < n; ++i) sum += texture0.SampleLevel(sampler0, corner + cell * float2(i, j), 0);
  }
  return single ? texture0.SampleLevel(sampler0, uv, 0) : sum / (2 * max(n, 1));
}
