// The mean of sampleNum texels from the pixel towards the centre (integer loads, zero outside).
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int sampleNum;
  float sampleStep;
  float2 center;
  float2 offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  const float2 d = (center - q) * sampleStep;
  float4 sum = 0;
  for (int i = 0; i < sampleNum; ++i) sum += loadTexel(texture0, int2(q + d * i));
  return sum / sampleNum;
}
