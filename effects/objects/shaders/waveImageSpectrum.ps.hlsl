#include "waveImage.hlsli"

// Bars growing up from the bottom row.
float4 main(float4 position : SV_Position) : SV_Target {
  float2 p = position.xy;
  float2 g = float2(res.x * p.x / size.x, res.y * (size.y - p.y) / size.y);
  if (inGap(g)) return float4(0, 0, 0, 0);
  int i = (int)g.x;
  int j = (int)g.y;
  int b = (int)trunc(res.y * vol * valueAt(i));
  return j < b ? color : float4(0, 0, 0, 0);
}
