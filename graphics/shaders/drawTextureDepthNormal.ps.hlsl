// A textured polygon with depth and transparency, keeping its normals for the lighting pass.
#define NORMALS
#include "supersample.hlsli"
#include "polygonDepth.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD, float4 color : COLOR, float4 normal : NORMAL,
            bool front : SV_IsFrontFace) : SV_Target {
  return shadeWithDepth(position, fetchTexture(texture0, sampler0, uv), color.z, normal, front);
}
