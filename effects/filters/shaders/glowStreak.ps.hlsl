// A streak of light: texels along step forwards and along step * stepRatio backwards, weighted by
// a smooth fall over sampleNum steps (integer loads, zero outside).
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 step;
  float stepRatio;
  int sampleNum;
};

float weight(int i) {
  const float s = saturate(float(sampleNum - i) / sampleNum);
  return s * s * (3 - 2 * s);
}

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  float4 sum = 0;
  float weights = 0;
  for (int i = 0; i < sampleNum; ++i) {
    const float w = weight(i);
    sum += w * loadTexel(texture0, int2(q + step * i));
    weights += w;
    if (i > 0) {
      sum += w * loadTexel(texture0, int2(q - step * stepRatio * i));
      weights += w;
    }
  }
  return sum / weights;
}
