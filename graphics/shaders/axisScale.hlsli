// Scaling along one axis (stretchLinearX/Y, shrinkAreaX/Y): `axis` is (1, 0) along rows, (0, 1)
// along columns.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float ratio;  // source texels per target pixel
  int limit;    // last source index along the axis
};

// The texel at index i along the axis (kept within 0..limit) on the pixel's row or column.
float4 texelAlong(int2 pixel, int2 axis, int i) {
  return loadTexel(texture0, pixel * (1 - axis) + axis * clamp(i, 0, limit));
}

// Linear enlargement: the source position of the pixel centre, between its two neighbouring texels.
float4 stretchLinear(int2 pixel, int2 axis) {
  const float s = (dot(pixel, axis) + 0.5) * ratio - 0.5;
  const int i = int(s);  // towards zero
  const float f = s - i;
  const float4 a = texelAlong(pixel, axis, i);
  const float4 b = texelAlong(pixel, axis, i + 1);
  return a + (b - a) * f;
}

// Area-average reduction: the source span [x0 * ratio, (x0 + 1) * ratio) of target pixel x0, each
// texel weighted by the part of it the span covers. Texels past `limit` all read the last one, so
// they are summed as one weight: the loop never runs past the source, whatever the ratio.
float4 shrinkArea(int2 pixel, int2 axis) {
  if (!(ratio > 0)) return 0;
  const float start = dot(pixel, axis) * ratio;
  const float end = start + ratio;
  const int first = int(start);
  float4 sum = texelAlong(pixel, axis, first) * (1 - (start - first));
  const int last = min(int(ceil(end)) - 1, limit);
  for (int p = first + 1; p <= last; ++p) sum += texelAlong(pixel, axis, p) * min(end - p, 1);
  const int tail = max(first + 1, limit + 1);
  if (end > tail) sum += texelAlong(pixel, axis, limit) * (end - tail);
  return sum / ratio;
}
