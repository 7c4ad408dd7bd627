// Lights the colour where the alpha rises along step and shades it where it falls.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 step;
  float depth;
  int sampleNum;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 t = loadTexel(texture0, int2(position.xy));
  if (t.a < 0.001) return t;
  float s = 0;
  for (int k = 1; k <= sampleNum; ++k) {
    s += loadTexel(texture0, int2(position.xy + k * step)).a - loadTexel(texture0, int2(position.xy - k * step)).a;
  }
  return float4(saturate(t.rgb / t.a + s * depth) * t.a, t.a);
}
