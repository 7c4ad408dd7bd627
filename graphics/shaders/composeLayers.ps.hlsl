// Up to four pictures of the frame's size composed in the normal blend mode, each at its opacity,
// the first at the bottom, over the colour below: drawn over the frame with the "over" state and
// nothing below, the frame is read and written once for all of them; drawn without blending over
// the frame's background, the frame is not read at all. A layer whose opacity is 0 is not there (its
// slot may hold any picture). A straight layer holds the straight 8-bit texels its picture was
// made of on upload: premultiplied and rounded to half floats here as the upload does, they give
// the picture's own texels.
#include "straightTexel.hlsli"

Texture2D layer0 : register(t0);
Texture2D layer1 : register(t1);
Texture2D layer2 : register(t2);
Texture2D layer3 : register(t3);

cbuffer constant0 : register(b0) {
  float4 alpha;
  float4 below;
  uint4 straight;  // non-zero: the layer holds straight 8-bit texels
};

float4 over(float4 under, float4 above) { return above + under * (1 - above.a); }

float4 texel(Texture2D layer, int3 pixel, uint straightTexels) {
  const float4 c = layer.Load(pixel);
  if (straightTexels == 0) return c;
  return premultipliedTexel(c);
}

float4 main(float4 position : SV_Position) : SV_Target {
  const int3 pixel = int3(position.xy, 0);
  float4 color = over(below, texel(layer0, pixel, straight.x) * alpha.x);
  if (alpha.y > 0) color = over(color, texel(layer1, pixel, straight.y) * alpha.y);
  if (alpha.z > 0) color = over(color, texel(layer2, pixel, straight.z) * alpha.z);
  if (alpha.w > 0) color = over(color, texel(layer3, pixel, straight.w) * alpha.w);
  return color;
}
