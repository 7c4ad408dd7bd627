// A transition's stripes: even stripes of the picture move one way by the offset, odd ones the
// other way; horizontal stripes slide along x, then columns of stripes slide along y. Pixels moved
// off the picture are discarded.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  uint offsetX;
  uint offsetY;
  uint divide;
};

// Rounded towards minus infinity.
int floorDivide(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  const int2 p = int2(position.xy);
  const int band = floorDivide(p.y * int(divide), int(height));
  const int sx = (band & 1) == 0 ? p.x - int(offsetX) : p.x + int(offsetX);
  const int column = floorDivide(sx * int(divide), int(width));
  const int sy = (column & 1) == 0 ? p.y - int(offsetY) : p.y + int(offsetY);
  if (sx < 0 || sy < 0 || sx >= int(width) || sy >= int(height)) discard;
  return texture0.Load(int3(sx, sy, 0));
}
