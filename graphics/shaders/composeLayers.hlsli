// LAYERS (1 to 4) pictures of the frame's size composed in the normal blend mode, each at its
// opacity, the first at the bottom, over the colour below: drawn over the frame with the "over" state
// and nothing below, the frame is read and written once for all of them; drawn without blending over
// the frame's background, the frame is not read at all. With STRAIGHT, a layer may hold the straight
// 8-bit texels its picture was made of on upload: premultiplied and rounded to half floats here as
// the upload does, they give the picture's own texels. Each count and kind is a shader of its own:
// on a CPU device every branch of a shader, even one the whole draw takes alike, costs its share of
// every pixel.
#include "straightTexel.hlsli"

Texture2D layer0 : register(t0);
Texture2D layer1 : register(t1);
Texture2D layer2 : register(t2);
Texture2D layer3 : register(t3);

cbuffer constant0 : register(b0) {
  float4 alpha;
  float4 below;
  uint4 straight;  // 1: the layer holds straight 8-bit texels (STRAIGHT only)
};

float4 over(float4 under, float4 above) { return above + under * (1 - above.a); }

#ifdef STRAIGHT
// The premultiplied texels where straightTexels is 1, the texels as they are where it is 0; picked
// by their bits rather than by a branch.
float4 texel(Texture2D layer, int3 pixel, uint straightTexels) {
  const float4 c = layer.Load(pixel);
  const uint4 premultiplied = asuint(premultipliedTexel(c));
  const uint pick = 0u - straightTexels;
  return asfloat((premultiplied & pick) | (asuint(c) & ~pick));
}
#else
float4 texel(Texture2D layer, int3 pixel, uint straightTexels) { return layer.Load(pixel); }
#endif

float4 main(float4 position : SV_Position) : SV_Target {
  const int3 pixel = int3(position.xy, 0);
  float4 color = over(below, texel(layer0, pixel, straight.x) * alpha.x);
#if LAYERS > 1
  color = over(color, texel(layer1, pixel, straight.y) * alpha.y);
#endif
#if LAYERS > 2
  color = over(color, texel(layer2, pixel, straight.z) * alpha.z);
#endif
#if LAYERS > 3
  color = over(color, texel(layer3, pixel, straight.w) * alpha.w);
#endif
  return color;
}
