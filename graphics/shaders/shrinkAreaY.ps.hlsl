// Area-average reduction along the columns.
#include "texel.hlsli"
#include "shrinkArea.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float ratio;  // source texels per target pixel
  int limit;    // last source row
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  return shrinkArea(texture0, pixel.y, pixel.x, ratio, limit, false);
}
