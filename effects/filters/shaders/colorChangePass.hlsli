// The colour-range conversion by the chroma key's difference map: inside the range the pixel takes
// the target colour's chroma and its luma relative to the source colour's; the weight blends back
// to the pixel outside it. BORDER erodes the weight at the border.
#include "texel.hlsli"
#include "yuv.hlsli"
Texture2D texture0 : register(t0);
Texture2D diffmap : register(t1);

cbuffer constant0 : register(b0) {
  float afterY;
  float afterU;
  float afterV;
  float beforeY;
  float beforeU;
  float beforeV;
  int range;
  float divie;
  float correct;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const float4 t = loadTexel(texture0, pixel);
  if (t.a < 0.001) return 0;
  const float4 d = loadTexel(diffmap, pixel);
  const float y = lumaOf(t.rgb / t.a);
  const float f = d.x * correct;
  float2 uv = d.yz;
  if (f > 0 && f < 1) uv = clamp((d.yz - float2(beforeU, beforeV)) / f + float2(beforeU, beforeV), -0.5, 0.5);
  const float yc = y * afterY / max(y, beforeY);
#if BORDER
  float sum = 0;
  for (int j = -range; j <= range; ++j) {
    for (int i = -range; i <= range; ++i) sum += loadTexel(diffmap, pixel + int2(i, j)).w;
  }
  const float w = max(0.0, (sum * divie - 1) * range + 1);
#else
  const float w = d.w;
#endif
  const float2 after = float2(afterU, afterV);
  const float3 result = float3(yc + w * (y - yc), after + w * (uv - after));
  return float4(fromYuv(result) * t.a, t.a);
}
