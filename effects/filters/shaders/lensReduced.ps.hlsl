// The lens blur over a reduced picture: the mask's alpha (texture1, sampleNum square) weights
// samples of the reduced picture (through sampler0) a step apart, in coordinates of the full
// picture scaled to 0..1.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 step;
  float2 ratio;
  int sampleNum;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy * ratio + offset;
  float4 sum = 0;
  float weights = 0;
  for (int j = 0; j < sampleNum; ++j) {
    const float y = q.y - step.y * (j + 1);
    for (int i = 0; i < sampleNum; ++i) {
      const float m = loadTexel(texture1, int2(i, j)).a;
      sum += m * texture0.SampleLevel(sampler0, float2(q.x + step.x * i, y), 0);
      weights += m;
    }
  }
  return weights > 0 ? sum / weights : 0;
}
