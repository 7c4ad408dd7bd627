// The vertex shaders of vertex-coloured polygons: the colour premultiplied and scaled by the
// drawing's alpha; NORMALS adds the normal for lighting. (Each shader file spells out its own
// entry point: the signature is read from it.)
#include "polygonConstant.hlsli"

struct Output {
  float4 position : SV_Position;
  float4 color : COLOR;
#ifdef NORMALS
  float4 normal : NORMAL;
#endif
};

Output colorVertex(float4 position, float4 normal, float4 color) {
  Output output;
  output.position = project(position);
  output.color = float4(color.rgb * color.a, color.a) * alpha;
#ifdef NORMALS
  output.normal = worldNormal(normal);
#endif
  return output;
}
