// Texels along step forwards and along step * stepRatio backwards, weighted 1 - i^2 / n^2
// (integer loads, zero outside).
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 step;
  float stepRatio;
  int sampleNum;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  const float n2 = float(sampleNum) * float(sampleNum);
  float4 sum = loadTexel(texture0, int2(q));
  float weights = 1;
  for (int i = 1; i < sampleNum; ++i) {
    const float w = 1 - float(i * i) / n2;
    sum += w * (loadTexel(texture0, int2(q + step * i)) + loadTexel(texture0, int2(q - step * stepRatio * i)));
    weights += 2 * w;
  }
  return sum / weights;
}
