// A vertex-coloured polygon with depth and transparency, keeping its normals for the lighting pass.
#define NORMALS
#include "polygonDepth.hlsli"

float4 main(float4 position : SV_Position, float4 color : COLOR, float4 normal : NORMAL,
            bool front : SV_IsFrontFace) : SV_Target {
  return shadeWithDepth(position, color, 1, normal, front);
}
