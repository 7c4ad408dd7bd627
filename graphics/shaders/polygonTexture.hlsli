// The vertex shaders of textured polygons; NORMALS adds the normal for lighting. (Each shader
// file spells out its own entry point: the signature is read from it.)
#include "polygonConstant.hlsli"

struct Output {
  float4 position : SV_Position;
  float2 uv : TEXCOORD;
  float4 color : COLOR;  // z: the vertex alpha times the drawing's
#ifdef NORMALS
  float4 normal : NORMAL;
#endif
};

Output textureVertex(float4 position, float4 normal, float2 uv, float vertexAlpha) {
  Output output;
  output.position = project(position);
  output.uv = uv;
  output.color = float4(0, 0, vertexAlpha * alpha, 0);
#ifdef NORMALS
  output.normal = worldNormal(normal);
#endif
  return output;
}
