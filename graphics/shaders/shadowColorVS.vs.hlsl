// Vertex-coloured polygons seen from a light.
#include "shadowConstant.hlsli"

struct Output {
  float4 position : SV_Position;
  float4 color : COLOR;  // x: the colour's alpha times the drawing's
};

Output main(float4 position : POSITION, float4 color : COLOR) {
  Output output;
  output.position = projectToLight(position);
  output.color = float4(color.a * alpha, 0, 0, 0);
  return output;
}
