// A colour-space conversion: the texel limited to 0..1, through the matrix (one output channel per
// row), plus the offset. Frames go out to YUV this way.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer Constant : register(b0) {
  float4 transform[4];  // rows
  float4 offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 v = saturate(loadTexel(texture0, int2(position.xy)));
  return float4(dot(v, transform[0]), dot(v, transform[1]), dot(v, transform[2]), dot(v, transform[3])) + offset;
}
