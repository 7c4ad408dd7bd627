// The colour key's mask: alpha 0 where luma and both chroma components lie within their ranges of
// the key colour, else 1; transparent pixels give 0.
#include "texel.hlsli"
#include "yuv.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float3 key;
  int range;
  float3 len;
  float divie;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 t = loadTexel(texture0, int2(position.xy));
  if (t.a < 0.001) return 0;
  const float3 outside = abs(toYuv(t.rgb / t.a) - key) >= len ? 1.0 : 0.0;
  return float4(0, 0, 0, min(1.0, outside.x + outside.y + outside.z));
}
