// The texel under the pixel at an opacity.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float alpha;
};

float4 main(float4 position : SV_Position) : SV_Target {
  return loadTexel(texture0, int2(position.xy)) * alpha;
}
