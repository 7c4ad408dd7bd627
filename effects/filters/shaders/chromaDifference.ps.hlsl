// The difference map of the chroma key: x the colour distance, (y, z) the pixel's U and V, w the
// key weight (0 inside the key's hue and saturation ranges, rising to 1 outside).
#include "chromaKey.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 t = loadTexel(texture0, int2(position.xy));
  if (t.a < 0.001) return 0;
  const float3 yuv = toYuv(t.rgb / t.a);
  const float h = hueOf(yuv.y, yuv.z);
  const float s = length(yuv.yz);
  float dh = abs(h - keyH);
  dh = dh < 1 ? dh : 2 - dh;
  const float eh = max(0.0, dh - lenH);
  const float es = max(0.0, abs(s - keyS) - lenS);
  return float4(max(abs(keyS - s) / keyS, 8 * eh), yuv.y, yuv.z, min(1.0, 8 * (eh + es)));
}
