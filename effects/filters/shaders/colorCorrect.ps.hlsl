// Hue turn, luminance and chroma scales in YUV, then contrast and brightness on the straight colour.
#include "texel.hlsli"
#include "yuv.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float brightness;
  float contrast;
  float hue;
  float luminance;
  float chroma;
  int processSaturate;
  int processYUV;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 t = loadTexel(texture0, int2(position.xy));
  if (t.a < 0.001) return t;
  float3 rgb = t.rgb / t.a;
  if (processYUV != 0) {
    const float3 yuv = toYuv(rgb);
    const float c = cos(hue);
    const float s = sin(hue);
    const float u = yuv.y * c - yuv.z * s;
    const float v = yuv.y * s + yuv.z * c;
    rgb = fromYuv(float3(yuv.x * luminance, u * chroma, v * chroma));
  }
  rgb = rgb * contrast + brightness;
  if (processSaturate != 0) rgb = saturate(rgb);
  return float4(rgb * t.a, t.a);
}
