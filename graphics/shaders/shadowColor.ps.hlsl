// Writes vertex-coloured polygons into a shadow map.
#include "shadowMap.hlsli"

void main(float4 position : SV_Position, float4 color : COLOR) {
  writeShadow(position, color.x);
}
