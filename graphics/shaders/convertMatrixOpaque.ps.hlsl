// A colour-space conversion into an opaque colour: the texel's colour plus the offset, through the
// matrix (one output channel per row). YUV pictures come in this way.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer Constant : register(b0) {
  float4 transform[4];  // rows
  float4 offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 v = float4(loadTexel(texture0, int2(position.xy)).rgb, 1) + offset;
  return float4(dot(v, transform[0]), dot(v, transform[1]), dot(v, transform[2]), dot(v, transform[3]));
}
