// Moves each pixel's premultiplied YUV towards the colour's, per component by level.
#include "texel.hlsli"
#include "yuv.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float4 level;
  float3 yuv;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 t = loadTexel(texture0, int2(position.xy));
  const float3 own = toYuv(t.rgb);
  const float3 result = own + (yuv * t.a - own) * level.xyz;
  return float4(fromYuv(result), t.a);
}
