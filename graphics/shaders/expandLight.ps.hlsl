// Colour to an exponential light scale (blurs that keep highlights bright); alpha unchanged.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float base;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  return float4(exp2((saturate(c.rgb) * base + 1) * 1.4427), c.a);
}
