// Vertex-coloured polygons with their normals.
#define NORMALS
#include "polygonColor.hlsli"

Output main(float4 position : POSITION, float4 normal : NORMAL, float4 color : COLOR) {
  return colorVertex(position, normal, color);
}
