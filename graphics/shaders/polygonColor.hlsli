// The vertex shader of vertex-coloured polygons: the colour premultiplied and scaled by the
// drawing's alpha; NORMALS adds the normal for lighting.
#include "polygonConstant.hlsli"

struct Output {
  float4 position : SV_Position;
  float4 color : COLOR;
#ifdef NORMALS
  float4 normal : NORMAL;
#endif
};

#ifdef NORMALS
Output main(float4 position : POSITION, float4 normal : NORMAL, float4 color : COLOR) {
#else
Output main(float4 position : POSITION, float4 color : COLOR) {
#endif
  Output output;
  output.position = project(position);
  output.color = float4(color.rgb * color.a, color.a) * alpha;
#ifdef NORMALS
  output.normal = worldNormal(normal);
#endif
  return output;
}
