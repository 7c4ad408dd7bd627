// Textured polygons seen from a light.
#include "shadowConstant.hlsli"

struct Output {
  float4 position : SV_Position;
  float2 uv : TEXCOORD;
  float4 color : COLOR;  // z: the vertex alpha times the drawing's
};

Output main(float4 position : POSITION, float2 uv : TEXUV, float vertexAlpha : COLOR) {
  Output output;
  output.position = projectToLight(position);
  output.uv = uv;
  output.color = float4(0, 0, vertexAlpha * alpha, 0);
  return output;
}
