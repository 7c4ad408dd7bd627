// The diffuse glow: the blurred colour, lifted to the sharp colour where that is brighter, at the
// blurred alpha, times level; laid over the sharp picture, which lies at -offset (premultiplied
// over, the glow on top), so that the result is written once.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D frameBuffer : register(t1);

cbuffer constant0 : register(b0) {
  int2 offset;
  float level;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 p = int2(position.xy);
  const float4 b = loadTexel(texture0, p);
  const float4 f = loadTexel(frameBuffer, p + offset);
  const float4 glow = float4(max(b.rgb, f.rgb * b.a), b.a) * level;
  return glow + f * (1 - glow.a);
}
