// Unsharp masking: the difference from the blurred picture added level times, kept within the
// premultiplied range.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D blurBuffer : register(t1);

cbuffer constant0 : register(b0) {
  float level;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 p = int2(position.xy);
  const float4 t = loadTexel(texture0, p);
  const float4 b = loadTexel(blurBuffer, p);
  return float4(clamp(t.rgb + (t.rgb - b.rgb) * level, 0, t.a), t.a);
}
