// The second pass: count runs span apart from the first pass, the rest texels from the source,
// times divive; the alpha modes give the colour at that sum.
#include "light.hlsli"
Texture2D runs : register(t0);
Texture2D texture1 : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 p = int2(position.xy);
  float4 sum = 0;
  for (int t = 0; t < count; ++t) sum += runs.Load(int3(p + axis * (t * span), 0));
  sum += runOf(texture1, p + axis * (start + span * count), rest);
  return mode == 0 ? sum * divive : color * (sum.x * divive);
}
