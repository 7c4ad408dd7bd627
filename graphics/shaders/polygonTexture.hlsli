// The vertex shader of textured polygons; NORMALS adds the normal for lighting.
#include "polygonConstant.hlsli"

struct Output {
  float4 position : SV_Position;
  float2 uv : TEXCOORD;
  float4 color : COLOR;  // z: the vertex alpha times the drawing's
#ifdef NORMALS
  float4 normal : NORMAL;
#endif
};

#ifdef NORMALS
Output main(float4 position : POSITION, float4 normal : NORMAL, float2 uv : TEXUV, float vertexAlpha : COLOR) {
#else
Output main(float4 position : POSITION, float2 uv : TEXUV, float vertexAlpha : COLOR) {
#endif
  Output output;
  output.position = project(position);
  output.uv = uv;
  output.color = float4(0, 0, vertexAlpha * alpha, 0);
#ifdef NORMALS
  output.normal = worldNormal(normal);
#endif
  return output;
}
