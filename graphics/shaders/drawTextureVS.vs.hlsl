// Textured polygons.
#include "polygonTexture.hlsli"

Output main(float4 position : POSITION, float2 uv : TEXUV, float vertexAlpha : COLOR) {
  return textureVertex(position, 0, uv, vertexAlpha);
}
