// The lens blur's direct convolution: the mask's alpha (texture1, sampleNum square) weights the
// picture's texels around the pixel's place, the mask's first row on the lowest picture row. LOAD
// chooses what lies outside the picture.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 step;
  float2 ratio;
  int sampleNum;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  float4 sum = 0;
  float weights = 0;
  for (int j = 0; j < sampleNum; ++j) {
    const int y = int(q.y - 1 - j);
    for (int i = 0; i < sampleNum; ++i) {
      const float m = texture1.Load(int3(i, j, 0)).a;  // inside the mask: no bounds test
      sum += m * LOAD(texture0, int2(int(q.x + i), y));
      weights += m;
    }
  }
  // An empty mask leaves nothing to average.
  return weights > 0 ? sum / weights : 0;
}
