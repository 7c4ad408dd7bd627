// The in-place combinations of the pixel compute shaders: p is the incoming colour, d the pixel
// already at the destination.
float4 combinePixel(int mode, float4 p, float4 d) {
  if (mode < 0) return p;
  const float4 under = d * (1 - p.a);
  switch (mode) {
    case 0: return p + under;
    case 1: return float4(d.rgb * p.a + p.rgb, p.a) + under;
    case 2: return float4(d.rgb * p.a - p.rgb, p.a) + under;
    case 3: return float4(d.rgb * p.rgb, p.a) + under;
    default: return p;
  }
}

// Whether position lies inside a texture of that size (storage images cannot be passed to functions).
bool inside(uint2 size, int2 position) {
  return all(position >= 0) && all(position < int2(size));
}
