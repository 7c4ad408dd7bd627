// A textured polygon.
#include "supersample.hlsli"
#include "polygonFlat.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD, float4 color : COLOR) : SV_Target {
  return shadeFlat(position, fetchTexture(texture0, sampler0, uv), color.z);
}
