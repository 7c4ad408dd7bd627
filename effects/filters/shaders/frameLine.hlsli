// A frame around the picture, in a solid colour or a tiled pattern, with rounded corners: the
// picture sits inside the frame's band, whose inner edge is blended over one pixel.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float4 color;
  float2 center;
  float2 offset;  // from the output to the picture
  float2 dist;    // the outer box's half size
  float radius;
  float len;      // the band's width
};

float4 framePixel(float2 v, float4 fill) {
  const float2 e = dist - abs(v - center);
  const float m = min(e.x, e.y);
  const float2 c = e - radius;
  const float k = c.x < 0 && c.y < 0 ? min(radius - length(c), m) : m;
  if (k < 0) return 0;
  const float t = k - len;
  if (t < 0) return fill * min(k, 1);
  const float a = min(t, 1);
  // floor, not truncation: the pixels left of or above the picture must read outside it.
  return loadTexel(texture0, int2(floor(v + offset))) * a + fill * (min(len, 1) * (1 - a));
}
