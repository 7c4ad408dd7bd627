// Writes textured polygons into a shadow map.
#include "shadowMap.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

void main(float4 position : SV_Position, float2 uv : TEXCOORD, float4 color : COLOR) {
  writeShadow(position, texture0.Sample(sampler0, uv).a * color.z);
}
