// The colour at the texel's alpha.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer Constant : register(b0) {
  float4 color;
};

float4 main(float4 position : SV_Position) : SV_Target {
  return loadTexel(texture0, int2(position.xy)).a * color;
}
