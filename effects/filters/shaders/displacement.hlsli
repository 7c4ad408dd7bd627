// Moves, scales or turns the picture's pixels by the colours of a map (texture1, centred on the
// map's position; it may hold only the part of the map that the picture reaches): red and green
// less half the alpha are the two displacement values, so mid grey and transparent map pixels move
// nothing. Each output pixel takes the box its four corners are displaced to, sampled once or, for
// a large box, as the mean of a grid over it.
Texture2D texture0 : register(t0);
Texture2D mask : register(t1);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 offset;           // from the output to the map centre
  float2 len;              // the displacement's scale
  float2 inverseMaskSize;  // 1 / the map's drawn size
  float angleS;
  float angleC;
  int type;                // 0 move, 1 scale, 2 turn
  float4 mapWindow;        // the part of the map held: a map coordinate times xy plus zw
};

// The map coordinate of a point relative to the map centre.
float2 mapCoordinate(float2 p) {
  const float2 q = p + 0.5;
  const float2 m = float2(q.x * angleC + q.y * angleS, -q.x * angleS + q.y * angleC);
  return (m - 0.5) * inverseMaskSize + 0.5;
}

float2 mapValue(float2 uv) {
  const float4 m = mask.SampleLevel(sampler0, uv * mapWindow.xy + mapWindow.zw, 0);
  return m.rg - 0.5 * m.a;
}

float4 sampleBox(float2 v, float2 lo, float2 hi) {
  uint width, height;
  texture0.GetDimensions(width, height);
  const float2 size = float2(width, height);
  const float2 c = v + (lo + hi) * 0.5;
  const float2 z = abs(hi - lo);
  // A small box takes the one sample at its centre: the grid of one cell, so that the pixels of a
  // group that takes no more run the loop once (a separate early sample would be paid by all).
  const int2 n = z.x < 1.05 && z.y < 1.05 ? int2(1, 1) : min(int2(z * 0.5 + 1.5), 16);
  const float2 cell = z / n;
  const float2 first = (float2(1, 1) - float2(n)) * 0.5;
  float4 sum = 0;
  for (int j = 0; j < n.y; ++j) {
    for (int i = 0; i < n.x; ++i) sum += texture0.SampleLevel(sampler0, (c + cell * (first + float2(i, j))) / size, 0);
  }
  return sum / (n.x * n.y);
}
