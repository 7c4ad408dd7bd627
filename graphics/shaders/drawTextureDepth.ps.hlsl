// A textured polygon with depth and transparency.
#include "supersample.hlsli"
#include "polygonDepth.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD, float4 color : COLOR) : SV_Target {
  return shadeWithDepth(position, fetchTexture(texture0, sampler0, uv), color.z, 0, true);
}
