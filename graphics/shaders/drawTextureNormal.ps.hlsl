// A textured polygon in the normal blend mode: the source times its opacity. The frame is not read
// and no pixel is discarded, which keeps the shader small on a CPU rasteriser.
#include "supersample.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD, float4 color : COLOR) : SV_Target {
  return fetchTexture(texture0, sampler0, uv) * color.z;
}
