// The colour key's mask eroded at its border: the mean alpha of the square around the pixel,
// stretched by the range; pixels already keyed out stay out.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float3 key;
  int range;
  float3 len;
  float divie;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  if (loadTexel(texture0, pixel).a < 0.001) return 0;
  float sum = 0;
  for (int y = -range; y <= range; ++y) {
    for (int x = -range; x <= range; ++x) sum += loadTexel(texture0, pixel + int2(x, y)).a;
  }
  return max(0.0, (sum * divie - 1) * range + 1);
}
