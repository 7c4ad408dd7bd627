// Polygons without depth: the source times its opacity, or an object blend mode against the frame.
#include "texel.hlsli"
#include "blendModes.hlsli"
#include "polygonConstant.hlsli"

Texture2D frameBuffer : register(t1);

float4 shadeFlat(float4 position, float4 s, float k) {
  if (blend == 0) return s * k;
  if (s.a < 0.001) discard;
  return blendPixel(blend, s, loadTexel(frameBuffer, int2(position.xy)), k);
}
