// The texel at the pixel moved by the offset, at an opacity: a flat object drawn at an integer place.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float alpha;
  int2 offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  return loadTexel(texture0, int2(position.xy) + offset) * alpha;
}
