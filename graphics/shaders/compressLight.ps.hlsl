// The inverse of expandLight; alpha unchanged. A channel with nothing in it (where a growing blur
// reached only the transparent outside) stays 0: its logarithm would put -inf into the frame, and
// a later draw over it NaN.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float baseInverse;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  const float3 light = (log2(c.rgb) * 0.693147 - 1) * baseInverse;
  return float4(c.r > 0 ? light.r : 0, c.g > 0 ? light.g : 0, c.b > 0 ? light.b : 0, c.a);
}
