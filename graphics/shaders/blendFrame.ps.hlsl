// A source drawn onto a copy of the frame by an object blend mode. Nearly transparent source
// pixels leave the frame as it is.
#include "texel.hlsli"
#include "blendModes.hlsli"
Texture2D texture0 : register(t0);
Texture2D frameBuffer : register(t1);

cbuffer constant0 : register(b0) {
  int blend;
  float alpha;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const float4 s = loadTexel(texture0, pixel);
  if (s.a < 0.001) discard;
  return blendPixel(blend, s, loadTexel(frameBuffer, pixel), alpha);
}
