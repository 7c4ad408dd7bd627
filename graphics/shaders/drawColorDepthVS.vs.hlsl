// Vertex-coloured polygons.
#include "polygonColor.hlsli"

Output main(float4 position : POSITION, float4 color : COLOR) {
  return colorVertex(position, 0, color);
}
