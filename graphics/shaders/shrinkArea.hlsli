// Area-average reduction along one axis: the source span [x0 * ratio, (x0 + 1) * ratio) of target
// pixel x0, each texel weighted by the part of it the span covers, indices kept at most `limit`.
// Texels past `limit` all read the last one, so they are summed as one weight: the loop never runs
// past the source, whatever the ratio.
float4 shrinkArea(Texture2D source, int x0, int row, float ratio, int limit, bool alongRows) {
  if (!(ratio > 0)) return 0;
  const float start = x0 * ratio;
  const float end = start + ratio;
  const int first = int(start);
  #define TEXEL(i) loadTexel(source, alongRows ? int2(min(i, limit), row) : int2(row, min(i, limit)))
  float4 sum = TEXEL(first) * (1 - (start - first));
  const int last = min(int(ceil(end)) - 1, limit);
  for (int p = first + 1; p <= last; ++p) sum += TEXEL(p) * min(end - p, 1);
  const int tail = max(first + 1, limit + 1);
  if (end > tail) sum += TEXEL(limit) * (end - tail);
  #undef TEXEL
  return sum / ratio;
}
