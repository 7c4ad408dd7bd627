#include "waveImage.hlsli"

// The row of a sample, rows counted from the top with silence in the middle row.
int rowOf(int k) { return (int)trunc((valueAt(k) * vol + 0.5) * res.y); }

// Column i joins sample i to sample i + 1; rows beside that span are lit in part by the spans of
// the neighbouring columns reaching into this one.
float4 main(float4 position : SV_Position) : SV_Target {
  float2 p = position.xy;
  float2 g = float2(res.x * p.x / size.x, res.y * p.y / size.y);
  if (inGap(g)) return float4(0, 0, 0, 0);
  int i = (int)g.x;
  int j = (int)g.y;
  int h0 = rowOf(i - 1);
  int h1 = rowOf(i);
  int h2 = rowOf(i + 1);
  int h3 = rowOf(i + 2);
  if ((j >= h1 && j <= h2 + 1) || (j >= h2 && j <= h1 + 1)) return color;
  float fj = (float)j;
  float a1 = 0;
  if (h0 <= j && j <= h1 + 1) {
    a1 = (fj - h0) / (float)(h1 + 1 - h0);
  } else if (h1 <= j && j <= h0 + 1) {
    a1 = (fj - h0 - 1) / (float)(h1 - h0 - 1);
  }
  float a = a1;
  if (h2 <= j && j <= h3 + 1) {
    a = a1 + (fj - h3 - 1) / (float)(h2 - h3 - 1);
  } else if (h3 <= j && j <= h2 + 1) {
    a = a1 + (fj - h3) / (float)(h2 + 1 - h3);
  }
  // A degenerate span divides 0 by 0: no coverage, as a saturate of NaN gives.
  a = a > 0 ? min(a, 1.0) : 0.0;
  return color * a;
}
