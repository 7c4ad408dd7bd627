// The chroma key by the difference map, with the border erosion when BORDER is set.
#include "chromaKey.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const float4 d = loadTexel(diffmap, pixel);
  if (d.w < 0.001) return 0;
  const float4 t = loadTexel(texture0, pixel);
#if BORDER
  const float w = borderWeight(pixel);
#else
  const float w = d.w;
#endif
  const float k = w * min(max(d.x, transparent), 1.0);
  const float f = d.x * correct;
  if (f < 0.001 || f >= 1) return t * k;
  // Pushes the chroma away from the key colour.
  const float y = lumaOf(t.rgb / t.a);
  const float2 uv = clamp((d.yz - float2(keyU, keyV)) / f + float2(keyU, keyV), -0.5, 0.5);
  return float4(fromYuv(float3(y, uv)) * t.a, t.a) * k;
}
