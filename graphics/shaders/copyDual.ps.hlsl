// Two inputs at the pixel: the second output is the second source of dual-source blending.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);

struct Output {
  float4 color : SV_Target0;
  float4 weight : SV_Target1;
};

Output main(float4 position : SV_Position) {
  const int2 pixel = int2(position.xy);
  Output output;
  output.color = loadTexel(texture0, pixel);
  output.weight = loadTexel(texture1, pixel);
  return output;
}
