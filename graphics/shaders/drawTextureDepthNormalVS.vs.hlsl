// Textured polygons with their normals.
#define NORMALS
#include "polygonTexture.hlsli"

Output main(float4 position : POSITION, float4 normal : NORMAL, float2 uv : TEXUV, float vertexAlpha : COLOR) {
  return textureVertex(position, normal, uv, vertexAlpha);
}
