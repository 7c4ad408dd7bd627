// The inverse of expandLight; alpha unchanged.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float baseInverse;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  return float4((log2(c.rgb) * 0.693147 - 1) * baseInverse, c.a);
}
