#include "waveImage.hlsli"

// Bars growing both ways from the horizontal centre line, which is always lit.
float4 main(float4 position : SV_Position) : SV_Target {
  float2 p = position.xy;
  float2 g = float2(res.x * p.x / size.x, res.y * abs(size.y - 2 * p.y) / size.y);
  if (inGap(g)) return float4(0, 0, 0, 0);
  int i = (int)g.x;
  int j = (int)g.y;
  int b = (int)trunc(res.y * vol * valueAt(i));
  return j <= b ? color : float4(0, 0, 0, 0);
}
