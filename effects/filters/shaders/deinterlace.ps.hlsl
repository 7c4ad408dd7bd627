// Rebuilds the rows of one field from the rows above and below (type 0 keeps the even rows,
// 1 the odd ones), or blends every row with its neighbours (type 2); rows clamp at the edges.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int type;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const float4 above = loadTexelClamped(texture0, pixel - int2(0, 1));
  const float4 below = loadTexelClamped(texture0, pixel + int2(0, 1));
  const float4 s = loadTexelClamped(texture0, pixel);
  if (type == 2) return (2 * s + above + below) * 0.25;
  if ((pixel.y & 1) != type) return (above + below) * 0.5;
  return s;
}
